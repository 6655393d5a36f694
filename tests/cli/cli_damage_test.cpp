// kestrel-cli reading tables from damaged copies of the sample database, in
// both ways of finding a table's blocks: every row it delivers is one of the
// table's and comes once, every row of a block the damage spared comes, and
// the completeness report (--report) and the exit status tell what was lost.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "command_runner.h"
#include "common/hex_text.h"
#include "export/dump_reader.h"
#include "oragen/database_builder.h"
#include "oragen/file_surgery.h"
#include "oragen/sample_database.h"
#include "oragen/values.h"

namespace {

namespace fs = std::filesystem;

using kestrel::cli_test::CommandRun;
using kestrel::cli_test::Quote;
using kestrel::cli_test::RunCommand;

constexpr std::uint32_t kBlockSize = 8192;
constexpr oragen::Endian kEndian = oragen::Endian::kLittle;
constexpr std::uint32_t kBigRowsFileNo = 5;          // users02.dbf
constexpr const char* kBigRowsColumns = "2,1,12,2";  // ID, NAME, CREATED, AMOUNT
constexpr const char* kDroppedTable = "BIN$8XrT4UqZQ0GmHk1cS2o9bA==$0";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1) {
    lines.push_back(text.substr(start, at - start));
  }
  return lines;
}

// The rows a table truly holds, as `rows` prints them and as dump records in
// hex, each under the block of its datafile that holds it (block 0 where
// nobody needs to know).
struct TableTruth {
  std::string table;     // OWNER.NAME
  std::string dumpFile;  // what `dump` names its file
  std::map<std::uint32_t, std::vector<std::string>> rows;
  std::map<std::uint32_t, std::vector<std::string>> records;
};

// What one damaged copy is and what the damage destroyed.
struct Target {
  Target(std::string files, const TableTruth* truth) : files(std::move(files)), truth(truth) {}

  std::string files;  // --system ... --user ... as the command line names them
  const TableTruth* truth;
  std::set<std::uint32_t> lost;  // blocks whose rows are gone
  // A block whose bytes changed under a now failing checksum; its rows are
  // whatever the walker finds there now, in alteredFile: a copy with the
  // block's checksum made to hold again, as walk-block's dump records need.
  std::uint32_t altered = 0;
  std::string alteredFile;
  std::string refusedPath;  // the files are refused, naming this one
};

enum Modes : unsigned { kSegments = 1, kFullScan = 2, kBoth = 3 };

// One key of the JSON report: equal to, or above, a value.
struct Count {
  const char* key;
  char op;  // '=' or '>'
  std::int64_t value;
  unsigned modes = kBoth;
};

enum class Command { kRows, kDump, kSalvage };

struct Read {
  Command command;
  int exitCode;
  std::vector<Count> counts;
  bool alteredRowsTaken = false;  // the altered block's rows are delivered
};

struct Case {
  const char* name;
  std::function<Target()> damage;
  std::vector<Read> reads;
};

