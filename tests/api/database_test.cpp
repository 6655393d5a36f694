// The library's face on the sample database: open, find by name, read typed
// rows with their report; the same rows for any number of threads, the
// caller's logger in place of the event log, and errors as Status.
#include <kestrel/database.h>
#include <kestrel/value_text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "datafile/datafile_fixture.h"
#include "oragen/sample_database.h"

namespace kestrel {
namespace {

// Collects every line the library logs so a test can search them afterwards; the lock serialises
// the appends in case the read's threads log at the same time.
class KeptLines : public Logger {
 public:
  void log(std::string_view line) override {
    std::lock_guard lock(mutex_);
    lines.emplace_back(line);
  }
  std::vector<std::string> lines;

 private:
  std::mutex mutex_;
};

class DisplayRows : public RowSink {
 public:
  // Turns each row into its display texts with ValueText and keeps them; the return value tells
  // the read whether to go on, so with stopAfter 3 the third row gives 3 < 3, false, and no fourth
  // row is asked for.
  bool row(const std::vector<Value>& values) override {
    std::vector<std::string> texts;
    for (const Value& value : values) texts.push_back(ValueText(value));
    rows.push_back(texts);
    return rows.size() < stopAfter;
  }
  std::vector<std::vector<std::string>> rows;
  // SIZE_MAX never stops the read, so by default every row is kept.
  std::size_t stopAfter = SIZE_MAX;
};

class LibraryFaceTest : public ::testing::Test {
 protected:
  // Writes the sample database once for the whole suite; the path containing "system01" becomes
  // the system file and every other written file a user datafile.
  static void SetUpTestSuite() {
    dir_ = new datafile_test::TempDir;
    for (const std::string& path : oragen::WriteSampleDatabase(dir_->file("db")).paths) {
      if (path.find("system01") != std::string::npos) {
        options_.systemFile = path;
      } else {
        options_.userFiles.push_back(path);
      }
    }
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  // Opens on a copy of the shared options so each test's own logger is plugged in; EXPECT rather
  // than ASSERT because a fatal assertion cannot return a value, so callers check the pointer
  // themselves.
  std::unique_ptr<Database> open() {
    OpenOptions options = options_;
    options.logger = logger_;
    std::unique_ptr<Database> db;
    const Status status = Database::Open(options, &db);
    EXPECT_TRUE(status.ok()) << status.message();
    return db;
  }

  static inline datafile_test::TempDir* dir_ = nullptr;
  static inline OpenOptions options_;
  std::shared_ptr<KeptLines> logger_ = std::make_shared<KeptLines>();
};

TEST_F(LibraryFaceTest, FindsByNameAndReadsTypedRowsWithTheirReport) {
  auto db = open();
  ASSERT_TRUE(db);
  const std::vector<std::string> users = db->Users();
  EXPECT_NE(std::find(users.begin(), users.end(), "SCOTT"), users.end());
  std::vector<ObjectInfo> tables;
  ASSERT_TRUE(db->Objects("SCOTT", ObjectType::kTable, false, &tables).ok());
  EXPECT_NE(std::find_if(tables.begin(), tables.end(),
                         [](const ObjectInfo& t) { return t.name == "EMP"; }),
            tables.end());

  TableInfo emp;
  ASSERT_TRUE(db->FindTable("SCOTT.EMP", &emp).ok());
  ASSERT_EQ(emp.columns.size(), 8u);
  EXPECT_EQ(emp.columns[0].name, "EMPNO");
  EXPECT_EQ(emp.columns[0].oracleType, 2);
  EXPECT_EQ(emp.qualifiedName(), "SCOTT.EMP");

  std::vector<std::vector<std::string>> first;
  // Reads the same table with one job and with three; each pass must give the rows of the first
  // pass in the same order.
  for (int jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    DisplayRows sink;
    ReadSummary report;
    ReadOptions options;
    options.jobs = jobs;
    ASSERT_TRUE(db->ReadTable(emp, options, sink, &report).ok());
    ASSERT_EQ(sink.rows.size(), 14u);
    EXPECT_EQ(sink.rows[0], (std::vector<std::string>{"7369", "SMITH", "CLERK", "7902",
                                                      "1980-12-17 00:00:00", "800", "<NULL>",
                                                      "20"}));
    EXPECT_TRUE(report.finished);
    EXPECT_EQ(report.rows, 14);
    EXPECT_EQ(report.blocksLost, 0);
    // The report's JSON text carries the delivered row count as well as the typed fields.
    EXPECT_NE(report.json.find("\"rowsDelivered\":14"), std::string::npos) << report.json;
    if (first.empty()) first = sink.rows;
    EXPECT_EQ(sink.rows, first);
  }
  // The caller's logger took the event log's lines.
  bool reported = false;
  // Any line starting with the read report's prefix proves the report went to the caller's logger
  // rather than to the event log.
  for (const std::string& line : logger_->lines) reported |= line.starts_with("read report SCOTT.EMP");
  EXPECT_TRUE(reported);
}

TEST_F(LibraryFaceTest, ASinkStopsTheReadAndErrorsComeBackAsStatus) {
  auto db = open();
  ASSERT_TRUE(db);
  TableInfo emp;
  ASSERT_TRUE(db->FindTable("SCOTT.EMP", &emp).ok());
  DisplayRows sink;
  sink.stopAfter = 3;
  ReadSummary report;
  ASSERT_TRUE(db->ReadTable(emp, ReadOptions(), sink, &report).ok());
  EXPECT_EQ(sink.rows.size(), 3u);
  // A read stopped by its sink still returns ok but is reported as not finished.
  EXPECT_FALSE(report.finished);

  const struct {
    const char* name;
    StatusCode code;
  } cases[] = {
      {"EMP", StatusCode::kInvalidArgument},
      {"NOBODY.EMP", StatusCode::kNotFound},
      {"SCOTT.NOTHING", StatusCode::kNotFound},
      {"SCOTT.EMP:NO_PARTITION", StatusCode::kNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TableInfo table;
    const Status status = db->FindTable(c.name, &table);
    EXPECT_EQ(status.code(), c.code) << status.message();
  }

  // Opening without an existing system file fails with kOpenFailed and leaves the output pointer
  // empty.
  OpenOptions missing;
  missing.systemFile = dir_->file("no-such-system01.dbf");
  std::unique_ptr<Database> none;
  const Status refused = Database::Open(missing, &none);
  EXPECT_EQ(refused.code(), StatusCode::kOpenFailed);
  EXPECT_FALSE(none);
}

}  // namespace
}  // namespace kestrel
