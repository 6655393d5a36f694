// walk-block: opens one file read-only, and the neighbour datafiles --file
// names, as one datafile set with the block size, byte order and space
// management given, and walks one block; a row chained out of the block is
// followed into the neighbours by their file numbers.
#include "cli/walk_block_command.h"

#include <kestrel/value_text.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "cli/datafile_commands.h"
#include "common/hex_text.h"
#include "cli/opened_database.h"
#include "datafile/block_checks.h"
#include "datafile/block_format.h"
#include "datafile/block_verdict.h"
#include "datafile/rdba.h"
#include "datafile/datafile_set.h"
#include "datafile/segment_header.h"
#include "engine/column_list.h"
#include "i18n/message_table.h"
#include "log/event_log.h"
#include "rows/block_rows.h"
#include "rows/row_sink.h"
#include "rows/row_walker.h"

namespace kestrel::cli {
namespace {

// The usage text printed after each usage problem. Each column in COLS is a type number with an
// optional character-set id after the colon and an optional segment column number after the at
// sign.
constexpr const char* kWalkUsage =
    "usage: kestrel-cli walk-block --block-size N [--big-endian] [--assm] [--iot]\n"
    "       [--table-index I] [--dump-records] [--deleted] [--file NEIGHBOUR ...]\n"
    "       [--data-object N] [--any-address] --columns COLS FILE BLOCK\n"
    "  COLS: TYPE#[:CHARSETID][@SEGCOL#],...";

// Prints each row as it arrives: tab-separated texts, or a dump record in hex.
class PrintingSink : public RowSink {
 public:
  // Grid rows and dictionary rows print the same way. The dictionary number that comes with a
  // dictionary row is dropped.
  void addGridRow(const DecodedRow& row) override { printRow(row); }
  void storeDictionaryRow(std::int32_t, const DecodedRow& row) override { printRow(row); }
  // A dump record is printed as one line of upper-case hex, two digits per byte.
  void appendDumpRecord(Bytes record) override {
    std::string line = HexText(record);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }

 private:
  // Values are joined by tabs and the line ends in a newline. fwrite writes the whole string,
  // including any NUL bytes a value text holds.
  void printRow(const DecodedRow& row) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) line += '\t';
      AppendValueText(line, row[i]);
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
};

// "file 4 block 12, data object 70011, type 6": what a block's header says
// it is.
std::string CarriedIdentity(Bytes image, const DatafileSet& files, bool bigfile) {
  // A header field the view cannot read shows as 0 rather than failing the message.
  const ByteView view(image, files.order());
  const std::uint32_t rdba = view.u32(block::kRdbaOffset).value_or(0);
  // In a bigfile the whole relative address is the block number. Otherwise it is split into a file
  // number and a block number.
  std::string text = bigfile ? "block " + std::to_string(rdba)
                             : "file " + std::to_string(RdbaFileOf(rdba)) + " block " +
                                   std::to_string(RdbaBlockOf(rdba));
  text += ", data object " + std::to_string(view.u32(block::kDataObjectOffset).value_or(0));
  text += ", type " + std::to_string(view.u8(block::kTypeOffset).value_or(0));
  return text;
}

// Writes the problem and the usage text to stderr and returns the usage status, so each argument
// check in RunWalkBlock can simply return Usage(...).
int Usage(const std::string& problem) {
  std::fprintf(stderr, "kestrel-cli: %s\n%s\n", problem.c_str(), kWalkUsage);
  return kExitUsage;
}

}  // namespace

// The first list holds the options that take a value and the second holds the flags. --file is
// read with values(), so it may be given more than once.
ArgSyntax WalkBlockArgSyntax() {
  return {{"--block-size", "--table-index", "--columns", "--file", "--data-object"},
          {"--big-endian", "--assm", "--iot", "--dump-records", "--deleted", "--any-address"}};
}