class CliDamage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("kestrel-cli-damage-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "pristine");
    const oragen::WrittenDatabase sample =
        oragen::WriteSampleDatabase((dir_ / "pristine").string());
    for (const std::string& path : sample.paths) pristine_[fs::path(path).filename()] = path;
    const oragen::BuiltDatabase& built = sample.database;
    bigRowsHeader_ = built.table("HR", "BIG_ROWS").headerBlock;
    droppedBlock_ = built.table("HR", kDroppedTable).headerBlock + 1;
    empHeader_ = built.table("SCOTT", "EMP").headerBlock;
    empBlock_ = empHeader_ + 1;
    const auto type = [](const std::string& file, std::uint32_t block) {
      return oragen::ReadFileBytes(pristine(file), std::uint64_t{block} * kBlockSize, 1).at(0);
    };
    ASSERT_EQ(type("users02.dbf", droppedBlock_), 6) << "the dropped table's data block";
    ASSERT_EQ(type("users01.dbf", empBlock_), 6) << "EMP's data block";
    users02Blocks_ = oragen::FileSize(pristine("users02.dbf")) / kBlockSize;
    ASSERT_NO_FATAL_FAILURE(LearnBigRows());
    ASSERT_NO_FATAL_FAILURE(BuildMultiMapDatabase());
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static std::string pristine(const std::string& name) { return pristine_.at(name); }

  static std::string Files(const std::string& system, const std::vector<std::string>& users) {
    std::string files = "--system " + Quote(system);
    for (const std::string& user : users) files += " --user " + Quote(user);
    return files;
  }

  static CommandRun cli(const std::string& arguments) {
    // A limit, so a damaged file that makes the reader loop fails the test.
    return RunCommand("timeout 120 " + std::string(KESTREL_CLI_PATH) + " " + arguments,
                      dir_ / "stderr.txt");
  }

  // The rows walk-block finds in each listed block of file, one line each.
  static std::map<std::uint32_t, std::vector<std::string>> WalkBlocks(
      const std::string& file, const std::set<std::uint32_t>& blocks, bool records,
      bool assm = false) {
    std::string loop = "for b in";
    for (const std::uint32_t b : blocks) loop += " " + std::to_string(b);
    loop += "; do echo \"#$b\"; " + std::string(KESTREL_CLI_PATH) + " walk-block --block-size " +
            std::to_string(kBlockSize) + " --columns " + kBigRowsColumns +
            (records ? " --dump-records" : "") + (assm ? " --assm " : " ") + Quote(file) +
            " $b || exit 1; done";
    const CommandRun run = RunCommand(loop, dir_ / "walk.txt");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::map<std::uint32_t, std::vector<std::string>> rows;
    std::uint32_t block = 0;
    for (const std::string& line : Lines(run.out)) {
      if (!line.empty() && line[0] == '#') {
        block = static_cast<std::uint32_t>(std::stoul(line.substr(1)));
        rows[block];
      } else {
        rows[block].push_back(line);
      }
    }
    return rows;
  }

  // HR.BIG_ROWS in the pristine copy: its rows as a whole read gives them,
  // the blocks its extent map names, and which block holds which rows.
  static void LearnBigRows() {
    const std::string files =
        Files(pristine("system01.dbf"), {pristine("users01.dbf"), pristine("users02.dbf")});
    const CommandRun all = cli("rows " + files + " HR.BIG_ROWS --all");
    ASSERT_EQ(all.exitCode, 0) << all.err;
    std::vector<std::string> rows = Lines(all.out);
    ASSERT_EQ(rows.size(), 1u + 12000u);
    rows.erase(rows.begin());

    const CommandRun extents = cli("extents " + files + " " + std::to_string(kBigRowsFileNo) + " " +
                                   std::to_string(bigRowsHeader_));
    ASSERT_EQ(extents.exitCode, 0) << extents.err;
    for (const std::string& line : Lines(extents.out)) {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(line, m, std::regex("5\\|([0-9]+)\\|([0-9]+)\\|"))) << line;
      const auto first = static_cast<std::uint32_t>(std::stoul(m[1]));
      const auto length = static_cast<std::uint32_t>(std::stoul(m[2]));
      if (segmentBlocks_.empty()) {
        firstExtent_ = first;
        firstExtentLength_ = length;
      }
      for (std::uint32_t b = first; b < first + length; ++b) segmentBlocks_.insert(b);
    }
    // The huge extent below reaches into the dropped table's segment, right after.
    ASSERT_EQ(*segmentBlocks_.rbegin() + 2, droppedBlock_);

    bigRows_.table = "HR.BIG_ROWS";
    bigRows_.dumpFile = "BIG_ROWS.dmp";
    bigRows_.rows = WalkBlocks(pristine("users02.dbf"), segmentBlocks_, false);
    bigRows_.records = WalkBlocks(pristine("users02.dbf"), segmentBlocks_, true);
    std::multiset<std::string> walked, records;
    for (const auto& [block, lines] : bigRows_.rows) {
      walked.insert(lines.begin(), lines.end());
      if (!lines.empty()) dataBlocks_.push_back(block);
      ASSERT_EQ(bigRows_.records[block].size(), lines.size()) << block;
    }
    ASSERT_EQ(walked, std::multiset<std::string>(rows.begin(), rows.end()))
        << "walk-block and rows disagree on the pristine table";
    // The blocks planted into BIG_ROWS give rows when walked as its rows, so
    // a reader that took them would show them.
    ASSERT_FALSE(
        WalkBlocks(pristine("users02.dbf"), {droppedBlock_}, false)[droppedBlock_].empty());
    ASSERT_FALSE(WalkBlocks(pristine("users01.dbf"), {empBlock_}, false, true)[empBlock_].empty());
    // The block the damage goes to: a data block in the first half of the file.
    victim_ = dataBlocks_.at(dataBlocks_.size() / 4);
    ASSERT_LT(victim_, users02Blocks_ / 2);
  }

  // Two tables whose extent maps run over a header and continuation blocks,
  // one in a manually and one in an automatically managed tablespace.
  static void BuildMultiMapDatabase() {
    oragen::DatabaseDef db;
    db.blockSize = 2048;
    db.users = {{"KIT", 90}};
    db.tablespaces = {{"MANUAL", 4, false}, {"AUTO", 5, true}};
    db.datafiles = {{"manual01.dbf", 4, "MANUAL"}, {"auto01.dbf", 5, "AUTO"}};
    db.props = {{"NLS_CHARACTERSET", "AL32UTF8"}, {"NLS_NCHAR_CHARACTERSET", "AL16UTF16"}};
    for (const char* tablespace : {"MANUAL", "AUTO"}) {
      oragen::TableDef t{"KIT", std::string("T_") + tablespace, tablespace};
      oragen::ColumnDef id;
      id.name = "ID";
      oragen::ColumnDef name;
      name.name = "NAME";
      name.typeNo = oragen::typecode::kVarchar2;
      name.length = 20;
      name.charsetId = oragen::kAl32Utf8;
      name.charsetForm = 1;
      t.columns = {id, name};
      t.generatedRows = kMultiMapRows;
      t.makeRow = [](std::uint64_t i) {
        return oragen::RowValues{oragen::EncodeNumber(std::to_string(i + 1)),
                                 oragen::EncodeCharacters(MultiMapName(i + 1), oragen::kAl32Utf8)};
      };
      t.extentBlocks = 2;
      t.extentsPerMapBlock = 3;
      db.tables.push_back(t);
    }
    const oragen::BuiltDatabase built = oragen::BuildDatabase(db);
    fs::create_directories(dir_ / "multimap");
    const std::vector<std::string> paths = built.writeTo((dir_ / "multimap").string());
    multiMapFiles_ = Files(paths.at(0), {paths.begin() + 1, paths.end()});
    for (const char* name : {"T_MANUAL", "T_AUTO"}) {
      const oragen::BuiltTable& table = built.table("KIT", name);
      const std::string file = std::to_string(table.headerFile);
      const CommandRun extents = cli("extents " + multiMapFiles_ + " --file-assm " + file +
                                     (table.headerFile == 5 ? "=1 " : "=0 ") + file + " " +
                                     std::to_string(table.headerBlock));
      ASSERT_EQ(extents.exitCode, 0) << extents.err;
      ASSERT_GT(Lines(extents.out).size(), 2u * 3u) << name << "'s map fits in its header";
      TableTruth& truth = multiMap_[name];
      truth.table = std::string("KIT.") + name;
      for (std::uint64_t id = 1; id <= kMultiMapRows; ++id) {
        truth.rows[0].push_back(std::to_string(id) + "\t" + MultiMapName(id));
      }
    }
  }
  static std::string MultiMapName(std::uint64_t id) { return "NAME_" + std::to_string(id); }

  // A fresh copy of the pristine sample for one case.
  struct Copy {
    fs::path dir;
    std::string system, users01, users02;
  };
  static Copy CopySample(const std::string& name) {
    const fs::path dir = dir_ / "cases" / name;
    fs::create_directories(dir);
    Copy copy;
    copy.dir = dir;
    for (auto [file, path] :
         {std::pair{"system01.dbf", &copy.system}, std::pair{"users01.dbf", &copy.users01},
          std::pair{"users02.dbf", &copy.users02}}) {
      *path = (dir / file).string();
      fs::copy_file(pristine(file), *path, fs::copy_options::overwrite_existing);
    }
    return copy;
  }

  // users02.dbf cut to half its blocks: the blocks of BIG_ROWS past the cut
  // are gone.
  static std::uint32_t CutAtHalf(const std::string& users02, std::set<std::uint32_t>& lost) {
    const std::uint32_t cut = users02Blocks_ / 2;
    oragen::TruncateFile(users02, std::uint64_t{cut} * kBlockSize);
    for (const std::uint32_t b : dataBlocks_) {
      if (b >= cut) lost.insert(b);
    }
    return cut;
  }
  static std::int64_t MissingPastCut() {
    const std::uint32_t cut = users02Blocks_ / 2;
    return std::count_if(segmentBlocks_.begin(), segmentBlocks_.end(),
                         [cut](std::uint32_t b) { return b >= cut; });
  }

  // Runs one command of a case in one mode and checks rows, report and exit.
  static void CheckRun(const Target& target, unsigned mode, const Read& run) {
    const fs::path out = dir_ / "out";
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string report = (out / "report.json").string();
    const std::string files = target.files + (mode == kFullScan ? " --full-scan" : "");
    const TableTruth& truth = *target.truth;
    const std::string common = files + " " + truth.table + " --report " + Quote(report);
    const CommandRun result = run.command == Command::kRows
                                  ? cli("rows " + common + " --all")
                                  : cli("dump " + common + " --dir " + Quote(out.string()) +
                                        (run.command == Command::kSalvage ? " --salvage" : ""));
    EXPECT_EQ(result.exitCode, run.exitCode) << result.err;
    if (!target.refusedPath.empty()) {
      EXPECT_NE(result.err.find(target.refusedPath), std::string::npos) << result.err;
      EXPECT_TRUE(result.out.empty()) << result.out;
      return;
    }
    EXPECT_NE(result.err.find("kestrel-cli: read " + truth.table + ": "), std::string::npos)
        << result.err;

    // What came out.
    const bool dump = run.command != Command::kRows;
    std::vector<std::string> delivered;
    if (dump) {
      std::string error;
      const auto parsed =
          dump_test::ParseDump(dump_test::ReadWholeFile((out / truth.dumpFile).string()), error);
      ASSERT_TRUE(parsed) << error;
      EXPECT_TRUE(parsed->trailer);
      for (const auto& record : parsed->records) delivered.push_back(kestrel::HexText(record));
    } else {
      delivered = Lines(result.out);
      ASSERT_FALSE(delivered.empty()) << "no header line";
      delivered.erase(delivered.begin());
    }

    // What should have: every row of every block the damage spared.
    std::set<std::string> expected;
    for (const auto& [block, lines] : dump ? truth.records : truth.rows) {
      if (target.lost.count(block) == 0 && (target.altered == 0 || block != target.altered)) {
        expected.insert(lines.begin(), lines.end());
      }
    }
    if (target.altered != 0 && run.alteredRowsTaken) {
      const auto walked = WalkBlocks(target.alteredFile, {target.altered}, dump);
      expected.insert(walked.at(target.altered).begin(), walked.at(target.altered).end());
    }

    std::set<std::string> seen;
    std::vector<std::string> foreign, twice;
    for (const std::string& row : delivered) {
      if (expected.count(row) == 0) foreign.push_back(row);
      if (!seen.insert(row).second) twice.push_back(row);
    }
    std::vector<std::string> absent;
    std::set_difference(expected.begin(), expected.end(), seen.begin(), seen.end(),
                        std::back_inserter(absent));
    EXPECT_TRUE(foreign.empty()) << foreign.size()
                                 << " rows not the table's, first: " << foreign.front();
    EXPECT_TRUE(twice.empty()) << twice.size() << " rows twice, first: " << twice.front();
    EXPECT_TRUE(absent.empty()) << absent.size() << " rows missing, first: " << absent.front();

    // The report: one table, read to its end, its counts as the case says.
    const std::vector<std::uint8_t> bytes = dump_test::ReadWholeFile(report);
    const std::string json(bytes.begin(), bytes.end());
    ASSERT_EQ(std::count(json.begin(), json.end(), '{'), 1) << json;
    EXPECT_NE(json.find("\"finished\":true"), std::string::npos) << json;
    const auto value = [&json](const std::string& key) -> std::int64_t {
      std::smatch m;
      if (!std::regex_search(json, m, std::regex("\"" + key + "\":(-?[0-9]+)"))) {
        ADD_FAILURE() << "no " << key << " in " << json;
        return -1;
      }
      return std::stoll(m[1]);
    };
    EXPECT_EQ(value("rowsDelivered"), static_cast<std::int64_t>(delivered.size()));
    for (const Count& count : run.counts) {
      if ((count.modes & mode) == 0) continue;
      if (count.op == '=') {
        EXPECT_EQ(value(count.key), count.value) << count.key << " in " << json;
      } else {
        EXPECT_GT(value(count.key), count.value) << count.key << " in " << json;
      }
    }
  }

  static constexpr std::uint64_t kMultiMapRows = 1200;
  static inline fs::path dir_;
  static inline std::map<std::string, std::string> pristine_;
  static inline std::uint32_t bigRowsHeader_ = 0, droppedBlock_ = 0;
  static inline std::uint32_t empHeader_ = 0, empBlock_ = 0;
  static inline std::uint32_t users02Blocks_ = 0, victim_ = 0;
  static inline std::uint32_t firstExtent_ = 0, firstExtentLength_ = 0;
  static inline std::set<std::uint32_t> segmentBlocks_;  // of BIG_ROWS, in users02.dbf
  static inline std::vector<std::uint32_t> dataBlocks_;  // those holding rows
  static inline TableTruth bigRows_;
  static inline std::string multiMapFiles_;
  static inline std::map<std::string, TableTruth> multiMap_;
};

