// kestrel-cli on partitioned tables: a range-partitioned table with a
// partition in another tablespace, a partition whose segment creation was
// deferred and a hidden fragment, a hash-partitioned one and a composite one,
// read whole and a partition (or subpartition) at a time, in both ways of
// listing blocks, and dumped, unloaded and loaded whole. The
// dictionary rows (TABPART$, TABCOMPART$, TABSUBPART$, OBJ$ types 19 and 34,
// TAB$ PROPERTY 0x20) are laid out by the builder as docs/format/partitions.md
// gives them from Oracle's dictionary scripts [ORA S-dpart, S-dcore, S-catspace].
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_runner.h"
#include "cli/sqlite_rows.h"
#include "export/dump_reader.h"
#include "oragen/database_builder.h"
#include "oragen/values.h"

namespace kestrel::cli_test {
namespace {

using dump_test::ParseDump;

namespace fs = std::filesystem;

oragen::RowValues Row(int id, const std::string& name) {
  // A two-column row: the id as a NUMBER, and the name as AL32UTF8 bytes for the VARCHAR2 column.
  return {oragen::EncodeNumber(std::to_string(id)), oragen::EncodeCharacters(name, oragen::kAl32Utf8)};
}

// Builds a partition, or a subpartition, from its name, its rows and an optional tablespace. The
// tablespace is left empty when none is given.
oragen::PartitionDef Part(const std::string& name, std::vector<oragen::RowValues> rows,
                          const std::string& tablespace = {}) {
  oragen::PartitionDef p;
  p.name = name;
  p.rows = std::move(rows);
  p.tablespace = tablespace;
  return p;
}

// Builds one database for the whole suite. It holds a range-partitioned, a hash-partitioned, a
// composite-partitioned and an unpartitioned table, all with the same ID and NAME columns.
class CliPartitions : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "kestrel-partitions-cli-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    oragen::DatabaseDef db;
    db.users = {{"KIT", 90}};
    db.tablespaces = {{"PART_A", 4, true}, {"PART_B", 5, false}};
    db.datafiles = {{"part_a01.dbf", 4, "PART_A"}, {"part_b01.dbf", 5, "PART_B"}};
    db.props = {{"NLS_CHARACTERSET", "AL32UTF8"}, {"NLS_NCHAR_CHARACTERSET", "AL16UTF16"}};
    // ID keeps the ColumnDef defaults. NAME is a VARCHAR2(20) in AL32UTF8, form 1.
    oragen::ColumnDef id{"ID"};
    oragen::ColumnDef name{"NAME", oragen::typecode::kVarchar2, 20};
    name.charsetId = oragen::kAl32Utf8;
    name.charsetForm = 1;

    oragen::TableDef range{"KIT", "SALES", "PART_A"};
    range.columns = {id, name};
    // P3 has no rows and no segment. The report must say so and still count nothing as lost.
    oragen::PartitionDef deferred = Part("P3", {});
    deferred.deferred = true;
    // A hidden fragment's segment holds a row that is no part of the table.
    oragen::PartitionDef hidden = Part("P5", {Row(6, "hidden")});
    hidden.hidden = true;
    // P2 lies in PART_B while the table's other partitions lie in its own PART_A, so the read must
    // follow a partition across datafiles.
    range.partitions = {Part("P1", {Row(1, "one"), Row(2, "two")}),
                        Part("P2", {Row(3, "three")}, "PART_B"), deferred,
                        Part("P4", {Row(4, "four"), Row(5, "five")}), hidden};
    // PART# with holes, listed out of order: the read goes by PART#.
    range.partitions[0].partNo = 10;
    range.partitions[1].partNo = 20;
    range.partitions[2].partNo = 30;
    range.partitions[3].partNo = 40;
    // P5 gets 35, between P3 and P4. Ordered by PART# the partitions read as 10, 20, 30, 40,
    // giving rows 1 to 5, and the hidden P5 must be skipped on the way.
    range.partitions[4].partNo = 35;

