// The main window's behaviour without the window: its initial state, choosing
// the datafiles, the access-code reveal, the About text and the popup rule.
#include "shell/main_form_actions.h"

#include <gtest/gtest.h>

#include "scripted_interaction.h"

namespace kestrel {
namespace {

using test_util::ScriptedInteraction;

// Each test gets a fresh workspace and form, with the English messages installed before
// CreateMainForm so that captions and titles are taken from them.
class MainFormTest : public ::testing::Test {
 protected:
  // The log path does not exist, and none of these tests reads the log.
  MainFormTest() : ws_(EventLog("/nonexistent-kestrel-test-log"), Settings{}) {
    ws_.englishMessages = BuildEnglishMessages();
    ws_.messages = ws_.englishMessages;
    CreateMainForm(ws_, form_, ui_);
  }

  // Sends each character through the access-code box's key handler in turn, as if typed.
  void type(const std::string& keys) {
    for (char key : keys) Edit2KeyPress(ws_, form_, key);
  }

  Workspace ws_;
  MainFormModel form_;
  ScriptedInteraction ui_;
};

TEST_F(MainFormTest, CreationSetsTheInitialStates) {
  EXPECT_TRUE(form_.BitBtn1Enabled);
  EXPECT_TRUE(form_.Button1Enabled);
  EXPECT_TRUE(form_.Button11Enabled);
  EXPECT_FALSE(form_.Button10Enabled);
  EXPECT_FALSE(form_.Button2Enabled || form_.Button3Enabled || form_.Button4Enabled ||
               form_.Button5Enabled || form_.CheckBox2Enabled);
  EXPECT_FALSE(form_.GroupBox1Visible || form_.Button2Visible || form_.Edit3Visible ||
               form_.Edit4Visible || form_.Edit16Visible || form_.CheckBox12Visible ||
               form_.popupExists);
  EXPECT_TRUE(ws_.dictionaryMode);
  EXPECT_FALSE(ws_.dumpMode || ws_.grid2Mode);
  EXPECT_EQ(ws_.dateSettings.shortDateFormat, "yyyy-MM-dd");
  EXPECT_EQ(form_.TreeView1.Node(form_.TreeView1.Root()).text, "USERS");
  EXPECT_TRUE(form_.TreeView1.Node(form_.TreeView1.Root()).children.empty());
  EXPECT_TRUE(form_.chkseghead);
  // The box's starting text is set by CreateMainForm; the test only pins it as it stands.
  EXPECT_EQ(form_.Edit14, "iukp/elig@ynki");
  EXPECT_TRUE(ui_.messages.empty());  // the short date format never fails

  // MainWindowCaptions pairs control names with caption texts: the first pair is the form itself,
  // taking messages[1], and the fourteenth is Button11.
  const auto captions = MainWindowCaptions(ws_.messages);
  ASSERT_EQ(captions.size(), 14u);
  EXPECT_EQ(captions[0], std::make_pair(std::string("TForm1"), ws_.messages[1]));
  EXPECT_EQ(captions[13], std::make_pair(std::string("Button11"), std::string("import all")));
}

// The language ids 1028, 2052, 3076, 4100 and 5124 all give the same line as 2052, while 1033
// gives a different one.
TEST_F(MainFormTest, ContactLineIsChineseForTheFiveChineseLanguages) {
  for (int langId : {1028, 2052, 3076, 4100, 5124}) {
    EXPECT_EQ(ContactLine(langId), ContactLine(2052)) << langId;
  }
  EXPECT_NE(ContactLine(1033), ContactLine(2052));
}

// The state is set up as if a session were already under way, so the test can tell what a
// cancelled open leaves alone and what an accepted open resets.
TEST_F(MainFormTest, OpeningTheSystemFileStartsAFreshSet) {
  form_.ListBox1 = {"/old/users01.dbf"};
  form_.TreeView1.AddChild(form_.TreeView1.Root(), "SCOTT", 5, 0);
  form_.Label9 = "status";
  form_.Button4Enabled = true;
  ws_.dictionaryMode = false;

  // An empty answer list stands for a cancelled dialog, and BitBtn1Click then changes nothing but
  // the dialog title it records.
  ui_.openAnswers = {{}};  // cancel: nothing changes
  BitBtn1Click(ws_, form_, ui_);
  EXPECT_EQ(ui_.dialogTitles.back(), "请选择一个MDF文件");
  EXPECT_EQ(form_.ListBox1.size(), 1u);
  EXPECT_TRUE(form_.Button4Enabled);
  EXPECT_FALSE(form_.Button10Enabled);
  EXPECT_FALSE(ws_.dictionaryMode);

  // With two files chosen, only the first becomes Edit1; the user file list, status line, tree and
  // Button4 are cleared and dictionary mode comes back on.
  ui_.openAnswers = {{"/data/system01.dbf", "/data/other.dbf"}};
  BitBtn1Click(ws_, form_, ui_);
  EXPECT_EQ(form_.Edit1, "/data/system01.dbf");
  EXPECT_TRUE(form_.Button10Enabled);
  EXPECT_FALSE(form_.Button4Enabled);
  EXPECT_TRUE(form_.ListBox1.empty());
  EXPECT_TRUE(form_.Label9.empty());
  EXPECT_TRUE(ws_.dictionaryMode);
  EXPECT_TRUE(form_.TreeView1.Node(form_.TreeView1.Root()).children.empty());
}

TEST_F(MainFormTest, AddingUserFilesAppendsInDialogOrder) {
  // The three dialogs answer two files, then a cancel, then one file; the cancel adds nothing and
  // the order of the choices is kept.
  ui_.openAnswers = {{"/d/users01.dbf", "/d/users02.dbf"}, {}, {"/d/users03.dbf"}};
  Button10Click(ws_, form_, ui_);
  Button10Click(ws_, form_, ui_);
  Button10Click(ws_, form_, ui_);
  EXPECT_EQ(form_.ListBox1,
            (std::vector<std::string>{"/d/users01.dbf", "/d/users02.dbf", "/d/users03.dbf"}));
  EXPECT_EQ(ui_.dialogTitles.front(), "please choose a USERDBF file   ");
  EXPECT_EQ(form_.openDialogTitle, "please choose a USERDBF file   ");
}

TEST_F(MainFormTest, AccessCodeRevealsThePanelOnlyAsTheFirstKeysAfterFocus) {
  // Edit2Enter clears the keys typed so far, so the code only counts when it is typed starting
  // from the first key after focus.
  Edit2Enter(ws_);
  type("xkestrel");  // a wrong first key stays in the typed keys
  EXPECT_FALSE(form_.GroupBox1Visible);

  Edit2Enter(ws_);  // refocus starts anew
  type("kestre");
  EXPECT_FALSE(form_.GroupBox1Visible);
  // Only the key that completes the code returns true, and it reveals the panel, Edit4, CheckBox12
  // and the popup but not Edit3, Edit16 or Button2.
  EXPECT_TRUE(Edit2KeyPress(ws_, form_, 'l'));
  EXPECT_TRUE(form_.GroupBox1Visible && form_.Edit4Visible && form_.CheckBox12Visible &&
              form_.popupExists);
  EXPECT_FALSE(form_.Edit3Visible || form_.Edit16Visible || form_.Button2Visible);
}

TEST_F(MainFormTest, AboutTextIsSixLinesJoinedByALoneCr) {
  EXPECT_EQ(
      AboutText(ws_.messages),
      "Prompt\r"
      "1\\the program can process with common DBF fault,special treatment with special case \r"
      "2\\row deleted recover and table droped recover require the sooner the better the DBF "
      "file was copyed out after faulty operation   \r"
      "4\\please download new version https://kestrel.example.org/download\r"
      "5\\if you have any good suggestions about this program,please Email to "
      "support@kestrel.example.org  \r"
      "6\\SERVICE: support@kestrel.example.org");
}

// A user with all four categories and one object under each, so that each kind of node can be
// tried as the selection.
TEST_F(MainFormTest, PopupOpensOnlyOnRightClickWithStoredCodeSelectedAfterReveal) {
  ObjectTree& tree = form_.TreeView1;
  const NodeId user = tree.AddChild(tree.Root(), "SCOTT", 5, 0);
  const NodeId tables = tree.AddChild(user, "TABLE", kCategoryTable, 1);
  const NodeId procedures = tree.AddChild(user, "PROCEDURE", kCategoryProcedure, 2);
  const NodeId functions = tree.AddChild(user, "FUNCTION", kCategoryFunction, 3);
  const NodeId triggers = tree.AddChild(user, "TRIGGER", kCategoryTrigger, 4);
  const NodeId table = tree.AddChild(tables, "EMP", 100, 5);
  const NodeId procedure = tree.AddChild(procedures, "P", 101, 5);
  const NodeId function = tree.AddChild(functions, "F", 102, 5);
  const NodeId trigger = tree.AddChild(triggers, "T", 103, 5);

  struct Case {
    const char* name;
    std::optional<NodeId> selected;
    bool rightButton;
    bool revealed;
    bool opens;
  };
  // The popup opens only on a right click with a revealed popup and a selected object under
  // PROCEDURE, FUNCTION or TRIGGER; table objects, category and user nodes, and no selection all
  // leave it closed.
  const Case cases[] = {
      {"procedure", procedure, true, true, true},
      {"function", function, true, true, true},
      {"trigger", trigger, true, true, true},
      {"table object", table, true, true, false},
      {"left button", procedure, false, true, false},
      {"no selection", std::nullopt, true, true, false},
      {"before reveal", procedure, true, false, false},
      {"category node", procedures, true, true, false},
      {"user node", user, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree.selected = c.selected;
    form_.popupExists = c.revealed;
    // Setting the flag to true first means a case expecting false shows that TreeView1MouseDown
    // cleared it, not merely that it was never set.
    form_.popupAutoOpen = true;  // left over from an earlier click
    TreeView1MouseDown(form_, c.rightButton);
    EXPECT_EQ(form_.popupAutoOpen, c.opens);
  }
}

}  // namespace
}  // namespace kestrel