TEST_F(CliDamage, EveryDeliveredRowIsTheTablesAndEveryLossIsReported) {
  const std::int64_t pastCut = MissingPastCut();
  // Extent 0 of BIG_ROWS claims 0xFFFFFF blocks: the rest of users02.dbf is
  // listed, every later extent is then listed twice, the remainder missing.
  constexpr std::uint32_t kHugeExtent = 0xFFFFFF;
  const std::int64_t pastEnd = kHugeExtent - (users02Blocks_ - firstExtent_);
  const std::int64_t laterExtents =
      static_cast<std::int64_t>(segmentBlocks_.size()) - firstExtentLength_;

  const Count nothingLost{"lostBlocks", '=', 0};
  const Case cases[] = {
      {"pristine",
       [] {
         const Copy c = CopySample("pristine");
         return Target{Files(c.system, {c.users01, c.users02}), &bigRows_};
       },
       {{Command::kRows, 0, {nothingLost, {"otherObject", '=', 0}, {"checksumFailedRead", '=', 0}}},
        {Command::kDump, 0, {nothingLost}}}},

      // The fault once was SCOTT's rows read as BIG_ROWS': blocks past the
      // cut were looked for in the next file named.
      {"users02 cut to half and named first",
       [] {
         const Copy c = CopySample("cut");
         Target t{Files(c.system, {c.users02, c.users01}), &bigRows_};
         CutAtHalf(c.users02, t.lost);
         return t;
       },
       {{Command::kRows, 1, {{"missing", '=', pastCut}, {"lostBlocks", '=', pastCut}}},
        {Command::kDump, 1, {{"missing", '=', pastCut}}}}},

      {"an extent length of 0xFFFFFF",
       [] {
         const Copy c = CopySample("huge-extent");
         oragen::SetExtentLength(c.users02, kBlockSize, kEndian, bigRowsHeader_, false, 0,
                                 kHugeExtent);
         return Target{Files(c.system, {c.users01, c.users02}), &bigRows_};
       },
       {{Command::kRows,
         1,
         {{"missing", '=', pastEnd},
          {"lostBlocks", '=', pastEnd},
          {"repeatedBlocks", '=', laterExtents, kSegments},
          {"otherObject", '=', 1, kSegments}}}}},

      {"the dropped table's block planted in an extent",
       [] {
         const Copy c = CopySample("planted");
         oragen::CopyBlockInto(c.users02, droppedBlock_, c.users02, victim_, kBlockSize, kEndian);
         Target t{Files(c.system, {c.users01, c.users02}), &bigRows_};
         t.lost = {victim_};
         return t;
       },
       {{Command::kRows, 0, {nothingLost, {"otherObject", '=', 1, kSegments}}},
        {Command::kDump, 0, {nothingLost, {"otherObject", '=', 1, kSegments}}}}},

      {"block 1 of users02 zeroed",
       [] {
         const Copy c = CopySample("no-block-1");
         oragen::ZeroFileBlock(c.users02, kBlockSize, 1);
         return Target{Files(c.system, {c.users01, c.users02}), &bigRows_};
       },
       {{Command::kRows, 0, {nothingLost}}}},

      {"one datafile named twice",
       [] {
         const Copy c = CopySample("twice");
         Target t{Files(c.system, {c.users01, c.users02, c.users01}), &bigRows_};
         t.refusedPath = c.users01;
         return t;
       },
       {{Command::kRows, 1, {}}}},

      // One byte of a row's NAME changed, the checksum left failing: the
      // grid takes the block as it is, a dump leaves it out, a salvaging
      // dump takes the rows that still decode.
      {"a flipped byte in a row",
       [] {
         const Copy c = CopySample("flipped");
         const std::uint64_t start = std::uint64_t{victim_} * kBlockSize;
         const std::vector<std::uint8_t> block =
             oragen::ReadFileBytes(c.users02, start, kBlockSize);
         const std::string name = "ROW_0";
         const auto at = std::search(block.begin(), block.end(), name.begin(), name.end());
         EXPECT_NE(at, block.end());
         oragen::FlipFileByte(c.users02, start + (at - block.begin()), 0x01);  // R -> S
         Target t{Files(c.system, {c.users01, c.users02}), &bigRows_};
         t.altered = victim_;
         t.alteredFile = (c.dir / "checksum-fixed.dbf").string();
         fs::copy_file(c.users02, t.alteredFile);
         oragen::FixFileBlockChecksum(t.alteredFile, kBlockSize, victim_);
         return t;
       },
       {{Command::kRows, 0, {nothingLost, {"checksumFailedRead", '=', 1}}, true},
        {Command::kDump, 1, {{"badChecksum", '=', 1}, {"lostBlocks", '=', 1}}},
        {Command::kSalvage, 0, {nothingLost, {"rowsSalvaged", '>', 0}}, true}}},

      {"extent maps over several blocks, manual",
       [] {
         return Target{multiMapFiles_, &multiMap_.at("T_MANUAL")};
       },
       {{Command::kRows, 0, {nothingLost, {"repeatedBlocks", '=', 0}}}}},
      {"extent maps over several blocks, automatic",
       [] {
         return Target{multiMapFiles_, &multiMap_.at("T_AUTO")};
       },
       {{Command::kRows, 0, {nothingLost, {"repeatedBlocks", '=', 0}}}}},

      {"cut and SCOTT.EMP's block planted",
       [] {
         const Copy c = CopySample("cut-and-planted");
         oragen::CopyBlockInto(c.users01, empBlock_, c.users02, victim_, kBlockSize, kEndian,
                               kBigRowsFileNo);
         Target t{Files(c.system, {c.users02, c.users01}), &bigRows_};
         CutAtHalf(c.users02, t.lost);
         t.lost.insert(victim_);
         return t;
       },
       {{Command::kRows, 1, {{"missing", '=', pastCut}, {"otherObject", '=', 1, kSegments}}},
        {Command::kDump, 1, {{"missing", '=', pastCut}, {"otherObject", '=', 1, kSegments}}}}},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Target target = c.damage();
    for (const unsigned mode : {kSegments, kFullScan}) {
      SCOPED_TRACE(mode == kSegments ? "segment headers" : "full scan");
      for (const Read& run : c.reads) {
        SCOPED_TRACE(run.command == Command::kRows   ? "rows"
                     : run.command == Command::kDump ? "dump"
                                                     : "dump --salvage");
        CheckRun(target, mode, run);
      }
    }
  }
}

