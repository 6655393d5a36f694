// kestrel-cli on the oragen shapes database's tables beyond plain heap and
// partitioned ones: SHAPES.BIG_EVENTS in a bigfile tablespace (addresses
// that are plain block numbers, docs/format/bigfile.md), read completely and
// exactly in both ways of listing blocks, unloaded and loaded into SQLite; and
// SHAPES.IOT_NOTES, whose leaf rows continue in an overflow segment
// (docs/format/iot.md), also with an overflow block damaged, and found by
// its leaf blocks without the SYSTEM datafile.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_runner.h"
#include "cli/sqlite_rows.h"
#include "oragen/database_builder.h"
#include "oragen/file_surgery.h"
#include "oragen/sample_database.h"
#include "oragen/shapes_database.h"
#include "oragen/values.h"

namespace kestrel::cli_test {
namespace {

namespace fs = std::filesystem;

// Lines of text ordered by the number that starts each.
std::vector<std::string> ByLeadingNumber(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return std::stol(a) < std::stol(b);
  });
  return lines;
}

std::vector<std::string> IotNoteLines() {
  std::vector<std::string> lines;
  for (int id = 1; id <= oragen::kIotNoteRows; ++id) {
    lines.push_back(std::to_string(id) + "\t" + oragen::IotNoteTitle(id) + "\t" +
                    oragen::IotNoteBody(id) + "\t" + oragen::IotNoteTags(id));
  }
  return lines;
}

std::vector<std::string> BigEventLines() {
  std::vector<std::string> lines;
  for (int id = 1; id <= oragen::kBigEventRows; ++id) {
    lines.push_back(std::to_string(id) + "\t" + oragen::BigEventKind(id) + "\t" +
                    oragen::BigEventNote(id));
  }
  return lines;
}

class CliShapes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "kestrel-shapes-cli-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    const std::vector<std::string> paths =
        oragen::WriteShapesDatabase((dir_ / "db").string(), 4096).paths;
    files_ = FileArguments(paths);
    // The same shapes big-endian: every address, plain block numbers included,
    // stored high byte first.
    oragen::DatabaseDef bigEndian = oragen::ShapesDatabase(8192);
    bigEndian.bigEndian = true;
    bigEndianFiles_ =
        FileArguments(oragen::BuildDatabase(bigEndian).writeTo((dir_ / "big-endian").string()));
  }
  static std::string FileArguments(const std::vector<std::string>& paths) {
    std::string arguments = "--system " + Quote(paths.at(0));
    for (std::size_t i = 1; i < paths.size(); ++i) arguments += " --user " + Quote(paths[i]);
    return arguments;
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static CommandRun cli(const std::string& arguments) {
    return RunCommand(std::string(KESTREL_CLI_PATH) + " " + arguments, dir_ / "stderr.txt");
  }

  static fs::path dir_;
  static std::string files_;
  static std::string bigEndianFiles_;
};

fs::path CliShapes::dir_;
std::string CliShapes::files_;
std::string CliShapes::bigEndianFiles_;

TEST_F(CliShapes, EveryRowExactlyOnceInBothModes) {
  struct Case {
    const char* table;
    const char* header;
    std::vector<std::string> lines;
    const char* chains;  // the report's count of rows joined from pieces
  };
  const Case cases[] = {
      {"SHAPES.BIG_EVENTS", "ID\tKIND\tNOTE", BigEventLines(), "2 chained rows"},
      {"SHAPES.IOT_NOTES", "ID\tTITLE\tBODY\tTAGS", IotNoteLines(), "40 chained rows"},
  };
  for (const Case& c : cases) {
    for (const char* mode : {"", " --full-scan"}) {
      for (const std::string* files : {&files_, &bigEndianFiles_}) {
        SCOPED_TRACE(std::string(c.table) + (mode[0] ? " full scan" : " segment headers") +
                     (files == &files_ ? ", 4 KiB little-endian" : ", 8 KiB big-endian"));
        const CommandRun run = cli("rows " + *files + mode + " " + c.table + " --all");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::size_t body = run.out.find('\n');
        ASSERT_NE(body, std::string::npos) << run.out;
        EXPECT_EQ(run.out.substr(0, body), c.header);
        EXPECT_EQ(ByLeadingNumber(run.out.substr(body + 1)), c.lines);
        EXPECT_NE(run.err.find("lost: none"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.chains), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("broken"), std::string::npos) << run.err;
      }
    }
  }
}

