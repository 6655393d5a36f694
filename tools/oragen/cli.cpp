// Command parsing and the commands of the oragen tool.
#include "oragen/cli.h"

#include <charconv>
#include <exception>
#include <map>
#include <optional>
#include <set>

#include "oragen/bench_database.h"
#include "oragen/sample_database.h"
#include "oragen/sample_sets.h"
#include "oragen/shapes_database.h"

namespace oragen {
namespace {

// Printed after every usage error. It is the only description of each command's options and
// defaults, so keep it in step with the parsers below.
constexpr const char* kUsage =
    "usage:\n"
    "  oragen file PATH --block-size N [--big-endian] [--file-no F] [--blocks N] [--assm]\n"
    "                   [--data-object D]\n"
    "      one datafile: header blocks, a file-space bitmap, the segment header of data\n"
    "      object D (default 2) with an extent map over the data blocks of D\n"
    "      (defaults: file number 1, 64 blocks)\n"
    "  oragen set DIR [--block-size N] [--big-endian] [--assm]\n"
    "      DIR/system01.dbf (file 1; ASSM with --assm), DIR/users01.dbf (file 4, ASSM),\n"
    "      DIR/users02.dbf (file 5, MSSM)\n"
    "  oragen bench DIR --size-mib N\n"
    "      DIR/system01.dbf with its dictionary and DIR/bench01.dbf of N MiB and 128 KiB,\n"
    "      nearly all of it table BENCH.T of mixed column types in 1 MiB extents (8 KiB blocks)\n"
    "  oragen sample DIR [--block-size N] [--big-endian] [--assm-system] [--bigfile-system]\n"
    "      the sample database: DIR/system01.dbf with its dictionary, DIR/users01.dbf\n"
    "      (tablespace USERS, ASSM), DIR/users02.dbf (tablespace EXAMPLE, MSSM)\n"
    "  oragen shapes DIR [--block-size N]\n"
    "      user SHAPES's partitioned tables and LOB columns out of row (DOCS, ARCHIVE):\n"
    "      DIR/system01.dbf with its dictionary,\n"
    "      DIR/shapes01.dbf (tablespace SHAPES_A, ASSM), DIR/shapes02.dbf (SHAPES_B, MSSM),\n"
    "      DIR/shapes_big.dbf (the bigfile tablespace SHAPES_BIG: BIG_EVENTS); IOT_NOTES is\n"
    "      index-organized with an overflow segment\n"
    "  oragen dictionary DIR --objects N --columns M [--block-size N]\n"
    "      DIR/system01.dbf alone, describing N tables with M columns in total\n";

// Kept apart from std::exception so RunCli can answer it with the usage text and exit code 2.
struct UsageError {
  std::string message;
};

// Options after the command's one positional argument.
struct Options {
  // The single argument that neither is an option nor starts with "--", which every command
  // requires.
  std::string positional;
  // Flags that were given; a repeated flag counts once.
  std::set<std::string> flags;
  // Option values by name; when an option is repeated, the last value wins.
  std::map<std::string, std::string> values;
};

// Starts at index 1 because args[0] is the command name. Each command passes the only flags and
// valued options it accepts, so an unknown option is rejected rather than ignored.
Options Parse(const std::vector<std::string>& args, const std::set<std::string>& flagNames,
              const std::set<std::string>& valueNames) {
  Options options;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (flagNames.count(arg)) {
      options.flags.insert(arg);
    } else if (valueNames.count(arg)) {
      // A valued option at the very end has nothing to take, so it is a usage error rather than an
      // empty value.
      if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
      options.values[arg] = args[++i];
    } else if (arg.rfind("--", 0) != 0 && options.positional.empty()) {
      options.positional = arg;
    } else {
      throw UsageError{"unexpected argument " + arg};
    }
  }
  // args[0] names the command, so the message reads, for example, "file needs a path".
  if (options.positional.empty()) throw UsageError{args[0] + " needs a path"};
  return options;
}

// Returns nullopt only when the option is absent. from_chars must consume the whole text, so an
// empty value, "12x", a sign or a value beyond 32 bits is a usage error.
std::optional<std::uint32_t> Number(const Options& options, const std::string& name) {
  auto it = options.values.find(name);
  if (it == options.values.end()) return std::nullopt;
  std::uint32_t value = 0;
  const std::string& text = it->second;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw UsageError{name + " needs a number, not " + text};
  }
  return value;
}

