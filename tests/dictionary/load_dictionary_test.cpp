// The "2 tables" run up to the dictionary reads: which files it opens, what it
// maps or probes, what it tells the user when it cannot go on, and what it
// leaves enabled.
#include "shell/load_dictionary.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datafile/datafile_fixture.h"
#include "i18n/message_table.h"
#include "oragen/file_surgery.h"
#include "oragen/sample_sets.h"
#include "shell/main_form_actions.h"
#include "shell/scripted_interaction.h"

namespace kestrel {
namespace {

using datafile_test::TempDir;
using test_util::ScriptedInteraction;

// Each test gets a temporary folder, a workspace that logs into its "log" subfolder, English
// messages as the current messages so that MessageText matches the expected texts, and a main form
// wired to a scripted interaction.
class LoadDictionaryTest : public ::testing::Test {
 protected:
  LoadDictionaryTest() : ws_(EventLog(dir_.file("log")), Settings{}) {
    ws_.englishMessages = BuildEnglishMessages();
    ws_.messages = ws_.englishMessages;
    CreateMainForm(ws_, form_, ui_);
  }

  // Writes the builder's small set and names its files in the form.
  void useSmallSet(bool systemAssm = false) {
    // The set uses 8192-byte blocks. paths[0] is the SYSTEM datafile and the others go to the user
    // list.
    const auto paths = oragen::MakeSmallSet(8192, false, systemAssm).files.writeTo(dir_.dir());
    // Padding with spaces checks that the SYSTEM path is trimmed before it is opened.
    form_.Edit1 = "  " + paths[0] + " ";  // the path is taken trimmed
    form_.ListBox1 = {paths[1], paths[2]};
  }

  // Declared before ws_ because members are built in declaration order, and ws_'s log path comes
  // from dir_.
  TempDir dir_;
  Workspace ws_;
  MainFormModel form_;
  ScriptedInteraction ui_;
};

// A full scan builds, for every file, a block map with one entry per block. The files end up in
// the order SYSTEM, 4, 5. Progress reaches 100 on both the form gauge and the last reported
// percent, and the SYSTEM choice button is left disabled.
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

// Run once with an MSSM SYSTEM datafile and once with an ASSM one. In both runs the bootstrap
// segment header is found, the SYSTEM file's assm flag follows the set, and no block maps are
// built. The run then stops at the TS$ read.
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

// A lone datafile without a bootstrap segment header stops at the first dictionary read, with the
// ID2 message and no header recorded.
TEST_F(LoadDictionaryTest, NoBootstrapHeaderIsAFailedFirstDictionaryRead) {
  oragen::DatafileLayout design;
  auto single = oragen::MakeSingleFile(design, 77);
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
  // Four zero blocks, so block 0 carries no known block-size code.
  std::ofstream(badHeader, std::ios::binary) << std::string(4 * 8192, '\0');

  struct Case {
    const char* name;
    std::string systemPath;
    std::vector<std::string> userPaths;
    std::string message;
    bool systemChoiceLocked;
  };
  const std::string fifo = dir_.file("pipe.dbf");
  // A named pipe is used to reach the "not a regular file" branch.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string smaller = dir_.file("small/users03.dbf");
  // Writes a 4096-byte set and renames its users01 so that it can be listed next to the 8192-byte
  // SYSTEM file.
  oragen::MakeSmallSet(4096, false, false).files.writeTo(dir_.file("small"));
  std::filesystem::rename(dir_.file("small/users01.dbf"), smaller);
  const Case cases[] = {
      {"missing SYSTEM datafile",
       dir_.file("nothere.dbf"),
       {},
       openError + dir_.file("nothere.dbf") + ": does not exist",
       false},
      {"SYSTEM path is a folder",
       dir_.dir(),
       {},
       openError + dir_.dir() + ": a folder, not a file",
       false},
      {"SYSTEM path is a FIFO",
       fifo,
       {},
       openError + fifo + ": not a regular file (a FIFO)",
       false},
      {"unknown block-size code",
       badHeader,
       {},
       "get pagesize error" + badHeader +
           ": not a datafile: unknown block-size code 0x00 in block 0",
       false},
      {"missing user datafile",
       form_.Edit1,
       {form_.ListBox1[0], dir_.file("gone.dbf")},
       openError + dir_.file("gone.dbf") + ": does not exist",
       true},
      {"user datafile of another block size",
       form_.Edit1,
       {smaller},
       openError + smaller + ": block size 4096 differs from the SYSTEM datafile's block size 8192",
       true},
  };
  // Each case uses a fresh form and interaction but the same workspace. When the SYSTEM datafile
  // fails, the SYSTEM choice button stays enabled. When a user file fails after SYSTEM has opened,
  // the button stays locked. Button2 is never enabled after a failure.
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

TEST_F(LoadDictionaryTest, OneFileTwiceOrTwoFilesOfOneNumberAreRefusedNamingBoth) {
  useSmallSet();
  const std::string system = form_.Edit1;
  const std::string users01 = form_.ListBox1[0];
  const std::string users02 = form_.ListBox1[1];
  const std::string link = dir_.file("link.dbf");
  // The link and the repeated path are the same file, found by identity, while the copy is a
  // different file that carries the same file number 4.
  std::filesystem::create_symlink(users01, link);
  const std::string copy = dir_.file("copy.dbf");
  std::filesystem::copy_file(users01, copy);
  const std::string openError = MessageText(ws_.messages, Msg::kFileOpenError);

  struct Case {
    const char* name;
    std::vector<std::string> userPaths;
    std::string message;
  };
  const Case cases[] = {
      {"the same path twice",
       {users01, users02, users01},
       openError + users01 + ": the same file as " + users01 + ", which is already open"},
      {"a symbolic link",
       {users01, link},
       openError + link + ": the same file as " + users01 + ", which is already open"},
      {"a copy",
       {users01, users02, copy},
       openError + copy + ": file number 4, the same as " + users01},
  };
  for (const bool fromSegmentHeaders : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) +
                   (fromSegmentHeaders ? ", segment headers" : ", full scan"));
      ScriptedInteraction ui;
      MainFormModel form;
      form.Edit1 = system;
      form.ListBox1 = c.userPaths;
      form.chkseghead = fromSegmentHeaders;
      LoadDictionary(ws_, form, ui);
      EXPECT_EQ(ui.messages, std::vector<std::string>{c.message});
      EXPECT_FALSE(form.Button2Enabled);
      // Fewer files than listed remain, because the run stops at the duplicate.
      EXPECT_LT(ws_.files.dataFiles.size(), 1 + c.userPaths.size());
    }
  }
}