int RunWalkBlock(const Args& args) {
  const auto& positionals = args.positionals();
  if (positionals.size() != 2) return Usage("walk-block takes FILE and BLOCK");
  // A missing --block-size parses as an empty string and fails, so the option is in effect
  // required. A BlockSizeCode of 0 marks an unsupported size.
  const auto blockSize = ParseDecimal<std::int32_t>(args.value("--block-size").value_or(""));
  if (!blockSize || BlockSizeCode(*blockSize) == 0) {
    return Usage("--block-size must be 2048, 4096, 8192, 16384 or 32768");
  }
  const auto blockNo = ParseDecimal<long long>(positionals[1]);
  if (!blockNo || *blockNo < 0) return Usage("BLOCK must be a block number");
  // Without --table-index, table 0 of the block is walked.
  const auto tableIndex = ParseDecimal<std::int32_t>(args.value("--table-index").value_or("0"));
  if (!tableIndex) return Usage("--table-index must be a number");
  // When this stays empty, the check and the walk below use the data object number the block
  // itself carries.
  std::optional<std::uint32_t> wantedObject;
  if (const auto given = args.value("--data-object")) {
    wantedObject = ParseDecimal<std::uint32_t>(*given);
    if (!wantedObject) return Usage("--data-object must be a data object number");
  }
  if (!args.value("--columns")) return Usage("--columns is required");
  std::string error;
  const auto columns = ParseColumnList(*args.value("--columns"), error);
  if (!columns) return Usage(error);

  const std::string& path = positionals[0];
  DatafileSet files;
  files.blockSize = *blockSize;
  files.byteSwap = args.flag("--big-endian");
  // The named file is always entry 0 of the set, with the neighbours after it in the order given.
  // Everything below reads file index 0.
  std::vector<std::string> paths = {path};
  for (const std::string& neighbour : args.values("--file")) paths.push_back(neighbour);
  for (const std::string& each : paths) {
    auto opened = ReadOnlyFile::Open(each);
    if (!opened.ok()) {
      std::fprintf(stderr, "kestrel-cli: cannot open %s: %s\n", each.c_str(),
                   opened.status().message().c_str());
      return kExitFailed;
    }
    Trddatafile& file = files.dataFiles.emplace_back();
    file.stream = std::move(opened.value());
    file.assm = args.flag("--assm") ? 1 : 0;
    // Every block the file holds even in part, so a partial last block is a
    // short read rather than a block past the end.
    const std::int64_t size = std::max<std::int64_t>(file.stream.size(), 0);
    // Ceiling division: a 10000-byte file with 8192-byte blocks counts 2 blocks. A negative size
    // is clamped to 0 and gives 0 blocks.
    file.blockCount = (size + *blockSize - 1) / *blockSize;
  }
  // File numbers, so the addresses of chained pieces find their files.
  std::vector<std::uint8_t> probe(static_cast<std::size_t>(*blockSize));
  // probe is one scratch block, reused for each file. Each file's number and bigfile setting come
  // from ProbeFileNumber's vote.
  for (std::size_t i = 0; i < files.dataFiles.size(); ++i) {
    const FileNumberVote vote = ProbeFileNumber(files, i, probe);
    files.dataFiles[i].fileNo = vote.fileNo();
    files.dataFiles[i].bigfile = vote.bigfile();
  }
  const Trddatafile& file = files.dataFiles[0];
  // Because blockCount includes a partial last block, a block number inside that block passes here
  // but fails the full read below.
  if (*blockNo >= file.blockCount) {
    std::fprintf(stderr, "kestrel-cli: block %lld is past the end of %s (%lld blocks)\n", *blockNo,
                 path.c_str(), static_cast<long long>(file.blockCount));
    return kExitFailed;
  }

  const EventLog log(EventLog::DefaultFolder());
  PrintingSink sink;
  WalkContext context;
  context.files = &files;
  context.columns = *columns;
  context.decode.order = files.order();
  context.dumpRecords = args.flag("--dump-records");
  context.deletedRows = args.flag("--deleted");
  context.log = &log;
  context.logWords = ReadLogWordsOf(BuildEnglishMessages());
  context.sink = &sink;

  std::vector<std::uint8_t> image(static_cast<std::size_t>(*blockSize));
  // ReadBlock's count must equal the block size. A short read, such as the partial last block,
  // ends the command with exit 1 before anything is walked.
  if (ReadBlock(files, 0, *blockNo, image) != image.size()) {
    std::fprintf(stderr, "kestrel-cli: block %lld of %s could not be read in full\n", *blockNo,
                 path.c_str());
    return kExitFailed;
  }
  // The block must be what it says: a data block at this address, of the data
  // object asked for (else of the one it carries).
  const auto carried = static_cast<std::int32_t>(
      ByteView(image, files.order()).u32(block::kDataObjectOffset).value_or(0));
  // With --data-object 70011, the block is checked against 70011 whatever number its header
  // carries.
  const std::uint32_t dataObject = wantedObject.value_or(static_cast<std::uint32_t>(carried));
  const BlockVerdict verdict = CheckListedBlock(image, files.order(), file.fileNo, *blockNo,
                                                dataObject, file.bigfile);
  // --any-address lets through only a wrong-address verdict; every other verdict still fails. The
  // hint about --any-address is added to the message only for that verdict.
  const bool anyAddress = args.flag("--any-address") && verdict == BlockVerdict::kWrongAddress;
  if (verdict != BlockVerdict::kSegmentData && !anyAddress) {
    std::fprintf(stderr, "kestrel-cli: block %lld of %s: %s; it carries %s%s\n", *blockNo,
                 path.c_str(), std::string(BlockVerdictName(verdict)).c_str(),
                 CarriedIdentity(image, files, file.bigfile).c_str(),
                 verdict == BlockVerdict::kWrongAddress
                     ? " (--any-address reads a block cut out of its file anyway)"
                     : "");
    return kExitFailed;
  }
  std::int32_t result = 0;
  // For a block read anyway, the image already in memory is walked directly, with its place built
  // from the block number asked for and the image's own checksum result.
  if (anyAddress) {
    std::fprintf(stderr, "kestrel-cli: block %lld of %s carries %s; read anyway\n", *blockNo,
                 path.c_str(), CarriedIdentity(image, files, file.bigfile).c_str());
    BlockPlace place;
    place.blockIndex = *blockNo;
    place.blockNo = *blockNo;
    place.assm = file.assm != 0;
    place.order = files.order();
    place.checksumGood = BlockChecksumOk(image);
    result = args.flag("--iot")
                 ? WalkIotBlockImage(context, image, place, 0, static_cast<std::int32_t>(dataObject))
                 : WalkTableBlockImage(context, image, place, 0,
                                       static_cast<std::int32_t>(dataObject), *tableIndex);
  } else {
    // The ordinary path hands the Read*BlockRows functions the file index 0 and the block number,
    // not this image.
    const auto object = static_cast<std::int32_t>(dataObject);
    result = args.flag("--iot") ? ReadIotBlockRows(context, 0, object, *blockNo, *tableIndex)
                                : ReadTableBlockRows(context, 0, object, *blockNo, *tableIndex);
  }
  // Rows already printed reach stdout whether or not the walk finished, before any error appears
  // on stderr.
  std::fflush(stdout);
  // A non-zero walk result means the block was not read in full. The rows printed so far stay on
  // stdout, and the status is 1.
  if (result != 0) {
    std::fprintf(stderr, "kestrel-cli: block %lld of %s could not be read in full\n", *blockNo,
                 path.c_str());
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace kestrel::cli