// A given --block-size wins over the fallback. A nullopt fallback makes the option required. Any
// size whose BlockSizeCode is 0 is rejected, which includes the 0 used when both are missing.
std::uint32_t BlockSizeOption(const Options& options, std::optional<std::uint32_t> fallback) {
  const auto size = Number(options, "--block-size");
  if (!size && !fallback) throw UsageError{"--block-size is required"};
  const std::uint32_t blockSize = size.value_or(fallback.value_or(0));
  if (layout::BlockSizeCode(blockSize) == 0) {
    throw UsageError{"--block-size must be 2048, 4096, 8192, 16384 or 32768"};
  }
  return blockSize;
}

// The only command with no default block size. The file number defaults to 1, the block count to
// 64 and the data object to kBootstrapDataObject.
int FileCommand(const std::vector<std::string>& args, std::ostream& out) {
  const Options options = Parse(args, {"--big-endian", "--assm"},
                                {"--block-size", "--file-no", "--blocks", "--data-object"});
  DatafileLayout design;
  design.blockSize = BlockSizeOption(options, std::nullopt);
  design.bigEndian = options.flags.count("--big-endian") != 0;
  design.assm = options.flags.count("--assm") != 0;
  design.fileNo = Number(options, "--file-no").value_or(1);
  design.blockCount = Number(options, "--blocks").value_or(64);
  const std::uint32_t dataObject = Number(options, "--data-object").value_or(kBootstrapDataObject);
  // The single file is built whole in memory first and written to the path afterwards.
  SingleFile single = MakeSingleFile(design, dataObject);
  single.file->image().writeTo(options.positional);
  out << "wrote " << options.positional << ": file " << design.fileNo << ", " << design.blockCount
      << " blocks of " << design.blockSize << " bytes, " << (design.bigEndian ? "big" : "little")
      << "-endian, " << (design.assm ? "ASSM" : "MSSM") << "; segment header of data object "
      << dataObject << " at block " << single.segment.headerBlock << ", "
      << single.segment.dataBlocks << " data blocks from " << single.segment.firstDataBlock << "\n";
  return 0;
}

// Block size defaults to 8192. Only the byte order and the ASSM choice of the set can be changed.
int SetCommand(const std::vector<std::string>& args, std::ostream& out) {
  const Options options = Parse(args, {"--big-endian", "--assm"}, {"--block-size"});
  const std::uint32_t blockSize = BlockSizeOption(options, 8192);
  SmallSet set = MakeSmallSet(blockSize, options.flags.count("--big-endian") != 0,
                              options.flags.count("--assm") != 0);
  const std::vector<std::string> paths = set.files.writeTo(options.positional);
  // The loop pairs paths[i] with file(i), so writeTo has to return paths in the set's file order.
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const DatafileLayout& design = set.files.file(i).design();
    out << "wrote " << paths[i] << ": file " << design.fileNo << ", " << design.blockCount
        << " blocks of " << design.blockSize << " bytes, " << (design.assm ? "ASSM" : "MSSM")
        << "\n";
  }
  out << "bootstrap segment header (data object 2) at block " << set.bootstrap.headerBlock
      << " of system01.dbf\n";
  return 0;
}

// Shared by the database commands. The bootstrap segment header is reported in file 0, the first
// file in the database's list.
void PrintDatabase(const WrittenDatabase& written, std::ostream& out) {
  const BuiltDatabase& db = written.database;
  for (std::size_t i = 0; i < written.paths.size(); ++i) {
    const DatafileLayout& design = db.files.file(i).design();
    out << "wrote " << written.paths[i] << ": file " << design.fileNo << ", " << design.blockCount
        << " blocks of " << design.blockSize << " bytes, " << (design.bigEndian ? "big" : "little")
        << "-endian, " << (design.assm ? "ASSM" : "MSSM") << "\n";
  }
  out << "bootstrap segment header (data object 2) at block " << db.bootstrapHeaderBlock << " of "
      << db.files.fileName(0) << "\n";
}