// An index-organized table's overflow segment is no table of its own: it is
// named beside its table, never listed (or unloaded) as a table of no rows,
// and reading it by name says where its values are.
TEST_F(CliShapes, OverflowSegmentIsShownWithItsTable) {
  const CommandRun objects = cli("objects " + files_ + " SHAPES");
  ASSERT_EQ(objects.exitCode, 0) << objects.err;
  EXPECT_EQ(objects.out.find("\nSYS_IOT_OVER_"), std::string::npos) << objects.out;
  const std::size_t iot = objects.out.find("IOT_NOTES\t");
  ASSERT_NE(iot, std::string::npos) << objects.out;
  const std::string line = objects.out.substr(iot, objects.out.find('\n', iot) - iot);
  const std::size_t named = line.find("\toverflow segment SYS_IOT_OVER_");
  ASSERT_NE(named, std::string::npos) << line;
  const std::string overflow = line.substr(named + std::string("\toverflow segment ").size());

  const CommandRun rows = cli("rows " + files_ + " SHAPES." + overflow);
  EXPECT_EQ(rows.exitCode, 1);
  EXPECT_NE(rows.err.find("is the overflow segment of the index-organized table IOT_NOTES"),
            std::string::npos)
      << rows.err;
}

TEST_F(CliShapes, UnloadAndLoadGiveTheRowsOfRows) {
  const fs::path out = dir_ / "exports";
  fs::create_directories(out);
  const CommandRun unload =
      cli("unload " + files_ + " SHAPES --format tsv --dir " + Quote(out.string()));
  ASSERT_EQ(unload.exitCode, 0) << unload.err;
  for (const char* table : {"BIG_EVENTS", "IOT_NOTES"}) {
    SCOPED_TRACE(table);
    const CommandRun rows = cli("rows " + files_ + " SHAPES." + table + " --all");
    ASSERT_EQ(rows.exitCode, 0) << rows.err;
    std::ifstream tsv(out / ("SHAPES_" + std::string(table) + ".tsv"));
    const std::string unloaded{std::istreambuf_iterator<char>(tsv),
                               std::istreambuf_iterator<char>()};
    EXPECT_EQ(unloaded, rows.out);

    const fs::path target = out / (std::string(table) + ".sqlite");
    const CommandRun load =
        cli("load " + files_ + " SHAPES." + table + " --db sqlite:" + Quote(target.string()));
    ASSERT_EQ(load.exitCode, 0) << load.err;
    EXPECT_EQ(SqliteTableText(target, table), rows.out.substr(rows.out.find('\n') + 1));
  }
}

// Two bigfile tablespaces: neither file's addresses say which it is, so each
// is matched to its FILE$ row by size, whatever order the files are given in.
TEST_F(CliShapes, TwoBigfileTablespacesAreToldApartBySize) {
  oragen::DatabaseDef db;
  db.users = {{"KIT", 90}};
  db.tablespaces = {{"BIG_A", 4, false, true}, {"BIG_B", 5, true, true}};
  db.datafiles = {{"big_a.dbf", 7, "BIG_A", 80}, {"big_b.dbf", 8, "BIG_B", 120}};
  db.props = {{"NLS_CHARACTERSET", "AL32UTF8"}, {"NLS_NCHAR_CHARACTERSET", "AL16UTF16"}};
  for (const char* name : {"A", "B"}) {
    oragen::TableDef table{"KIT", std::string("T_") + name, std::string("BIG_") + name};
    table.columns = {oragen::ColumnDef{"ID"}};
    for (int id = 1; id <= 3; ++id) {
      table.rows.push_back({oragen::EncodeNumber(std::to_string(name[0] == 'A' ? id : 10 * id))});
    }
    db.tables.push_back(table);
  }
  const std::vector<std::string> paths = oragen::BuildDatabase(db).writeTo((dir_ / "two").string());
  const std::string files = "--system " + Quote(paths.at(0)) + " --user " + Quote(paths.at(2)) +
                            " --user " + Quote(paths.at(1));
  for (const char* mode : {"", " --full-scan"}) {
    SCOPED_TRACE(mode[0] ? "full scan" : "segment headers");
    EXPECT_EQ(cli("rows " + files + mode + " KIT.T_A --all").out, "ID\n1\n2\n3\n");
    EXPECT_EQ(cli("rows " + files + mode + " KIT.T_B --all").out, "ID\n10\n20\n30\n");
  }
}

// The sample with its SYSTEM tablespace bigfile: the SYSTEM file's addresses
// are plain block numbers and the dictionary names its segments in relative
// file 1024. It is read as file 1, and every table gives the rows the
// smallfile sample gives, in both ways of listing blocks.
TEST_F(CliShapes, BigfileSystemTablespaceReadsAsTheSmallfileOne) {
  std::string files[2];
  for (const bool bigfile : {false, true}) {
    oragen::DatabaseDef db = oragen::SampleDatabase(8192, false, false);
    db.systemBigfile = bigfile;
    const fs::path dir = dir_ / (bigfile ? "bigfile-system" : "smallfile-system");
    files[bigfile ? 1 : 0] = FileArguments(oragen::BuildDatabase(db).writeTo(dir.string()));
  }
  const CommandRun info = cli("info " + files[1]);
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("bootstrap segment header: file 1 block"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("0\t1\t"), std::string::npos) << info.out;  // the SYSTEM file, file 1
  for (const char* table : {"SCOTT.EMP", "HR.BIG_ROWS", "HR.COUNTRIES_IOT", "HR.ALL_TYPES"}) {
    for (const char* mode : {"", " --full-scan"}) {
      SCOPED_TRACE(std::string(table) + (mode[0] ? " full scan" : " segment headers"));
      const CommandRun small = cli("rows " + files[0] + mode + " " + table + " --all");
      const CommandRun big = cli("rows " + files[1] + mode + " " + table + " --all");
      ASSERT_EQ(small.exitCode, 0) << small.err;
      EXPECT_EQ(big.exitCode, 0) << big.err;
      EXPECT_EQ(big.out, small.out);
      EXPECT_NE(big.err.find("lost: none"), std::string::npos) << big.err;
    }
  }
}

