// "6 export data" into dump files over the builder's sample database: every
// dump is parsed back and its records compared with what the walker delivers
// for the same blocks; the character-set IDs, LOB tables, the empty table,
// the answers No and cancel, hostile names, an unreadable block, a file that
// cannot be created or written, and links, pipes and folders where a dump goes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <functional>

#include <filesystem>
#include <string>
#include <vector>

#include "dump_reader.h"
#include "shell/data_export.h"
#include "export/dump_file.h"
#include "i18n/message_table.h"
#include "i18n/test_temp_dir.h"
#include "oragen/file_surgery.h"
#include "rows/row_walker.h"
#include "sample_export_fixture.h"

namespace kestrel {
namespace {

using datafile_test::TempDir;
using dump_test::ParsedDump;

class RecordSink : public RowSink {
 public:
  std::vector<std::vector<std::uint8_t>> records;
  void addGridRow(const DecodedRow&) override {}
  void storeDictionaryRow(std::int32_t, const DecodedRow&) override {}
  void appendDumpRecord(Bytes record) override {
    records.emplace_back(record.begin(), record.end());
  }
};

// One sample database for the suite, read only; each test loads it afresh.
class DumpExportTest : public test_util::SampleExportTest {
 protected:
  // Runs the export with Yes and the output folder; returns the parsed dump.
  ParsedDump exportDump(const std::string& fileName) {
    ui_.messages.clear();
    ui_.yesNoAnswers = {true};
    ui_.folderAnswers = {out()};
    Button3Enter(ws_);
    ExportTableData(ws_, form_, ui_);
    EXPECT_EQ(ws_.dumpFileName, out() + "/" + fileName);
    EXPECT_FALSE(ws_.dumpMode);
    EXPECT_FALSE(ws_.dumpStream);
    std::string error;
    const auto parsed = dump_test::ParseDump(dump_test::ReadWholeFile(ws_.dumpFileName), error);
    EXPECT_TRUE(parsed) << error;
    return parsed.value_or(ParsedDump{});
  }

  // The records the walker delivers for the table's blocks, in dump mode.
  std::vector<std::vector<std::uint8_t>> walkRecords() {
    RecordSink sink;
    WalkContext context;
    context.files = &ws_.files;
    context.columns = ws_.table.columns;
    context.decode = DecodeContext{ws_.files.order(), '.', &ws_.charsets};
    context.dumpRecords = true;
    context.sink = &sink;
    for (const std::int64_t block : ws_.blockList) {
      ReadTableBlockRows(context, TextToInt(form_.Edit3), TextToInt(form_.Edit4), block,
                         TextToInt(form_.Edit16));
    }
    return sink.records;
  }