// What does not stop a run goes to the event log: a partial last block, a
// blank block 0 of a user datafile, a file number found without block 1.
TEST_F(LoadDictionaryTest, WarningsAndNotesOfTheOpeningStepsAreLogged) {
  useSmallSet();
  const std::string users01 = form_.ListBox1[0];
  const std::string users02 = form_.ListBox1[1];
  // 64 × 8192 = 524288 bytes, less 1000, gives 523288 bytes, which ends in a partial block.
  // Blanking block 0 of users01 and block 1 of users02 reaches the other two log lines.
  oragen::TruncateFile(users01, 64 * 8192 - 1000);
  oragen::ZeroFileBlock(users01, 8192, 0);
  oragen::ZeroFileBlock(users02, 8192, 1);
  for (const bool fromSegmentHeaders : {true, false}) {
    SCOPED_TRACE(fromSegmentHeaders ? "segment headers" : "full scan");
    // Clears the log so that the lines found come from this mode's run alone.
    std::filesystem::remove_all(dir_.file("log"));
    form_.chkseghead = fromSegmentHeaders;
    ui_.messages.clear();
    LoadDictionary(ws_, form_, ui_);
    ASSERT_EQ(ws_.files.dataFiles.size(), 3u);
    EXPECT_EQ(ws_.files.dataFiles[1].fileNo, 4);
    EXPECT_EQ(ws_.files.dataFiles[2].fileNo, 5);

    std::string log;
    // Joins every file in the log folder, so the check does not depend on how the log is split
    // across files.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.file("log"))) {
      std::ifstream in(entry.path());
      log += std::string(std::istreambuf_iterator<char>(in), {});
    }
    for (const std::string& line :
         {users01 + ": length 523288 bytes is not a whole number of 8192-byte blocks",
          users01 +
              ": block 0 is blank (all zeros); read with the SYSTEM datafile's block size 8192",
          users02 + ": block 1 is blank (its address 0x00000000 has file number 0); file number 5 "
                    "taken from "}) {
      EXPECT_NE(log.find(line), std::string::npos) << line << "\nnot in\n" << log;
    }
  }
}

TEST_F(LoadDictionaryTest, ASecondRunReplacesTheFilesOfTheFirst) {
  useSmallSet();
  form_.chkseghead = false;
  LoadDictionary(ws_, form_, ui_);
  ASSERT_EQ(ws_.files.dataFiles.size(), 3u);
  // A second run with one user file leaves two files, not three, so the first run's list is
  // replaced rather than added to.
  form_.ListBox1.resize(1);
  LoadDictionary(ws_, form_, ui_);
  ASSERT_EQ(ws_.files.dataFiles.size(), 2u);
  EXPECT_EQ(ws_.files.dataFiles[1].fileNo, 4);
  EXPECT_TRUE(ui_.messages.empty());
}

}  // namespace
}  // namespace kestrel
