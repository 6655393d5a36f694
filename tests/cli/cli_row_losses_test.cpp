// Losses inside rows and contradictions in the dictionary, through every
// command that reads a table (rows, dump, unload, a load into SQLite) and in
// both ways of listing blocks. One builder database holds a table for each
// kind of damage:
//   PIECES  chains that break: past the segment, into another row's middle
//           piece, and a migrated head pointing at another row's body;
//   PACKED  a compressed row referring to a token the block does not have;
//   SALES_A partition Q1's TABPART$ row names Q3's data object;
//   SALES_B partition Q1's TABPART$ row names Q3's whole segment.
// Whatever the command: no row that is not the table's, none twice, every
// partial row marked (or, in a load, its lost values NULL), the same counts
// in every report, and exit status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_runner.h"
#include "cli/sqlite_rows.h"
#include "oragen/block_layout.h"
#include "oragen/compressed_blocks.h"
#include "oragen/database_builder.h"
#include "oragen/values.h"

namespace kestrel::cli_test {
namespace {

namespace fs = std::filesystem;
using oragen::RowAddress;
using oragen::RowLayout;

oragen::ValueBytes Number(int n) { return oragen::EncodeNumber(std::to_string(n)); }
oragen::ValueBytes Chars(const std::string& s) {
  return oragen::EncodeCharacters(s, oragen::kAl32Utf8);
}

oragen::ColumnDef Text(const char* name, std::int32_t type = oragen::typecode::kVarchar2,
                       std::int32_t length = 20) {
  oragen::ColumnDef column{name, type, length};
  column.charsetId = oragen::kAl32Utf8;
  column.charsetForm = 1;
  return column;
}

oragen::TableDef Pieces() {
  oragen::TableDef t{"KIT", "PIECES", "LOSSES"};
  t.columns = {oragen::ColumnDef{"ID"}, Text("NAME"), Text("TEXT", oragen::typecode::kLong, 0)};
  t.placedRows = 6;
  t.placedBlocks = [](std::uint32_t fileNo, std::uint32_t first) {
    const auto at = [&](std::uint32_t block, std::uint16_t slot) {
      return RowAddress{oragen::layout::Rdba(fileNo, first + block), slot};
    };
    std::vector<RowLayout> chained =
        oragen::SplitRow({Number(3), Chars("chained"), Chars(std::string(2500, 'x'))}, 1200);
    oragen::LinkPieces(chained, {at(0, 2), at(1, 0), at(2, 1)});
    return std::vector<std::vector<RowLayout>>{
        {oragen::WholeRow({Number(1), Chars("whole")}), oragen::MigratedHead(at(2, 0)), chained[0],
         oragen::ChainedPiece(true, false, at(40, 0), {Number(4), Chars("past the segment")}),
         oragen::ChainedPiece(true, false, at(1, 0), {Number(5), Chars("into a middle")}),
         // Row 2's body names slot 1 as its head, not this one.
         oragen::MigratedHead(at(2, 0))},
        {chained[1]},
        {oragen::MovedPiece(at(0, 1), {Number(2), Chars("migrated")}), chained[2]},
    };
  };
  return t;
}

oragen::TableDef Packed() {
  oragen::TableDef t{"KIT", "PACKED", "LOSSES"};
  t.columns = {oragen::ColumnDef{"ID"}, Text("REGION")};
  oragen::CompressedBlockLayout block;
  block.tokens = {{2, {oragen::Literal(Chars("north"))}}};
  block.rows = {{oragen::rowflag::kWholeRow, {oragen::Literal(Number(31)), oragen::Token(0)}},
                {oragen::rowflag::kWholeRow, {oragen::Literal(Number(32)), oragen::Token(0)}},
                // There is no token 7.
                {oragen::rowflag::kWholeRow, {oragen::Literal(Number(33)), oragen::Token(7)}}};
  t.compressedBlocks = {block};
  t.placedRows = 3;
  return t;
}

// A LONG of 70 000 bytes chained over 37 blocks: whole in a read, but too
// long for a dump record's 2-byte length.
oragen::TableDef Longs() {
  oragen::TableDef t{"KIT", "LONGS", "LOSSES"};
  t.columns = {oragen::ColumnDef{"ID"}, Text("TEXT", oragen::typecode::kLong, 0)};
  t.placedRows = 1;
  t.placedBlocks = [](std::uint32_t fileNo, std::uint32_t first) {
    std::vector<RowLayout> pieces =
        oragen::SplitRow({Number(41), Chars(std::string(70000, 'y'))}, 1900);
    std::vector<RowAddress> places;
    std::vector<std::vector<RowLayout>> blocks;
    for (std::uint32_t k = 0; k < pieces.size(); ++k) {
      places.push_back({oragen::layout::Rdba(fileNo, first + k), 0});
    }
    oragen::LinkPieces(pieces, places);
    for (RowLayout& piece : pieces) blocks.push_back({std::move(piece)});
    return blocks;
  };
  return t;
}

oragen::PartitionDef Part(const std::string& name, std::vector<int> ids) {
  oragen::PartitionDef p;
  p.name = name;
  for (const int id : ids) p.rows.push_back({Number(id), Chars("row " + std::to_string(id))});
  return p;
}

oragen::TableDef Sales(const char* name, int base, bool wholeSegment) {
  oragen::TableDef t{"KIT", name, "LOSSES"};
  t.columns = {oragen::ColumnDef{"ID"}, Text("NAME")};
  t.partitions = {Part("Q1", {base + 1, base + 2}), Part("Q2", {base + 3}),
                  Part("Q3", {base + 4, base + 5, base + 6})};
  t.partitions[0].dictionaryNames = "Q3";
  t.partitions[0].namesWholeSegment = wholeSegment;
  return t;
}

// What each table may give: the IDs of its rows (none foreign, none twice),
// how many rows it delivers and what its reports count as lost.
struct Expected {
  const char* table;
  std::set<std::string> ids;  // IDs that can be read (a lost ID is not listed)
  int rows;
  const char* summaryLost;  // after "lost: " in the one-line report
  const char* unloadLost;   // after "blocks lost" in the unload's figures
  const char* jsonCounts;   // in the table's --report JSON
};

const Expected kTables[] = {
    {"PIECES", {"1", "2", "3", "4", "5"}, 6,
     "3 partial rows, 5 values of them", "0 blocks lost, 3 partial rows (5 values lost)",
     "\"partialRows\":3,\"lostValues\":5"},
    {"PACKED", {"31", "32"}, 2, "1 rows that cannot be rebuilt",
     "0 blocks lost, 1 rows that cannot be rebuilt", "\"unexpandableRows\":1"},
    {"SALES_A", {"13", "14", "15", "16"}, 4, "1 partitions another one claims",
     "0 blocks lost, 1 partitions another one claims", "\"segmentsClaimedTwice\":1"},
    {"SALES_B", {"23", "24", "25", "26"}, 4, "1 partitions another one claims",
     "0 blocks lost, 1 partitions another one claims", "\"segmentsClaimedTwice\":1"},
};

class CliRowLosses : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "kestrel-losses-cli-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    oragen::DatabaseDef db;
    db.blockSize = 2048;
    db.users = {{"KIT", 90}};
    db.tablespaces = {{"LOSSES", 4, false}};
    db.datafiles = {{"losses01.dbf", 4, "LOSSES"}};
    db.props = {{"NLS_CHARACTERSET", "AL32UTF8"}, {"NLS_NCHAR_CHARACTERSET", "AL16UTF16"}};
    db.tables = {Pieces(), Packed(), Sales("SALES_A", 10, false), Sales("SALES_B", 20, true),
                 Longs()};
    const std::vector<std::string> paths = oragen::BuildDatabase(db).writeTo(dir_.string());
    files_ = "--system " + Quote(paths.at(0)) + " --user " + Quote(paths.at(1));
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // kestrel-cli COMMAND with the datafiles, then options (mode first).
  static CommandRun cli(const std::string& command, const std::string& options) {
    return RunCommand(std::string(KESTREL_CLI_PATH) + " " + command + " " + files_ + " " + options,
                      dir_ / "stderr.txt");
  }