  // The dump agrees with the walker, the grid and the column list.
  void expectConsistent(const ParsedDump& dump) {
    EXPECT_EQ(dump.records, walkRecords());
    EXPECT_EQ(dump.columns.size(), ws_.table.columns.size());
    for (const auto& row : dump.rows) {
      ASSERT_EQ(row.size(), ws_.table.columns.size());
      EXPECT_EQ(dump_test::EncodeRecord(row), dump.records[&row - dump.rows.data()]);
    }
  }
};

TEST_F(DumpExportTest, EmpIsWrittenWholeWithTheDatabaseCharacterSets) {
  load();
  select("SCOTT", "EMP");
  const ParsedDump dump = exportDump("EMP.dmp");
  EXPECT_EQ(ui_.questions, std::vector<std::string>{"Prompt|" + ws_.text(Msg::kDumpOrDatabase)});
  EXPECT_EQ(ui_.dialogTitles.back(), "SAVE DIR");
  EXPECT_EQ(ui_.messages,
            std::vector<std::string>{"Prompt|" + ws_.text(Msg::kImportSuccess) + "EMP"});
  EXPECT_EQ(ws_.exportDir, out());
  // AL32UTF8 (873) and AL16UTF16 (2000), at every ID place.
  for (std::size_t at : {1, 46, 48, 2108}) {
    EXPECT_EQ(dump.header[at] << 8 | dump.header[at + 1], 873) << at;
  }
  for (std::size_t at : {50, 2110})
    EXPECT_EQ(dump.header[at] << 8 | dump.header[at + 1], 2000) << at;
  EXPECT_EQ(dump.tableName, "EMP");
  EXPECT_EQ(dump.createTable, ws_.tableScript);
  EXPECT_EQ(dump.createTable.rfind(
                "CREATE TABLE \"EMP\" (\"EMPNO\" NUMBER(4,0), \"ENAME\" VARCHAR2(10) ,", 0),
            0u);
  EXPECT_EQ(dump.insert,
            "INSERT INTO \"EMP\" (\"EMPNO\", \"ENAME\", \"JOB\", \"MGR\", \"HIREDATE\", \"SAL\", "
            "\"COMM\", \"DEPTNO\") VALUES (:1, :2, :3, :4, :5, :6, :7, :8)");
  EXPECT_FALSE(dump.hasLobList);
  ASSERT_EQ(dump.rows.size(), 14u);
  // 7369 SMITH CLERK 7902 ... COMM NULL: NUMBER 7369 is C2 4A 46.
  EXPECT_EQ(dump.rows[0][0], (std::vector<std::uint8_t>{0xC2, 0x4A, 0x46}));
  EXPECT_EQ(dump.rows[0][1], (std::vector<std::uint8_t>{'S', 'M', 'I', 'T', 'H'}));
  EXPECT_EQ(dump.rows[0][6], std::nullopt);
  EXPECT_TRUE(dump.trailer);
  expectConsistent(dump);
  // The grid is left with its header row only.
  EXPECT_EQ(form_.StringGrid1.RowCount(), 2);
}

TEST_F(DumpExportTest, AllTypesHasDescriptorsLobListAndNullLobs) {
  load();
  select("HR", "ALL_TYPES");
  const ParsedDump dump = exportDump("ALL_TYPES.dmp");
  ASSERT_EQ(dump.columns.size(), 19u);
  const auto& nvarchar = dump.columns[4];  // C_NVARCHAR2
  EXPECT_EQ(nvarchar.type, 1);
  EXPECT_EQ(nvarchar.charsetId, 2000);
  EXPECT_EQ(nvarchar.charsetForm, 2);
  EXPECT_EQ(nvarchar.length, ws_.table.columns[4].length);
  EXPECT_EQ(dump.columns[16].type, 112);  // L_CLOB
  EXPECT_EQ(dump.columns[16].length, 20);
  EXPECT_TRUE(dump.columns[16].charsetId);
  EXPECT_EQ(dump.columns[17].type, 113);  // L_BLOB: no character set
  EXPECT_EQ(dump.columns[17].length, 20);
  EXPECT_FALSE(dump.columns[17].charsetId);
  EXPECT_EQ(dump.columns[18].type, 8);  // LONG
  EXPECT_EQ(dump.lobNames, (std::vector<std::string>{"L_CLOB", "L_BLOB"}));
  ASSERT_EQ(dump.rows.size(), 4u);
  for (const auto& row : dump.rows) {
    EXPECT_EQ(row[16], std::nullopt);  // LOBs are always NULL in a dump
    EXPECT_EQ(row[17], std::nullopt);
  }
  EXPECT_EQ(dump.rows[0][18], (std::vector<std::uint8_t>{'l', 'o', 'n', 'g', ' ', 'v', 'a', 'l',
                                                         'u', 'e', ' ', 'b', 'y', 't', 'e', 's'}));
  EXPECT_EQ(dump.rows[3][1], std::nullopt);  // trailing NULLs are written
  expectConsistent(dump);
}

TEST_F(DumpExportTest, EmptyTableHasHeaderSectionAndTrailerOnly) {
  load();
  select("SCOTT", "BONUS");
  const ParsedDump dump = exportDump("BONUS.dmp");
  EXPECT_TRUE(dump.rows.empty());
  EXPECT_TRUE(dump.trailer);
  EXPECT_EQ(dump.columns.size(), 4u);
  EXPECT_EQ(ui_.messages.back(), "Prompt|" + ws_.text(Msg::kImportSuccess) + "BONUS");
}

TEST_F(DumpExportTest, NoCancelAndUncreatableFileWriteNothing) {
  load();
  select("SCOTT", "EMP");
  Button3Enter(ws_);
  ExportTableData(ws_, form_, ui_);  // No: the database, whose dialog is cancelled
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_FALSE(ws_.dbConnectOk);

  ui_.messages.clear();
  ui_.yesNoAnswers = {true};  // Yes, then the folder browser is cancelled
  ExportTableData(ws_, form_, ui_);
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_TRUE(std::filesystem::is_empty(out()));

  ui_.yesNoAnswers = {true};
  ui_.folderAnswers = {dir_.file("no-such-folder")};
  ExportTableData(ws_, form_, ui_);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{ws_.text(Msg::kFileOpenError)});
  EXPECT_FALSE(ws_.dumpMode);

  ui_.messages.clear();
  form_.Edit12 = "x1";
  ExportTableData(ws_, form_, ui_);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"'x1' is not a valid integer value"});
}

