// The loader's whole "2 tables" run over what the builder writes: the sample
// database and a large dictionary spread over many 2K cluster blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/datafile_fixture.h"
#include "shell/load_dictionary.h"
#include "i18n/message_table.h"
#include "oragen/sample_database.h"
#include "shell/main_form_actions.h"
#include "shell/scripted_interaction.h"

namespace kestrel {
namespace {

using datafile_test::TempDir;
using test_util::ScriptedInteraction;

class SampleLoad : public ::testing::Test {
 protected:
  // dir_ is declared before ws_, so it already exists when the log path is built from it;
  // reordering these members would break that.
  SampleLoad() : ws_(EventLog(dir_.file("log")), Settings{}) {
    ws_.englishMessages = BuildEnglishMessages();
    ws_.messages = ws_.englishMessages;
    CreateMainForm(ws_, form_, ui_);
  }

  // Edit1 takes the system file and ListBox1 the rest. chkseghead selects segment-header mode, so
  // a full scan clears it.
  void load(const std::vector<std::string>& paths, bool fullScan) {
    form_.Edit1 = paths.at(0);
    form_.ListBox1.assign(paths.begin() + 1, paths.end());
    form_.chkseghead = !fullScan;
    LoadDictionary(ws_, form_, ui_);
    // The first message is shown only when one exists, so an empty list is never indexed.
    EXPECT_TRUE(ui_.messages.empty()) << (ui_.messages.empty() ? "" : ui_.messages[0]);
    EXPECT_FALSE(ws_.dictionaryMode);
  }

  std::vector<std::string> userNames() const {
    std::vector<std::string> names;
    for (const Trduser& user : ws_.dictionary.sysUsers) names.push_back(user.name);
    return names;
  }

  TempDir dir_;
  Workspace ws_;
  MainFormModel form_;
  ScriptedInteraction ui_;
};

TEST_F(SampleLoad, FillsUsersFilesAndCharacterSets) {
  const auto written = oragen::WriteSampleDatabase(dir_.dir(), 4096, true, true);
  // Both modes load in turn into the same workspace and must give the same users, character sets
  // and files.
  for (bool fullScan : {false, true}) {
    SCOPED_TRACE(fullScan ? "full scan" : "segment headers");
    load(written.paths, fullScan);
    EXPECT_EQ(userNames(), (std::vector<std::string>{"SYS", "SYSTEM", "SCOTT", "HR"}));
    EXPECT_EQ(ws_.nlsCharacterSet, "AL32UTF8");
    EXPECT_EQ(ws_.nlsNcharCharacterSet, "AL16UTF16");
    EXPECT_EQ(ws_.nlsRdbmsVersion, "11.2.0.4.0");
    ASSERT_EQ(ws_.files.dataFiles.size(), 3u);
    EXPECT_EQ(ws_.files.dataFiles[1].assm, 1);  // USERS
    EXPECT_EQ(ws_.files.dataFiles[2].assm, 0);  // EXAMPLE
    EXPECT_EQ(ws_.dictionary.sysFiles.size(), 3u);
  }
}

TEST_F(SampleLoad, LargeDictionaryLoadsEveryColumn) {
  constexpr std::uint32_t kObjects = 400;
  constexpr std::uint64_t kColumns = 4000;
  const auto written = oragen::WriteLargeDictionary(dir_.dir(), kObjects, kColumns, 2048);
  load(written.paths, false);
  std::size_t benchColumns = 0;
  for (const Trdsyscolumns& column : ws_.dictionary.sysColumns) {
    // The generated tables and columns are counted by object numbers from 70000 and owner 100. All
    // 4000 columns must survive a dictionary spread over many 2K cluster blocks.
    if (column.objNo >= 70000) ++benchColumns;
  }
  EXPECT_EQ(benchColumns, kColumns);
  std::size_t benchTables = 0;
  for (const Trdsysobjects& object : ws_.dictionary.sysObjects) {
    if (object.ownerNo == 100 && object.typeNo == 2) ++benchTables;
  }
  EXPECT_EQ(benchTables, kObjects);
  EXPECT_EQ(userNames(), (std::vector<std::string>{"SYS", "SYSTEM", "BENCH"}));
}

}  // namespace
}  // namespace kestrel
