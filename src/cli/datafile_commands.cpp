/*
 * Implements the info and extents commands. Each checks its usage first and then opens the
 * datafiles through OpenDatafilesFromArgs. info also loads the dictionary and prints block size,
 * byte order and a datafile table, then the character sets and version. extents applies
 * --file-assm overrides to the opened files, has ReadSegmentExtents walk the extent map at FILE#
 * BLOCK#, and prints notes on stderr and map lines on stdout. Exit statuses: 0 done, 1 open or
 * read failed, 2 wrong usage.
 */
#include "cli/datafile_commands.h"

#include <cstdio>
#include <string>

#include "cli/database_session.h"
#include "cli/opened_database.h"
#include "datafile/segment_header.h"

namespace kestrel::cli {
namespace {

// Only prints; each caller returns kExitUsage itself.
void UsageError(const std::string& text) { PrintError(text); }

// Oracle's absolute file numbers run from 1 to 65533; a block number fits 32
// bits (a bigfile's) at most. Anything else is a mistyped argument, never
// wrapped into another file or block.
constexpr long long kLastFileNumber = 65533;
constexpr long long kLastBlockNumber = 0xFFFFFFFFLL;

// nullopt (unparsable text) and out-of-range numbers both fail, e.g. 0 or 65534.
bool IsFileNumber(const std::optional<long long>& fileNo) {
  return fileNo && *fileNo >= 1 && *fileNo <= kLastFileNumber;
}

// "--file-assm FILE#=0|1": the space-management flag of a datafile, for reading
// extent maps of user datafiles before a dictionary can tell it.
bool ApplyAssmOverrides(DatafileSet& files, const Args& args) {
  // Items are applied in turn, so a later item for the same file number overwrites an earlier one.
  for (const std::string& item : args.values("--file-assm")) {
    const auto eq = item.find('=');
    // With no '=', eq is npos, the whole item is parsed as the number and flag stays empty, so it
    // is rejected: "7" fails, "7=1" sets file 7's assm to 1.
    const auto fileNo = ParseDecimal<long long>(item.substr(0, eq));
    const std::string flag = eq == std::string::npos ? "" : item.substr(eq + 1);
    if (!IsFileNumber(fileNo) || (flag != "0" && flag != "1")) {
      UsageError("--file-assm takes FILE#=0 or FILE#=1, not " + item);
      return false;
    }
    // A file number matching no opened file is accepted and changes nothing.
    for (Trddatafile& file : files.dataFiles) {
      if (file.fileNo == *fileNo) file.assm = flag == "1" ? 1 : 0;
    }
  }
  return true;
}

}  // namespace

int RunInfo(const Args& args) {
  if (!NamesDatafiles(args) || !args.positionals().empty()) {
    UsageError("usage: kestrel-cli info --system FILE [--user FILE ...] [--full-scan]");
    return kExitUsage;
  }
  // The dictionary is loaded too, so the files' ASSM flags are the dictionary's
  // where it loads; the datafile lines are the command's result either way.
  OpenedDatabase opened;
  if (!OpenDatafilesFromArgs(args, opened)) return kExitFailed;
  // A failed load does not stop the command; the datafile lines are printed regardless.
  const bool loaded = LoadDictionaryOf(opened);
  const LoadedDatabase& ws = opened.db;
  std::printf("block size: %d\n", ws.files.blockSize);
  std::printf("byte order: %s\n", ws.files.byteSwap ? "big-endian" : "little-endian");
  // The bootstrap segment header is reported under the first datafile's file number.
  if (ws.bootstrapSegmentHeader) {
    std::printf("bootstrap segment header: file %d block %lld\n", ws.files.dataFiles[0].fileNo,
                static_cast<long long>(*ws.bootstrapSegmentHeader));
  }
  std::printf("datafiles: %zu\n", ws.files.dataFiles.size());
  std::printf("index\tfile#\tblocks\tassm\tpath\n");
  for (std::size_t i = 0; i < ws.files.dataFiles.size(); ++i) {
    const Trddatafile& file = ws.files.dataFiles[i];
    std::printf("%zu\t%d\t%lld\t%d\t%s\n", i, file.fileNo, static_cast<long long>(file.blockCount),
                file.assm, file.stream.path().c_str());
  }
  // Still exit 0: the datafile listing already printed is the command's result.
  if (!loaded) {
    PrintError("the dictionary could not be loaded; character sets and version unknown");
    return kExitOk;
  }
  // Without a SYSTEM file no character set or version is read, so fixed texts describe how guessed
  // text columns are interpreted.
  if (ws.withoutSystemFile) {
    // Nothing names the sets: say what the guessed tables' text is read as.
    std::printf(
        "character set: not known (no SYSTEM datafile); each guessed text column is read as "
        "AL32UTF8 when its values hold well-formed multi-byte UTF-8, else as WE8MSWIN1252\n");
    std::printf(
        "national character set: not known (no SYSTEM datafile); each guessed NVARCHAR2 column "
        "(text in UTF-16) is read as AL16UTF16\n");
    std::printf("version: not known (no SYSTEM datafile)\n");
    return kExitOk;
  }
  std::printf("character set: %s\n", ws.nlsCharacterSet.c_str());
  std::printf("national character set: %s\n", ws.nlsNcharCharacterSet.c_str());
  std::printf("version: %s\n", ws.nlsRdbmsVersion.c_str());
  return kExitOk;
}

int RunExtents(const Args& args) {
  const auto& positionals = args.positionals();
  std::optional<long long> fileNo, blockNo;
  // Only exactly two positionals are parsed; any other count leaves fileNo empty, so the check
  // below reports usage.
  if (positionals.size() == 2) {
    fileNo = ParseDecimal<long long>(positionals[0]);
    blockNo = ParseDecimal<long long>(positionals[1]);
  }
  // Both ranges are checked on the long long values, so the int32 cast of fileNo below cannot
  // wrap.
  if (!NamesDatafiles(args) || !IsFileNumber(fileNo) || !blockNo || *blockNo < 0 ||
      *blockNo > kLastBlockNumber) {
    UsageError(
        "usage: kestrel-cli extents --system FILE [--user FILE ...] [--full-scan] "
        "[--file-assm FILE#=0|1] FILE# BLOCK#\n"
        "  FILE#: 1 to 65533; BLOCK#: 0 to 4294967295");
    return kExitUsage;
  }
  OpenedDatabase opened;
  if (!OpenDatafilesFromArgs(args, opened)) return kExitFailed;
  // Overrides need the opened DatafileSet, so they come after opening but before the extent map is
  // read; a bad item still exits with usage status.
  if (!ApplyAssmOverrides(opened.db.files, args)) return kExitUsage;
  const LoadedDatabase& ws = opened.db;
  std::vector<std::string> lines;
  DatafileNotes notes;
  const int result =
      ReadSegmentExtents(ws.files, static_cast<std::int32_t>(*fileNo), *blockNo, lines, &notes);
  // Notes and the lines read are printed even when the read fails, so a partial map is still
  // shown.
  for (const std::string& note : notes) PrintError("note: " + note);
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  // A nonzero result prints the message table's texts around the file number, then an English
  // line, and exits 1.
  if (result != 0) {
    std::fprintf(stderr, "%s%lld%s\n", opened.text(Msg::kGetTableId).c_str(), *fileNo,
                 opened.text(Msg::kDataError).c_str());
    std::fprintf(stderr, "the extent map at file %lld block %lld cannot be read in full\n", *fileNo,
                 *blockNo);
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace kestrel::cli
