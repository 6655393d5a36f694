// The dump job on its own over the sample's SCOTT.EMP, with a reader that
// does what a case needs: when the file is made and what is left of it when
// nothing was read, the user stopped the read or the file could not be made.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "dump_reader.h"
#include "export/table_dump_job.h"
#include "i18n/test_temp_dir.h"
#include "sample_export_fixture.h"

namespace kestrel {
namespace {

class ReaderOf : public DumpTableReader {
 public:
  explicit ReaderOf(std::function<void(TableDumpWriter&)> read) : read_(std::move(read)) {}
  void readInto(TableDumpWriter& writer) override { read_(writer); }

 private:
  std::function<void(TableDumpWriter&)> read_;
};

class DumpJobTest : public test_util::SampleExportTest {
 protected:
  void SetUp() override {
    load();
    select("SCOTT", "EMP");
    table_ = *FindTableToRead(ws_.dictionary, TextToInt(form_.Edit3));
  }

  // Reads EMP's listed blocks into the writer; stop: the user's cancel.
  ReaderOf readEmp(std::function<bool()> stop = {}) {
    return ReaderOf([this, stop](TableDumpWriter& writer) {
      RowReadSettings settings;
      settings.stop = stop;
      ReadReport report;
      writer.write({ws_, table_, "EMP", ws_.blockList, settings, ws_.charsetTable, ws_.log,
                    report});
    });
  }

  std::string path(const std::string& name) const { return out() + "/" + name; }

  TableToRead table_;
};

TEST_F(DumpJobTest, AWholeDumpParsesBack) {
  for (const bool createBeforeRead : {true, false}) {
    SCOPED_TRACE(createBeforeRead ? "made before the read" : "made once listed");
    ReaderOf reader = readEmp();
    const DumpOutcome outcome =
        DumpTable(path("EMP.dmp"), reader, {.createBeforeRead = createBeforeRead}, ws_.log);
    EXPECT_EQ(outcome.end, DumpEnd::kWhole);
    EXPECT_EQ(outcome.lostBlocks, 0);
    std::string error;
    const auto dump = dump_test::ParseDump(dump_test::ReadWholeFile(outcome.path), error);
    ASSERT_TRUE(dump) << error;
    EXPECT_EQ(dump->rows.size(), 14u);
    EXPECT_TRUE(dump->trailer);
  }
}

// Nothing read: the window's empty file is removed, and the command line
// never touches a file already at the path.
TEST_F(DumpJobTest, NothingReadLeavesNoFileAndKeepsAnOldOneOnlyWhenMadeOnceListed) {
  for (const bool createBeforeRead : {true, false}) {
    SCOPED_TRACE(createBeforeRead ? "made before the read" : "made once listed");
    test_util::WriteBytes(path("EMP.dmp"), "an older dump");
    ReaderOf nothing([](TableDumpWriter&) {});
    const DumpOutcome outcome =
        DumpTable(path("EMP.dmp"), nothing, {.createBeforeRead = createBeforeRead}, ws_.log);
    EXPECT_EQ(outcome.end, DumpEnd::kNotRead);
    EXPECT_EQ(std::filesystem::exists(path("EMP.dmp")), !createBeforeRead);
    if (!createBeforeRead) {
      EXPECT_EQ(test_util::ReadBytes(path("EMP.dmp")), "an older dump");
    }
  }
}

TEST_F(DumpJobTest, AStoppedReadRemovesItsFile) {
  ReaderOf reader = readEmp([] { return true; });
  const DumpOutcome outcome = DumpTable(path("EMP.dmp"), reader, {}, ws_.log);
  EXPECT_EQ(outcome.end, DumpEnd::kCancelled);
  EXPECT_FALSE(std::filesystem::exists(path("EMP.dmp")));
  EXPECT_EQ(DumpProblemMessage(outcome), "The export was cancelled; the unfinished dump file " +
                                             path("EMP.dmp") + " was removed");
}

TEST_F(DumpJobTest, AFileThatCannotBeMadeIsToldEachFacesWay) {
  ExportTexts texts;
  texts.fileOpenError = "file open error";
  for (const bool createBeforeRead : {true, false}) {
    SCOPED_TRACE(createBeforeRead ? "made before the read" : "made once listed");
    bool read = false;
    ReaderOf reader([&](TableDumpWriter& writer) {
      read = true;
      readEmp().readInto(writer);
    });
    const DumpTableOptions options{.createBeforeRead = createBeforeRead,
                                   .refusalNamesReason = !createBeforeRead};
    const DumpOutcome outcome = DumpTable(path("no-such-folder/EMP.dmp"), reader, options, ws_.log);
    EXPECT_EQ(outcome.end, DumpEnd::kFileRefused);
    EXPECT_EQ(read, !createBeforeRead);  // the window reads nothing into a refused file
    const std::string told = RefusedFileMessage(texts, outcome, options);
    EXPECT_EQ(told, createBeforeRead ? "file open error" : "file open error: " + outcome.error);
    EXPECT_NE(outcome.error.find(path("no-such-folder/EMP.dmp")), std::string::npos);
  }
}

}  // namespace
}  // namespace kestrel