  static fs::path dir_;
  static std::string files_;
};

fs::path CliRowLosses::dir_;
std::string CliRowLosses::files_;

std::vector<std::vector<std::string>> Split(const std::string& text, char field) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream fields(line);
    while (std::getline(fields, cell, field)) cells.push_back(cell);
    if (!line.empty() && line.back() == field) cells.emplace_back();
    lines.push_back(cells);
  }
  return lines;
}

// The rows' first cells (the IDs), checked to be the table's and each once;
// a lost or empty ID is passed over. Returns how many rows there were.
int CheckIds(const Expected& table, const std::vector<std::vector<std::string>>& rows) {
  std::multiset<std::string> seen;
  for (const auto& row : rows) {
    if (row.empty() || row[0].empty() || row[0].rfind("<lost:", 0) == 0) continue;
    EXPECT_TRUE(table.ids.count(row[0])) << "a row not the table's: ID " << row[0];
    seen.insert(row[0]);
  }
  for (const std::string& id : seen) EXPECT_EQ(seen.count(id), 1u) << "ID " << id << " twice";
  return static_cast<int>(rows.size());
}

// The JSON object of one table in an unload's --report array.
std::string TableJson(const std::string& json, const std::string& table) {
  const std::size_t start = json.find("{\"table\":\"KIT." + table + "\"");
  if (start == std::string::npos) return "";
  return json.substr(start, json.find('}', start) - start);
}