TEST_F(DumpExportTest, HostileNamesStayInTheFolderAndInTheirQuotes) {
  load();
  // A table name with a path and a quote in it, and a column name with a quote and a NUL.
  std::int32_t empObj = 0;
  for (Trdsysobjects& object : ws_.dictionary.sysObjects) {
    if (object.name == "EMP") {
      object.name = "../E\"MP";
      empObj = object.objNo;
    }
  }
  for (Trdsyscolumns& column : ws_.dictionary.sysColumns) {
    if (column.objNo == empObj && column.name == "ENAME") column.name = std::string("EN\"A\0ME", 7);
  }
  select("SCOTT", "../E\"MP");
  const ParsedDump dump = exportDump(".._E\"MP.dmp");
  EXPECT_TRUE(std::filesystem::exists(out() + "/.._E\"MP.dmp"));
  EXPECT_EQ(dump.tableName, "../E_MP");
  EXPECT_EQ(dump.insert.rfind("INSERT INTO \"../E_MP\" (\"EMPNO\", \"EN_A_ME\", \"JOB\"", 0), 0u);
  EXPECT_EQ(dump.createTable.find('\0'), std::string::npos);
  // Every statement names all eight columns.
  const auto quotes = [](const std::string& s) { return std::count(s.begin(), s.end(), '"'); };
  EXPECT_EQ(quotes(dump.insert), 2 + 2 * 8);
  EXPECT_EQ(quotes(dump.createTable), 2 + 2 * 8);
  expectConsistent(dump);
  EXPECT_EQ(DumpFileNameFor(".."), "__.dmp");
  EXPECT_EQ(DumpFileNameFor(std::string("a/\0b", 4)), "a__b.dmp");
}

TEST_F(DumpExportTest, UnknownColumnTypeKeepsEveryCountInStep) {
  load();
  std::int32_t empObj = 0;
  for (const Trdsysobjects& object : ws_.dictionary.sysObjects) {
    if (object.name == "EMP") empObj = object.objNo;
  }
  for (Trdsyscolumns& column : ws_.dictionary.sysColumns) {
    if (column.objNo == empObj && column.name == "JOB") column.typeNo = 58;  // no type text
  }
  select("SCOTT", "EMP");
  const ParsedDump dump = exportDump("EMP.dmp");
  const auto quotes = [](const std::string& s) { return std::count(s.begin(), s.end(), '"'); };
  EXPECT_EQ(quotes(dump.createTable), 2 + 2 * 8);
  EXPECT_EQ(quotes(dump.insert), 2 + 2 * 8);
  EXPECT_EQ(dump.columns.size(), 8u);
  EXPECT_EQ(dump.columns[2].type, 58);
  for (const auto& row : dump.rows) EXPECT_EQ(row[2], std::nullopt);  // type 58 is always NULL
  expectConsistent(dump);
}

// A file cut short costs the rows of the blocks it lost, and the export says
// how many: the dump holds every row that could be read, closed by its trailer.
TEST_F(DumpExportTest, FileCutShortGivesAWholeDumpOfWhatIsLeftAndSaysWhatIsLost) {
  // A copy whose users02.dbf ends in the middle of HR.BIG_ROWS, its last block cut short.
  const std::string copy = dir_.file("copy");
  std::filesystem::create_directories(copy);
  std::vector<std::string> paths;
  for (const std::string& path : paths_) {
    paths.push_back(copy + "/" + std::filesystem::path(path).filename().string());
    std::filesystem::copy_file(path, paths.back());
  }
  load(paths);
  select("HR", "BIG_ROWS");
  const std::vector<std::int64_t> blocks = ws_.blockList;
  ASSERT_GT(blocks.size(), 4u);
  std::int64_t base = 0;
  for (std::size_t f = 0; f + 1 < ws_.files.dataFiles.size(); ++f)
    base += ws_.files.dataFiles[f].blockCount;
  const std::int64_t cut = blocks[blocks.size() / 2] - base;
  ASSERT_GT(cut, 0);
  const auto blockSize = static_cast<std::uint64_t>(ws_.files.blockSize);
  oragen::TruncateFile(paths.back(),
                       static_cast<std::uint64_t>(cut) * blockSize + blockSize * 3 / 4);

  ws_.files = DatafileSet{};
  ui_.messages.clear();
  load(paths);
  select("HR", "BIG_ROWS");
  ui_.messages.clear();
  ui_.yesNoAnswers = {true};
  ui_.folderAnswers = {out()};
  Button3Enter(ws_);
  ExportTableData(ws_, form_, ui_);
  const ReadReport& report = ws_.readReport;
  EXPECT_EQ(report.unreadable, 1);
  EXPECT_GT(report.missing, 0);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0], "Prompt|import to table success BIG_ROWS (" +
                                 std::to_string(report.lostBlocks()) +
                                 " blocks could not be read)");
  std::string error;
  const auto dump = dump_test::ParseDump(dump_test::ReadWholeFile(out() + "/BIG_ROWS.dmp"), error);
  ASSERT_TRUE(dump) << error;
  EXPECT_TRUE(dump->trailer);
  EXPECT_GT(dump->rows.size(), 0u);
  EXPECT_LT(dump->rows.size(), 12000u);
  EXPECT_EQ(static_cast<std::int64_t>(dump->rows.size()), report.rowsDelivered);
}

