// The window's own words in the texts the engine's reports are turned into:
// refused files and a missing dictionary table in the message boxes and the
// log, the per-block lines of a read, and a refused insert's log line, all in
// the language the window shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/datafile_fixture.h"
#include "i18n/message_table.h"
#include "rows/column_decoder.h"
#include "oragen/sample_database.h"
#include "oragen/values.h"
#include "oragen/sample_sets.h"
#include "shell/database_import.h"
#include "shell/load_dictionary.h"
#include "shell/main_form_actions.h"
#include "shell/scripted_interaction.h"

namespace kestrel {
namespace {

using datafile_test::TempDir;
using test_util::ScriptedInteraction;

class WindowLanguageTest : public ::testing::Test {
 protected:
  WindowLanguageTest() : ws_(EventLog(dir_.file("log")), Settings{}) {
    ws_.englishMessages = BuildEnglishMessages();
    ws_.localMessages = ws_.englishMessages;
    const std::pair<Msg, const char*> local[] = {
        {Msg::kFileOpenError, "文件打开错误"},
        {Msg::kGetTableId, "取表号"},
        {Msg::kDataError, "数据错误"},
        {Msg::kDataPage, "数据页"},
        {Msg::kFileId, "文件号"},
        {Msg::kGetDataError, "取数据错误"},
        {Msg::kInsertRowError, "插入行错误 "},
    };
    for (const auto& [k, text] : local) ws_.localMessages[static_cast<std::size_t>(k)] = text;
    ws_.messages = ws_.localMessages;
    CreateMainForm(ws_, form_, ui_);
  }

  std::string logText() const {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.file("log"))) {
      std::ifstream in(entry.path());
      std::stringstream content;
      content << in.rdbuf();
      text += content.str();
    }
    return text;
  }

  TempDir dir_;
  Workspace ws_;
  MainFormModel form_;
  ScriptedInteraction ui_;
};

TEST_F(WindowLanguageTest, RefusalsAndAMissingDictionaryTableAreShownAndLoggedInIt) {
  form_.Edit1 = dir_.file("nothere.dbf");
  LoadDictionary(ws_, form_, ui_);
  const std::string refusal = "文件打开错误" + dir_.file("nothere.dbf") + ": does not exist";
  EXPECT_EQ(ui_.messages, std::vector<std::string>{refusal});
  EXPECT_NE(logText().find(refusal + "\r\n"), std::string::npos) << logText();

  // The small set has no dictionary rows: TS$ (data object 6) is not in TAB$.
  const auto paths = oragen::MakeSmallSet(8192, false, false).files.writeTo(dir_.dir());
  ScriptedInteraction ui;
  MainFormModel form;
  CreateMainForm(ws_, form, ui);
  form.Edit1 = paths[0];
  form.ListBox1 = {paths[1], paths[2]};
  LoadDictionary(ws_, form, ui);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"取表号6数据错误"});
}

TEST_F(WindowLanguageTest, ReadsLogTheirBlocksInIt) {
  const oragen::WrittenDatabase sample = oragen::WriteSampleDatabase(dir_.file("sample"));
  form_.Edit1 = sample.paths.at(0);
  form_.ListBox1.assign(sample.paths.begin() + 1, sample.paths.end());
  LoadDictionary(ws_, form_, ui_);
  ASSERT_TRUE(ui_.messages.empty()) << ui_.messages.front();
  const std::string log = logText();
  // USER$ (object 22) is read from data object 10, block by block.
  EXPECT_NE(log.find("10数据页"), std::string::npos) << log;
  EXPECT_NE(log.find("文件号1kdbtnrow"), std::string::npos) << log;
  EXPECT_EQ(log.find("data page"), std::string::npos);
  EXPECT_EQ(log.find("file Id"), std::string::npos);
}

TEST_F(WindowLanguageTest, ARefusedInsertIsLoggedInIt) {
  ws_.session->setServer("sqlite:" + dir_.file("t.db"));
  ASSERT_TRUE(ws_.session->connect().ok());
  ws_.session->addSqlLine("CREATE TABLE \"T\" (\"ID\" NUMBER CHECK (\"ID\" <> 2))");
  ASSERT_TRUE(ws_.session->execute().ok());
  Trdsyscolumns id;
  id.name = "ID";
  id.typeNo = 2;
  ws_.table.columns = {id};
  form_.Label8 = "T";
  form_.StringGrid1.SetColCount(2);
  form_.StringGrid1.SetRowCount(4);
  form_.StringGrid1.SetCell(1, 1, "1");
  form_.StringGrid1.SetCell(1, 2, "2");
  // The load binds the values the grid rows were made from.
  for (const char* number : {"1", "2"}) {
    const oragen::ValueBytes stored = oragen::EncodeNumber(number);
    DecodeValue(ws_.gridValues.emplace_back(1)[0], id.typeNo, 0,
                Bytes(stored.data(), stored.size()), DecodeContext());
  }
  PrepareInsert(ws_, form_);
  PageInsert page(ws_, form_);
  for (int r = 1; r <= 2; ++r) ASSERT_TRUE(page.add(r, nullptr)) << r;
  page.flush();
  EXPECT_EQ(page.failed(), 1);
  EXPECT_NE(logText().find("插入行错误  insert into \"T\"(\"ID\") values (:p0)\n|2"),
            std::string::npos)
      << logText();
}

}  // namespace
}  // namespace kestrel