TEST_F(CliRowLosses, RowsMarksEveryLossAndGivesNoForeignOrRepeatedRow) {
  for (const char* mode : {"", "--full-scan "}) {
    for (const Expected& table : kTables) {
      SCOPED_TRACE(std::string(table.table) + (mode[0] ? ", full scan" : ", segment headers"));
      const CommandRun run = cli("rows", std::string(mode) + "KIT." + table.table + " --all");
      EXPECT_EQ(run.exitCode, 1) << run.err;
      auto rows = Split(run.out, '\t');
      ASSERT_FALSE(rows.empty());
      rows.erase(rows.begin());
      EXPECT_EQ(CheckIds(table, rows), table.rows) << run.out;
      EXPECT_NE(run.err.find(std::string("lost: ") + table.summaryLost), std::string::npos)
          << run.err;
      // A partial row shows where its chain broke in every lost cell.
      for (const auto& row : rows) {
        const bool whole = row.size() == 3 && (row[0] == "1" || row[0] == "2" || row[0] == "3");
        if (std::string(table.table) == "PIECES" && !whole) {
          EXPECT_NE(run.out.find("<lost: row chain broken after the head at file"),
                    std::string::npos);
        }
      }
    }
  }
}

TEST_F(CliRowLosses, DumpCountsTheSameLossesAndExitsOne) {
  for (const char* mode : {"", "--full-scan "}) {
    for (const Expected& table : kTables) {
      SCOPED_TRACE(std::string(table.table) + (mode[0] ? ", full scan" : ", segment headers"));
      const fs::path out = dir_ / (std::string("dump-") + table.table + (mode[0] ? "-scan" : ""));
      fs::create_directories(out);
      const CommandRun run = cli("dump", std::string(mode) + "KIT." + table.table + " --dir " +
                                 Quote(out.string()) + " --report " +
                                 Quote((out / "r.json").string()));
      EXPECT_EQ(run.exitCode, 1) << run.err;
      EXPECT_NE(run.err.find(std::string("lost: ") + table.summaryLost), std::string::npos)
          << run.err;
      EXPECT_NE(ReadText(out / "r.json").find(table.jsonCounts), std::string::npos);
      EXPECT_NE(run.err.find(std::to_string(table.rows) + " rows"), std::string::npos) << run.err;
    }
  }
}

// A value a dump record cannot hold is written as NULL and counted as lost;
// the row is whole everywhere else.
TEST_F(CliRowLosses, ADumpValueTooLongForItsRecordIsLost) {
  const fs::path out = dir_ / "dump-longs";
  fs::create_directories(out);
  const CommandRun dump = cli("dump", "KIT.LONGS --dir " + Quote(out.string()));
  EXPECT_EQ(dump.exitCode, 1) << dump.err;
  EXPECT_NE(dump.err.find("lost: 1 partial rows, 1 values of them"), std::string::npos)
      << dump.err;
  const CommandRun rows = cli("rows", "KIT.LONGS --all");
  EXPECT_EQ(rows.exitCode, 0) << rows.err;
  EXPECT_EQ(rows.out, "ID\tTEXT\n41\t" + std::string(70000, 'y') + "\n");
}

