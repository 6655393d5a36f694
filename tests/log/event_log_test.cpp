// The event log: exact bytes of an entry, one file per month, and a log that
// cannot be written never troubles its caller.
#include "log/event_log.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_temp_dir.h"

namespace kestrel {
namespace {

using test_util::ReadBytes;
using test_util::TempDir;
using test_util::WriteBytes;

constexpr LocalDateTime kJan2015{2015, 1, 2, 3, 4, 5};
constexpr LocalDateTime kFeb2015{2015, 2, 28, 23, 59, 59};

TEST(EventLog, EntryIsStampLoneCrMarkerTextCrLf) {
  TempDir tmp;
  const EventLog log(tmp.file("logs"));  // created on the first entry
  EXPECT_TRUE(log.WriteLog("12data page7", kJan2015).ok());
  EXPECT_TRUE(log.WriteLog("", kJan2015).ok());

  EXPECT_EQ(ReadBytes(tmp.file("logs/Log201501.txt")),
            "2015-01-02 03:04:05\r\xE4\xBF\xA1\xE6\x81\xAF:12data page7\r\n"
            "2015-01-02 03:04:05\r\xE4\xBF\xA1\xE6\x81\xAF:\r\n");
}

TEST(EventLog, EachMonthHasItsOwnFile) {
  TempDir tmp;
  const EventLog log(tmp.dir());
  WriteBytes(tmp.file("Log201412.txt"), "earlier month\r\n");
  EXPECT_TRUE(log.WriteLog("a", kJan2015).ok());
  EXPECT_TRUE(log.WriteLog("b", kFeb2015).ok());
  EXPECT_TRUE(log.WriteLog("c", kJan2015).ok());

  EXPECT_EQ(LogFilePath(tmp.file("x"), kJan2015), tmp.file("x") + "/Log201501.txt");
  EXPECT_EQ(ReadBytes(tmp.file("Log201412.txt")), "earlier month\r\n");
  EXPECT_EQ(ReadBytes(tmp.file("Log201501.txt")),
            "2015-01-02 03:04:05\r信息:a\r\n2015-01-02 03:04:05\r信息:c\r\n");
  EXPECT_EQ(ReadBytes(tmp.file("Log201502.txt")), "2015-02-28 23:59:59\r信息:b\r\n");
}

TEST(EventLog, UnwritableFolderReportsFailureWithoutThrowing) {
  TempDir tmp;
  WriteBytes(tmp.file("plain"), "");
  const EventLog log(tmp.file("plain") + "/Client_Logtmp");  // below a file: never creatable
  Status written;
  EXPECT_NO_THROW(written = log.WriteLog("lost", kJan2015));
  EXPECT_EQ(written.code(), StatusCode::kWriteFailed);
  EXPECT_NE(written.message().find("Client_Logtmp"), std::string::npos) << written.message();
  EXPECT_NO_THROW(log.write("lost too"));
}

// A batch holds entries of the same second back; they are all in the file,
// in order, once the last batch (of any copy of the log) ends, and a removed
// file is noticed when the second changes.
TEST(EventLog, BatchedEntriesAreInTheFileWhenTheBatchEnds) {
  TempDir tmp;
  const EventLog log(tmp.dir());
  const std::string path = tmp.file("Log201501.txt");
  {
    const LogBatch outer(log);
    {
      const EventLog copy(log);  // a copy shares the file
      const LogBatch inner(copy);
      EXPECT_TRUE(copy.WriteLog("a", kJan2015).ok());
      EXPECT_TRUE(log.WriteLog("b", kJan2015).ok());
    }
    EXPECT_TRUE(log.WriteLog("c", kJan2015).ok());
  }
  EXPECT_EQ(ReadBytes(path),
            "2015-01-02 03:04:05\r信息:a\r\n2015-01-02 03:04:05\r信息:b\r\n"
            "2015-01-02 03:04:05\r信息:c\r\n");

  const LogBatch batch(log);
  EXPECT_TRUE(log.WriteLog("d", kJan2015).ok());
  std::filesystem::remove(path);
  LocalDateTime later = kJan2015;
  ++later.second;
  EXPECT_TRUE(log.WriteLog("e", later).ok());
  EXPECT_EQ(ReadBytes(path), "2015-01-02 03:04:06\r信息:e\r\n");
}

}  // namespace
}  // namespace kestrel