// A bad checksum on the overflow segment's first data block: every row whose
// tail lies there still comes back, with its key and leaf columns, its
// overflow columns lost (marked, never NULL), counted as a broken chain and a
// partial row; the read is not whole.
TEST_F(CliShapes, DamagedOverflowBlockGivesPartialRowsMarkedAndCounted) {
  const oragen::WrittenDatabase written =
      oragen::WriteShapesDatabase((dir_ / "damaged").string(), 4096);
  const oragen::BuiltTable* overflow = nullptr;
  for (const oragen::BuiltTable& table : written.database.tables) {
    if (table.name.rfind("SYS_IOT_OVER_", 0) == 0) overflow = &table;
  }
  ASSERT_NE(overflow, nullptr);
  ASSERT_EQ(overflow->headerFile, 4u);  // shapes01.dbf, automatic space management
  // The segment's data blocks follow its header.
  oragen::BreakFileBlockChecksum(written.paths.at(1), 4096, overflow->headerBlock + 1);
  std::string files = "--system " + Quote(written.paths.at(0));
  for (std::size_t i = 1; i < written.paths.size(); ++i)
    files += " --user " + Quote(written.paths[i]);

  for (const char* mode : {"", " --full-scan"}) {
    SCOPED_TRACE(mode[0] ? "full scan" : "segment headers");
    const CommandRun run = cli("rows " + files + mode + " SHAPES.IOT_NOTES --all");
    const std::vector<std::string> lines = ByLeadingNumber(run.out.substr(run.out.find('\n') + 1));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(oragen::kIotNoteRows)) << run.out;
    const std::vector<std::string> whole = IotNoteLines();
    std::size_t cut = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const int id = static_cast<int>(k + 1);
      if (lines[k] == whole[k]) continue;
      ++cut;
      // The columns in the overflow block are lost, each marked with where
      // the row broke.
      const std::string lost = "<lost: overflow row chain broken after the head at file 4 block ";
      const std::string head = std::to_string(id) + "\t" + oragen::IotNoteTitle(id) + "\t" + lost;
      EXPECT_EQ(lines[k].substr(0, head.size()), head);
      EXPECT_NE(lines[k].find(": bad checksum>\t" + lost), std::string::npos) << lines[k];
    }
    EXPECT_GT(cut, 0u);
    EXPECT_NE(run.err.find(std::to_string(cut) + " broken chains"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(std::to_string(cut) + " partial rows"), std::string::npos) << run.err;
    EXPECT_EQ(run.exitCode, 1) << run.err;
  }
}

// Without the SYSTEM datafile IOT_NOTES is found by its leaf blocks and
// joined with its overflow segment, which is no table of its own; the leaf
// blocks of the LOB indexes (DOCS's and ARCHIVE's) are no table either. The
// builder numbers the data objects in creation order: IOT_NOTES's index is
// 70037, its overflow segment 70038, the LOB indexes 70016, 70018, 70028 and
// 70030.
TEST_F(CliShapes, WithoutTheSystemFileTheIotIsFoundByItsLeavesWithItsOverflow) {
  for (const std::string& files : {files_, bigEndianFiles_}) {
    SCOPED_TRACE(files == files_ ? "little-endian" : "big-endian");
    const std::string users = "--no-system" + files.substr(files.find(" --user "));
    const CommandRun objects = cli("objects " + users + " UNKNOWN");
    ASSERT_EQ(objects.exitCode, 0) << objects.err;
    for (const char* index : {"70016", "70018", "70028", "70030", "70038"}) {
      EXPECT_EQ(objects.out.find(std::string("OBJ_") + index), std::string::npos)
          << index << "\n" << objects.out;
    }
    EXPECT_NE(objects.out.find("OBJ_70037\t70037\tdata object 70037\t40 rows\tCOL1 NUMBER (40 of 40 "
                               "values), COL2 VARCHAR2 (40 of 40 values), COL3 VARCHAR2 (40 of 40 "
                               "values), COL4 VARCHAR2 (40 of 40 values)\n"),
              std::string::npos)
        << objects.out;

    const CommandRun rows = cli("rows " + users + " UNKNOWN.OBJ_70037 --all");
    ASSERT_EQ(rows.exitCode, 0) << rows.err;
    EXPECT_EQ(ByLeadingNumber(rows.out.substr(rows.out.find('\n') + 1)), IotNoteLines());
    EXPECT_NE(rows.err.find("40 rows; lost: none; 40 chained rows"), std::string::npos)
        << rows.err;
  }
}

}  // namespace
}  // namespace kestrel::cli_test