// The stderr line, unload-report.txt and the JSON count the same; each
// partial row is listed by its head's address; the CSV has the table's rows
// once each, a lost value an empty field.
TEST_F(CliRowLosses, UnloadReportsAgreeAndListPartialRows) {
  for (const char* mode : {"", "--full-scan "}) {
    SCOPED_TRACE(mode[0] ? "full scan" : "segment headers");
    const fs::path out = dir_ / (mode[0] ? "unload-scan" : "unload-headers");
    const CommandRun run = cli("unload", std::string(mode) + "KIT --dir " + Quote(out.string()) +
                               " --report " + Quote((out / "r.json").string()));
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const std::string report = ReadText(out / "unload-report.txt");
    const std::string json = ReadText(out / "r.json");
    for (const Expected& table : kTables) {
      SCOPED_TRACE(table.table);
      const std::string name = std::string("KIT.") + table.table;
      EXPECT_NE(run.err.find(name + ": " + std::to_string(table.rows) + " rows"),
                std::string::npos)
          << run.err;
      std::string figures = table.unloadLost;
      EXPECT_NE(run.err.find(figures), std::string::npos) << run.err;
      for (std::size_t comma; (comma = figures.find(", ")) != std::string::npos;) {
        figures.replace(comma, 2, "\t");
      }
      EXPECT_NE(report.find(name + "\t" + std::to_string(table.rows) + " rows"), std::string::npos)
          << report;
      EXPECT_NE(report.find(figures), std::string::npos) << report;
      EXPECT_NE(TableJson(json, table.table).find(table.jsonCounts), std::string::npos) << json;
      auto rows = Split(ReadText(out / ("KIT_" + std::string(table.table) + ".csv")), ',');
      ASSERT_FALSE(rows.empty());
      rows.erase(rows.begin());  // the column names
      EXPECT_EQ(CheckIds(table, rows), table.rows);
    }
    for (const char* head : {"file 4 block 9 slot 3", "file 4 block 9 slot 4",
                             "file 4 block 9 slot 5"}) {
      EXPECT_NE(report.find(std::string("\tpartial row at ") + head), std::string::npos) << report;
      EXPECT_NE(TableJson(json, "PIECES").find(std::string("\"") + head + "\""), std::string::npos)
          << json;
    }
  }
}

TEST_F(CliRowLosses, LoadIntoSqliteWritesNullForLostValuesAndExitsOne) {
  for (const char* mode : {"", "--full-scan "}) {
    for (const Expected& table : kTables) {
      SCOPED_TRACE(std::string(table.table) + (mode[0] ? ", full scan" : ", segment headers"));
      const fs::path db =
          dir_ / (std::string("load-") + table.table + (mode[0] ? "-scan" : "") + ".db");
      const CommandRun run = cli("load", std::string(mode) + "KIT." + table.table + " --db " +
                                 Quote("sqlite:" + db.string()));
      EXPECT_EQ(run.exitCode, 1) << run.err;
      const auto rows = Split(SqliteQueryText(db, std::string("SELECT * FROM ") + table.table),
                              '\t');
      EXPECT_EQ(CheckIds(table, rows), table.rows);
      for (const auto& row : rows) {
        for (const std::string& cell : row) {
          EXPECT_EQ(cell.find("<lost"), std::string::npos) << "a lost value loaded as text";
        }
      }
    }
  }
}

// --salvage reads SALES_A's Q1 under the data object its own header and
// blocks carry (no other object names it): every row, nothing lost.
TEST_F(CliRowLosses, SalvageReadsAPartitionUnderTheObjectItsBlocksCarry) {
  for (const char* mode : {"", "--full-scan "}) {
    SCOPED_TRACE(mode[0] ? "full scan" : "segment headers");
    const CommandRun run = cli("rows", std::string(mode) + "--salvage KIT.SALES_A:Q1 --all");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "ID\tNAME\n11\trow 11\n12\trow 12\n");
    const CommandRun alone = cli("rows", std::string(mode) + "KIT.SALES_A:Q1 --all");
    EXPECT_EQ(alone.exitCode, 1) << alone.err;
    EXPECT_EQ(alone.out, "ID\tNAME\n") << "Q3's rows given as Q1's";
  }
}

}  // namespace
}  // namespace kestrel::cli_test
