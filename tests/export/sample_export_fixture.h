// A workspace over the builder's sample database for the export tests: the
// sample is written once per suite, each test loads it afresh and selects
// tables the way a click in the tree does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datafile/datafile_fixture.h"
#include "shell/load_dictionary.h"
#include "i18n/message_table.h"
#include "oragen/sample_database.h"
#include "shell/object_tree_fill.h"
#include "shell/table_view.h"
#include "shell/main_form_actions.h"
#include "shell/scripted_interaction.h"

namespace kestrel::test_util {

class SampleExportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sampleDir_ = new datafile_test::TempDir;
    paths_ = oragen::WriteSampleDatabase(sampleDir_->file("db")).paths;
  }
  static void TearDownTestSuite() {
    delete sampleDir_;
    sampleDir_ = nullptr;
  }

  SampleExportTest() : ws_(EventLog(dir_.file("log")), Settings{}) {
    ws_.englishMessages = BuildEnglishMessages();
    ws_.messages = ws_.englishMessages;
    CreateMainForm(ws_, form_, ui_);
    std::filesystem::create_directories(out());
  }

  std::string out() const { return dir_.file("out"); }

  void load(const std::vector<std::string>& paths = paths_) {
    form_.Edit1 = paths.at(0);
    form_.ListBox1.assign(paths.begin() + 1, paths.end());
    LoadDictionary(ws_, form_, ui_);
    ASSERT_FALSE(ws_.dictionaryMode);
    ASSERT_TRUE(ui_.messages.empty()) << ui_.messages.front();
  }

  NodeId child(NodeId node, const std::string& text) {
    ObjectTree& tree = form_.TreeView1;
    TreeView1Click(ws_.dictionary, tree, node, form_.CheckBox12);
    for (NodeId c : tree.Node(node).children) {
      if (tree.Node(c).text == text) return c;
    }
    ADD_FAILURE() << "no node " << text;
    return -1;
  }

  // Selects USER / CATEGORY / NAME in the tree as a click does.
  void selectObject(const std::string& user, const std::string& category,
                    const std::string& name) {
    const NodeId node = child(child(child(form_.TreeView1.Root(), user), category), name);
    form_.TreeView1.selected = node;
    TreeView1Change(ws_, form_, ui_, node);
  }
  void select(const std::string& user, const std::string& table) {
    selectObject(user, "TABLE", table);
  }

  static inline datafile_test::TempDir* sampleDir_ = nullptr;
  static inline std::vector<std::string> paths_;
  datafile_test::TempDir dir_;
  Workspace ws_;
  MainFormModel form_;
  ScriptedInteraction ui_;
};

}  // namespace kestrel::test_util
