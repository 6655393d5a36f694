// The "2 tables" run up to the dictionary reads: which files it opens, what it
// maps or probes, what it tells the user when it cannot go on, and what it
// leaves enabled.
#include "dictionary/load_dictionary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "datafile/datafile_fixture.h"
#include "i18n/message_table.h"
#include "oragen/sample_sets.h"
#include "shell/main_form_actions.h"
#include "shell/scripted_interaction.h"

namespace kestrel {
namespace {

using datafile_test::TempDir;
using test_util::ScriptedInteraction;

class LoadDictionaryTest : public ::testing::Test {
 protected:
  LoadDictionaryTest() : ws_(EventLog(dir_.file("log")), Settings{}) {
    ws_.englishMessages = BuildEnglishMessages();
    ws_.messages = ws_.englishMessages;
    CreateMainForm(ws_, form_, ui_);
  }

  // Writes the builder's small set and names its files in the form.
  void useSmallSet(bool systemAssm = false) {
    const auto paths = oragen::MakeSmallSet(8192, false, systemAssm).files.writeTo(dir_.dir());
    form_.Edit1 = "  " + paths[0] + " ";  // the path is taken trimmed
    form_.ListBox1 = {paths[1], paths[2]};
  }

  TempDir dir_;
  Workspace ws_;
  MainFormModel form_;
  ScriptedInteraction ui_;
};

TEST_F(LoadDictionaryTest, FullScanMapsEveryFileAndLocksTheSystemChoice) {
  useSmallSet();
  form_.chkseghead = false;
  LoadDictionary(ws_, form_, ui_);

  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_FALSE(ws_.fromSegmentHeaders);
  EXPECT_FALSE(form_.BitBtn1Enabled);
  ASSERT_EQ(ws_.files.dataFiles.size(), 3u);
  const int fileNumbers[] = {1, 4, 5};
  for (std::size_t i = 0; i < 3; ++i) {
    const Trddatafile& file = ws_.files.dataFiles[i];
    EXPECT_EQ(file.fileNo, fileNumbers[i]);
    EXPECT_EQ(file.blockMap.size(), static_cast<std::size_t>(file.blockCount));
  }
  EXPECT_EQ(form_.Gauge, 100);
  EXPECT_EQ(ui_.percents.back(), 100);
}

TEST_F(LoadDictionaryTest, SegmentHeaderModeProbesAndFindsTheBootstrapHeader) {
  for (bool systemAssm : {false, true}) {
    SCOPED_TRACE(systemAssm ? "ASSM SYSTEM" : "MSSM SYSTEM");
    useSmallSet(systemAssm);
    ui_.messages.clear();
    LoadDictionary(ws_, form_, ui_);
    // The small set has no dictionary rows, so TS$ (data object 6) is not in TAB$.
    EXPECT_EQ(ui_.messages, std::vector<std::string>{"get table ID6data error"});
    EXPECT_TRUE(ws_.fromSegmentHeaders);
    ASSERT_TRUE(ws_.bootstrapSegmentHeader.has_value());
    EXPECT_EQ(ws_.files.dataFiles[0].assm, systemAssm ? 1 : 0);
    for (const Trddatafile& file : ws_.files.dataFiles) EXPECT_TRUE(file.blockMap.empty());
  }
}

TEST_F(LoadDictionaryTest, NoBootstrapHeaderIsAFailedFirstDictionaryRead) {
  oragen::DatafileSpec spec;
  auto single = oragen::MakeSingleFile(spec, 77);
  form_.Edit1 = dir_.file("system01.dbf");
  single.file->image().writeTo(form_.Edit1);
  LoadDictionary(ws_, form_, ui_);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0], "get table ID2data error");
  EXPECT_FALSE(ws_.bootstrapSegmentHeader.has_value());
}

TEST_F(LoadDictionaryTest, StopsWithTheProgramsMessages) {
  useSmallSet();
  const std::string openError = MessageText(ws_.messages, Msg::kFileOpenError);
  const std::string badHeader = dir_.file("zeros.dbf");
  std::ofstream(badHeader, std::ios::binary) << std::string(4 * 8192, '\0');

  struct Case {
    const char* name;
    std::string systemPath;
    std::vector<std::string> userPaths;
    std::string message;
    bool systemChoiceLocked;
  };
  const Case cases[] = {
      {"missing SYSTEM datafile", dir_.file("nothere.dbf"), {}, openError, false},
      {"SYSTEM path is a folder", dir_.dir(), {}, openError, false},
      {"unknown block-size code", badHeader, {}, "get pagesize error", false},
      {"missing user datafile",
       form_.Edit1,
       {form_.ListBox1[0], dir_.file("gone.dbf")},
       openError + dir_.file("gone.dbf"),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedInteraction ui;
    MainFormModel form;
    form.Edit1 = c.systemPath;
    form.ListBox1 = c.userPaths;
    LoadDictionary(ws_, form, ui);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], c.message);
    EXPECT_EQ(form.BitBtn1Enabled, !c.systemChoiceLocked);
    EXPECT_FALSE(form.Button2Enabled);
  }
}

TEST_F(LoadDictionaryTest, ASecondRunReplacesTheFilesOfTheFirst) {
  useSmallSet();
  form_.chkseghead = false;
  LoadDictionary(ws_, form_, ui_);
  ASSERT_EQ(ws_.files.dataFiles.size(), 3u);
  form_.ListBox1.resize(1);
  LoadDictionary(ws_, form_, ui_);
  ASSERT_EQ(ws_.files.dataFiles.size(), 2u);
  EXPECT_EQ(ws_.files.dataFiles[1].fileNo, 4);
  EXPECT_TRUE(ui_.messages.empty());
}

}  // namespace
}  // namespace kestrel