    oragen::TableDef hashed{"KIT", "HASHED", "PART_B"};
    hashed.columns = {id, name};
    // H2 is empty and H3 lies in PART_A, away from the table's PART_B. Rows 7, 8 and 9 are
    // expected in that order.
    hashed.partitions = {Part("H1", {Row(7, "seven")}), Part("H2", {}),
                         Part("H3", {Row(8, "eight"), Row(9, "nine")}, "PART_A")};

    oragen::TableDef composite{"KIT", "COMPO", "PART_A"};
    composite.columns = {id, name};
    oragen::PartitionDef q1 = Part("Q1", {});
    // The composite table's partitions hold no rows of their own, only subpartitions. Q1 has S1
    // and S2 (S2 in PART_B), and Q2 has S3 and the deferred S4.
    q1.subpartitions = {Part("S1", {Row(10, "ten")}), Part("S2", {Row(11, "eleven")}, "PART_B")};
    oragen::PartitionDef q2 = Part("Q2", {});
    oragen::PartitionDef s4 = Part("S4", {});
    s4.deferred = true;
    q2.subpartitions = {Part("S3", {Row(12, "twelve")}), s4};
    composite.partitions = {q1, q2};

    oragen::TableDef plain{"KIT", "PLAIN", "PART_B"};
    plain.columns = {id, name};
    // PLAIN has no partitions and lets the tests check that a partition name on it is refused.
    plain.rows = {Row(99, "plain")};
    db.tables = {range, hashed, composite, plain};
    const std::vector<std::string> paths = oragen::BuildDatabase(db).writeTo(dir_.string());
    // Every path after the first is passed as a user datafile.
    files_ = "--system " + Quote(paths.at(0)) + " --user " + Quote(paths.at(1)) + " --user " +
             Quote(paths.at(2));
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static CommandRun cli(const std::string& arguments) {
    return RunCommand(std::string(KESTREL_CLI_PATH) + " " + arguments, dir_ / "stderr.txt");
  }

  static fs::path dir_;
  static std::string files_;
};

fs::path CliPartitions::dir_;
std::string CliPartitions::files_;

// Each target is read both by segment headers and with --full-scan. A partition or subpartition is
// named as TABLE:NAME, and a subpartition can also be named as TABLE:PARTITION.SUBPARTITION. An
// empty or deferred partition gives the header line alone.
TEST_F(CliPartitions, WholeTablesAndSinglePartitionsInBothModes) {
  struct Case {
    const char* target;
    const char* rows;  // after the header line
  };
  const Case cases[] = {
      {"KIT.SALES", "1\tone\n2\ttwo\n3\tthree\n4\tfour\n5\tfive\n"},
      {"KIT.SALES:P2", "3\tthree\n"},
      {"KIT.SALES:P3", ""},
      {"KIT.SALES:P4", "4\tfour\n5\tfive\n"},
      {"KIT.HASHED", "7\tseven\n8\teight\n9\tnine\n"},
      {"KIT.HASHED:H2", ""},
      {"KIT.COMPO", "10\tten\n11\televen\n12\ttwelve\n"},
      {"KIT.COMPO:Q1", "10\tten\n11\televen\n"},
      {"KIT.COMPO:S2", "11\televen\n"},
      {"KIT.COMPO:Q2.S3", "12\ttwelve\n"},
      {"KIT.PLAIN", "99\tplain\n"},
  };
  // The empty mode reads by segment headers. mode[0] is non-zero only for the full-scan mode.
  for (const char* mode : {"", " --full-scan"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.target) + (mode[0] ? " full scan" : " segment headers"));
      const CommandRun run = cli("rows " + files_ + mode + " " + c.target + " --all");
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(run.out, std::string("ID\tNAME\n") + c.rows);
    }
  }
}

