// A partitioned table whose dictionary rows contradict each other: two
// partitions naming one data object, or one segment header. The blocks are
// listed once, for the partition whose header block confirms the claim; the
// other partition is told by name and its rows count as lost, in both ways of
// listing blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "dictionary/dictionary_queries.h"
#include "engine/dictionary_load.h"
#include "engine/open_database.h"
#include "engine/table_blocks.h"
#include "engine/table_rows.h"
#include "i18n/test_temp_dir.h"
#include "oragen/database_builder.h"
#include "oragen/values.h"

namespace kestrel {
namespace {

oragen::RowValues Row(int id) {
  return {oragen::EncodeNumber(std::to_string(id)),
          oragen::EncodeCharacters("row " + std::to_string(id), oragen::kAl32Utf8)};
}

oragen::PartitionDef Part(const std::string& name, std::vector<oragen::RowValues> rows) {
  oragen::PartitionDef p;
  p.name = name;
  p.rows = std::move(rows);
  return p;
}

class SegmentClaims : public ::testing::Test {
 protected:
  void SetUp() override {
    oragen::DatabaseDef db;
    db.users = {{"KIT", 90}};
    db.tablespaces = {{"PART_A", 4, true}};
    db.datafiles = {{"part_a01.dbf", 4, "PART_A"}};
    db.props = {{"NLS_CHARACTERSET", "AL32UTF8"}, {"NLS_NCHAR_CHARACTERSET", "AL16UTF16"}};
    oragen::ColumnDef id{"ID"};
    oragen::ColumnDef name{"NAME", oragen::typecode::kVarchar2, 20};
    name.charsetId = oragen::kAl32Utf8;
    name.charsetForm = 1;
    oragen::TableDef sales{"KIT", "SALES", "PART_A"};
    sales.columns = {id, name};
    sales.partitions = {Part("Q1", {Row(1), Row(2)}), Part("Q2", {Row(3)}),
                        Part("Q3", {Row(4), Row(5), Row(6)})};
    db.tables = {sales};
    paths_ = oragen::BuildDatabase(db).writeTo(dir_.dir());
  }

  // Opens the database in one mode and gives SALES as the dictionary has it.
  TableToRead open(bool fromSegmentHeaders) {
    OpenRequest request;
    request.systemPath = paths_.at(0);
    request.userPaths = {paths_.at(1)};
    request.fromSegmentHeaders = fromSegmentHeaders;
    EXPECT_TRUE(OpenDatabaseFiles(db_, request, log_, {}).ok());
    std::vector<ReadReport> reports;
    EXPECT_TRUE(LoadDictionaryTables(db_, {}, log_, {}, reports).ok());
    const Trdsysobjects* object = FindObjectByQualifiedName(db_.dictionary, "KIT.SALES", 2);
    EXPECT_NE(object, nullptr);
    return *FindTableToRead(db_.dictionary, object->objNo);
  }