// Damage that leaves a table with no block to read at all. Each of these
// reads ends today with the header line only, "0 blocks listed ... lost:
// none" and exit 0: a whole table lost, reported as read.
TEST_F(CliDamage, ATableWithNoBlockLeftIsNotReportedAsRead) {
  struct LostTable {
    const char* name;
    std::function<std::string()> damage;  // returns the command's arguments
  };
  const LostTable cases[] = {
      {"full scan, users02 cut before BIG_ROWS' segment header",
       [] {
         const Copy c = CopySample("cut-before-header");
         oragen::TruncateFile(c.users02, std::uint64_t{bigRowsHeader_ - 4} * kBlockSize);
         return Files(c.system, {c.users01, c.users02}) + " --full-scan HR.BIG_ROWS";
       }},
      {"full scan, users01 cut inside block 0",
       [] {
         const Copy c = CopySample("cut-in-block-0");
         oragen::TruncateFile(c.users01, kBlockSize / 3);
         return Files(c.system, {c.users01, c.users02}) + " --full-scan SCOTT.EMP";
       }},
      {"segment headers, EMP's extent count 0",
       [] {
         const Copy c = CopySample("no-extents");
         oragen::SetExtentCount(c.users01, kBlockSize, kEndian, empHeader_, true, 0);
         return Files(c.system, {c.users01, c.users02}) + " SCOTT.EMP";
       }},
  };
  for (const LostTable& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = cli("rows " + c.damage() + " --all");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_LE(Lines(run.out).size(), 1u) << "no row can be read, at most the header line";
  }
}

}  // namespace