// The completeness report on stderr lists each visible partition, and a deferred one as having no
// segment. The hidden P5 appears nowhere in it.
TEST_F(CliPartitions, ReportListsBlocksPerPartitionAndADeferredOneLosesNothing) {
  for (const char* mode : {"", " --full-scan"}) {
    SCOPED_TRACE(mode[0] ? "full scan" : "segment headers");
    const CommandRun run = cli("rows " + files_ + mode + " KIT.SALES --all");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("lost: none"), std::string::npos) << run.err;
    for (const char* line : {"partition P1 (data object", "partition P2 (data object",
                             "partition P3: no segment", "partition P4 (data object"}) {
      EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
    }
    EXPECT_EQ(run.err.find("partition P5"), std::string::npos) << run.err;
  }
}

// dump, unload and load take a partitioned table's rows from all its
// partitions, in partition order, and nothing of a hidden fragment.
TEST_F(CliPartitions, DumpUnloadAndLoadReadEveryPartition) {
  const fs::path out = dir_ / "exports";
  fs::create_directories(out);

  const CommandRun dump = cli("dump " + files_ + " KIT.COMPO --dir " + Quote(out.string()));
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  std::string error;
  const std::vector<std::uint8_t> bytes = dump_test::ReadWholeFile((out / "COMPO.dmp").string());
  // COMPO's rows come back in subpartition order, S1, S2 and then S3, so the names must read ten,
  // eleven, twelve.
  const std::optional<dump_test::ParsedDump> parsed = dump_test::ParseDump(bytes, error);
  ASSERT_TRUE(parsed) << error;
  ASSERT_EQ(parsed->rows.size(), 3u);
  const std::string names[] = {"ten", "eleven", "twelve"};
  for (std::size_t k = 0; k < 3; ++k) {
    // at(1) guards the row's width, and the check that NAME is not NULL comes before the
    // dereference on the next line.
    ASSERT_TRUE(parsed->rows[k].at(1));
    EXPECT_EQ(std::string(parsed->rows[k][1]->begin(), parsed->rows[k][1]->end()), names[k]);
  }

  // Unloading the whole schema KIT writes one file per table; only SALES is checked here. Its rows
  // must follow PART# and leave out the hidden fragment's row 6.
  const CommandRun unload = cli("unload " + files_ + " KIT --format tsv --dir " + Quote(out.string()));
  ASSERT_EQ(unload.exitCode, 0) << unload.err;
  std::ifstream tsv(out / "KIT_SALES.tsv");
  const std::string unloaded{std::istreambuf_iterator<char>(tsv), std::istreambuf_iterator<char>()};
  EXPECT_EQ(unloaded, "ID\tNAME\n1\tone\n2\ttwo\n3\tthree\n4\tfour\n5\tfive\n");

  const fs::path target = out / "kit.sqlite";
  const CommandRun load = cli("load " + files_ + " KIT.HASHED --db sqlite:" + Quote(target.string()));
  ASSERT_EQ(load.exitCode, 0) << load.err;
  // Rows from all three hash partitions, H1, then the empty H2, then H3 in the other tablespace,
  // land in the one target table.
  EXPECT_EQ(SqliteTableText(target, "HASHED"), "7\tseven\n8\teight\n9\tnine\n");
}

TEST_F(CliPartitions, UnknownPartitionFails) {
  // A partition name the table does not have fails with a message naming it.
  const CommandRun run = cli("rows " + files_ + " KIT.SALES:NONE --all");
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.err.find("no partition NONE"), std::string::npos) << run.err;
  EXPECT_NE(cli("rows " + files_ + " KIT.PLAIN:P1 --all").exitCode, 0);
  // P5 is recorded as a partition but is hidden, so naming it fails like a name that does not
  // exist.
  EXPECT_NE(cli("rows " + files_ + " KIT.SALES:P5 --all").exitCode, 0);  // hidden
}

}  // namespace
}  // namespace kestrel::cli_test