int SampleCommand(const std::vector<std::string>& args, std::ostream& out) {
  const Options options =
      Parse(args, {"--big-endian", "--assm-system", "--bigfile-system"}, {"--block-size"});
  DatabaseDef def = SampleDatabase(BlockSizeOption(options, 8192),
                                   options.flags.count("--big-endian") != 0,
                                   options.flags.count("--assm-system") != 0);
  def.systemBigfile = options.flags.count("--bigfile-system") != 0;
  // The database is built before anything is written. Its paths are filled in afterwards from what
  // writeTo returns.
  WrittenDatabase written{BuildDatabase(def), {}};
  written.paths = written.database.writeTo(options.positional);
  PrintDatabase(written, out);
  for (const BuiltTable& table : written.database.tables) {
    // Dictionary tables owned by SYS are left out, so only the sample's own tables are listed.
    if (table.owner == "SYS") continue;
    out << table.owner << "." << table.name << ": object " << table.objNo << ", " << table.rowCount
        << " rows, segment header at file " << table.headerFile << " block " << table.headerBlock
        << "\n";
  }
  return 0;
}

int ShapesCommand(const std::vector<std::string>& args, std::ostream& out) {
  const Options options = Parse(args, {}, {"--block-size"});
  const WrittenDatabase written =
      WriteShapesDatabase(options.positional, BlockSizeOption(options, 8192));
  PrintDatabase(written, out);
  return 0;
}

int BenchCommand(const std::vector<std::string>& args, std::ostream& out) {
  const Options options = Parse(args, {}, {"--size-mib"});
  const auto sizeMiB = Number(options, "--size-mib");
  // An absent, zero or larger-than-kBenchMaxMiB size is a usage error, and the message shows the
  // allowed range.
  if (!sizeMiB || *sizeMiB == 0 || *sizeMiB > kBenchMaxMiB) {
    throw UsageError{"--size-mib N (1.." + std::to_string(kBenchMaxMiB) + ") is required"};
  }
  const WrittenDatabase written = WriteBenchDatabase(options.positional, *sizeMiB);
  PrintDatabase(written, out);
  // Reports the one table the bench command exists to produce.
  const BuiltTable& table = written.database.table("BENCH", "T");
  out << "BENCH.T: object " << table.objNo << ", " << table.rowCount
      << " rows, segment header at file " << table.headerFile << " block " << table.headerBlock
      << "\n";
  return 0;
}

int DictionaryCommand(const std::vector<std::string>& args, std::ostream& out) {
  const Options options = Parse(args, {}, {"--objects", "--columns", "--block-size"});
  const auto objects = Number(options, "--objects");
  const auto columns = Number(options, "--columns");
  // Requires columns >= objects > 0, enough for every table to get at least one column.
  if (!objects || !columns || *objects == 0 || *columns < *objects) {
    throw UsageError{"--objects N and --columns M (M >= N > 0) are required"};
  }
  const std::uint32_t blockSize = BlockSizeOption(options, 8192);
  PrintDatabase(WriteLargeDictionary(options.positional, *objects, *columns, blockSize), out);
  return 0;
}

}  // namespace

// Dispatches on the command name in args[0] (the program name is not in args). Returns 0 on
// success, 2 after printing the message and the usage text for a usage error, and 1 after printing
// the message of any other std::exception.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty()) throw UsageError{"no command"};
    if (args[0] == "file") return FileCommand(args, out);
    if (args[0] == "set") return SetCommand(args, out);
    if (args[0] == "bench") return BenchCommand(args, out);
    if (args[0] == "sample") return SampleCommand(args, out);
    if (args[0] == "shapes") return ShapesCommand(args, out);
    if (args[0] == "dictionary") return DictionaryCommand(args, out);
    throw UsageError{"unknown command " + args[0]};
  } catch (const UsageError& usage) {
    err << "oragen: " << usage.message << "\n" << kUsage;
    return 2;
  } catch (const std::exception& failure) {
    err << failure.what() << "\n";
    return 1;
  }
}

}  // namespace oragen