  test_util::TempDir dir_;
  std::vector<std::string> paths_;
  LoadedDatabase db_;
  EventLog log_{dir_.file("log")};
};

TEST_F(SegmentClaims, TwoPartitionsNamingOneSegmentGiveItsRowsOnce) {
  struct Case {
    const char* name;
    void (*contradict)(TableToRead&);
    std::size_t passedOver;  // the partition whose claim is not read
  } cases[] = {
      // Q1's own segment header names Q1's data object, not Q3's: Q3's claim
      // is the confirmed one.
      {"Q1's row names Q3's data object",
       [](TableToRead& t) { t.segments[0].dataObjectNo = t.segments[2].dataObjectNo; },
       0},
      // Both claims are confirmed by the one header: the segment is read
      // once, for the first.
      {"Q1's row names Q3's whole segment",
       [](TableToRead& t) {
         t.segments[0].dataObjectNo = t.segments[2].dataObjectNo;
         t.segments[0].headerFile = t.segments[2].headerFile;
         t.segments[0].headerBlock = t.segments[2].headerBlock;
       },
       2},
  };
  for (const Case& c : cases) {
    for (const bool fromSegmentHeaders : {true, false}) {
      SCOPED_TRACE(std::string(c.name) +
                   (fromSegmentHeaders ? ", segment headers" : ", full scan"));
      TableToRead table = open(fromSegmentHeaders);
      ASSERT_EQ(table.segments.size(), 3u);
      c.contradict(table);
      ReadReport report;
      report.table = "KIT.SALES";
      std::vector<std::int64_t> blocks;
      BlockSelection selection;
      selection.fromSegmentHeaders = fromSegmentHeaders;
      ASSERT_TRUE(ListTableBlocks(db_.files, table, selection, log_, report, blocks).ok());
      EXPECT_EQ(std::set<std::int64_t>(blocks.begin(), blocks.end()).size(), blocks.size())
          << "a block listed twice";
      EXPECT_EQ(report.segmentsClaimedTwice, 1);
      ASSERT_EQ(report.segments.size(), 3u);
      for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(report.segments[k].claimedByAnother, k == c.passedOver) << report.summary();
      }
      KeptRowsSink sink;
      ASSERT_TRUE(
          ReadTableRows(db_.files, table, blocks, RowReadSettings{}, log_, report, sink).ok());
      EXPECT_EQ(sink.rows.size(), 4u) << "Q2's and Q3's rows, each once: " << report.summary();
      EXPECT_TRUE(report.lostAny());
      EXPECT_NE(report.summary().find("lost: 1 partitions another one claims"), std::string::npos)
          << report.summary();
    }
  }
}

// One partition read alone is checked against the table's other segments:
// Q1 naming Q3's data object gives none of Q3's rows; with salvage, Q1's own
// header and blocks say which data object its rows are, and as no other
// object names that one they are read under it.
TEST_F(SegmentClaims, OnePartitionAloneIsCheckedAgainstTheOthers) {
  for (const bool fromSegmentHeaders : {true, false}) {
    for (const bool salvage : {false, true}) {
      SCOPED_TRACE(std::string(fromSegmentHeaders ? "segment headers" : "full scan") +
                   (salvage ? ", salvage" : ""));
      const TableToRead whole = open(fromSegmentHeaders);
      std::optional<TableToRead> q1 = FindPartitionToRead(db_.dictionary, whole.objectNo, "Q1");
      ASSERT_TRUE(q1);
      ASSERT_EQ(q1->segments.size(), 1u);
      ASSERT_EQ(q1->otherSegments.size(), 2u);
      const std::int32_t own = q1->segments[0].dataObjectNo;
      q1->segments[0].dataObjectNo = q1->otherSegments[1].dataObjectNo;
      ReadReport report;
      report.table = q1->name;
      std::vector<std::int64_t> blocks;
      BlockSelection selection;
      selection.fromSegmentHeaders = fromSegmentHeaders;
      selection.salvage = salvage;
      selection.dictionary = &db_.dictionary;
      ASSERT_TRUE(ListTableBlocks(db_.files, *q1, selection, log_, report, blocks).ok());
      KeptRowsSink sink;
      RowReadSettings settings;
      settings.salvage = salvage;
      ASSERT_TRUE(ReadTableRows(db_.files, *q1, blocks, settings, log_, report, sink).ok());
      if (salvage) {
        EXPECT_EQ(sink.rows.size(), 2u) << report.summary();
        EXPECT_EQ(q1->segments[0].dataObjectNo, own);
        EXPECT_EQ(report.segmentsReadAsCarried, 1);
        EXPECT_FALSE(report.lostAny()) << report.summary();
      } else {
        EXPECT_TRUE(sink.rows.empty()) << "Q3's rows given as Q1's: " << report.summary();
        EXPECT_EQ(report.segmentsClaimedTwice, 1);
        EXPECT_TRUE(report.lostAny());
      }
    }
  }
}

// A segment whose header and blocks carry another data object than the
// dictionary names (one no other object names): "dictionary and blocks
// disagree", its rows lost; with salvage read under the object they carry.
TEST_F(SegmentClaims, DictionaryAndBlocksDisagree) {
  for (const bool fromSegmentHeaders : {true, false}) {
    for (const bool salvage : {false, true}) {
      SCOPED_TRACE(std::string(fromSegmentHeaders ? "segment headers" : "full scan") +
                   (salvage ? ", salvage" : ""));
      TableToRead table = open(fromSegmentHeaders);
      table.segments[1].dataObjectNo = 99999;
      ReadReport report;
      report.table = "KIT.SALES";
      std::vector<std::int64_t> blocks;
      BlockSelection selection;
      selection.fromSegmentHeaders = fromSegmentHeaders;
      selection.salvage = salvage;
      selection.dictionary = &db_.dictionary;
      ASSERT_TRUE(ListTableBlocks(db_.files, table, selection, log_, report, blocks).ok());
      KeptRowsSink sink;
      RowReadSettings settings;
      settings.salvage = salvage;
      ASSERT_TRUE(ReadTableRows(db_.files, table, blocks, settings, log_, report, sink).ok());
      EXPECT_EQ(sink.rows.size(), salvage ? 6u : 5u) << report.summary();
      EXPECT_EQ(report.segmentsOfAnotherObject, salvage ? 0 : 1);
      EXPECT_EQ(report.lostAny(), !salvage) << report.summary();
      EXPECT_NE(report.summary().find(salvage ? "read as" : "dictionary and blocks disagree"),
                std::string::npos)
          << report.summary();
    }
  }
  std::string logText;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.file("log"))) {
    std::ifstream logFile(entry.path());
    logText.append(std::istreambuf_iterator<char>(logFile), {});
  }
  EXPECT_NE(logText.find("KIT.SALES:Q2: dictionary and blocks disagree: the dictionary names "
                         "data object 99999"),
            std::string::npos)
      << logText;
}

}  // namespace
}  // namespace kestrel