// Files stop growing at limit bytes while the object lives: a write past it
// fails with EFBIG (SIGXFSZ is ignored meanwhile), as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = old_;
    lowered.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST_F(DumpExportTest, WriteErrorEndsTheExportWithTheFileNamed) {
  load();
  select("SCOTT", "EMP");
  ui_.yesNoAnswers = {true};
  ui_.folderAnswers = {out()};
  {
    const FileSizeLimit limit(1000);  // less than the header
    ExportTableData(ws_, form_, ui_);
  }
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_NE(ui_.messages[0].find("write error on " + out() + "/EMP.dmp"), std::string::npos);
  EXPECT_EQ(ui_.messages[0].find(ws_.text(Msg::kImportSuccess)), std::string::npos);
  EXPECT_FALSE(ws_.dumpMode);
}

// A link planted where the dump goes does not send it elsewhere: the export
// says it cannot create the file and the link's target is left as it was.
TEST_F(DumpExportTest, PlantedLinkIsRefusedAndItsTargetUntouched) {
  const std::string target = dir_.file("precious");
  test_util::WriteBytes(target, "keep me");
  std::filesystem::create_symlink(target, out() + "/EMP.dmp");
  load();
  select("SCOTT", "EMP");
  ui_.yesNoAnswers = {true};
  ui_.folderAnswers = {out()};
  ExportTableData(ws_, form_, ui_);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{ws_.text(Msg::kFileOpenError)});
  EXPECT_EQ(test_util::ReadBytes(target), "keep me");
  EXPECT_TRUE(std::filesystem::is_symlink(out() + "/EMP.dmp"));
}

TEST(DumpFile, CreatesOnlyRegularFilesOfTheirOwn) {
  TempDir dir;
  const std::string target = dir.file("target");
  test_util::WriteBytes(target, "keep me");
  struct Case {
    const char* name;
    std::function<void(const std::string&)> plant;  // puts something at the dump's path
  };
  const Case refused[] = {
      {"link to a file", [&](const std::string& p) { std::filesystem::create_symlink(target, p); }},
      {"dangling link",
       [&](const std::string& p) { std::filesystem::create_symlink(dir.file("new"), p); }},
      {"pipe with no reader", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
      {"second name of a file",
       [&](const std::string& p) { std::filesystem::create_hard_link(target, p); }},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(std::string(c.name) + ".dmp");
    c.plant(path);
    auto created = DumpFile::Create(path);  // a pipe must not block here
    ASSERT_FALSE(created.ok());
    EXPECT_NE(created.status().message().find(path), std::string::npos);
    EXPECT_EQ(test_util::ReadBytes(target), "keep me");
    EXPECT_FALSE(std::filesystem::exists(dir.file("new")));
  }

  // A plain file is emptied and written; a missing one is made.
  for (const std::string name : {"old.dmp", "fresh.dmp"}) {
    SCOPED_TRACE(name);
    if (name == "old.dmp") test_util::WriteBytes(dir.file(name), "older and longer content");
    auto created = DumpFile::Create(dir.file(name));
    ASSERT_TRUE(created.ok()) << created.status().message();
    const std::vector<std::uint8_t> bytes = {'d', 'u', 'm', 'p'};
    EXPECT_TRUE(created.value()->write(bytes));
    EXPECT_TRUE(created.value()->close());
    EXPECT_EQ(test_util::ReadBytes(dir.file(name)), "dump");
  }
}

TEST(DumpFile, WriteErrorsAreKeptAndNameTheFile) {
  TempDir dir;
  const std::string path = dir.file("small.dmp");
  auto created = DumpFile::Create(path);
  ASSERT_TRUE(created.ok());
  DumpFile& file = *created.value();
  const std::vector<std::uint8_t> bytes(100, 1);
  const FileSizeLimit limit(50);
  file.write(bytes);  // buffered: the failure shows when the bytes go to the file
  EXPECT_FALSE(file.flush());
  EXPECT_FALSE(file.write(bytes));
  EXPECT_FALSE(file.close());
  EXPECT_NE(file.error().find("write error on " + path), std::string::npos) << file.error();
}

}  // namespace
}  // namespace kestrel
