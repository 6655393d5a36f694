// The dump command: loads the database, selects the table in the object tree
// as a click does, and runs the data export with Yes (dump file) and DIR as
// the folder answered.
#include "cli/dump_command.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/cli_interaction.h"
#include "cli/database_session.h"
#include "dictionary/object_tree_fill.h"
#include "export/charset_table.h"
#include "export/data_export.h"
#include "rows/table_view.h"

namespace kestrel::cli {
namespace {

constexpr const char* kDumpUsage =
    "usage: kestrel-cli dump --system FILE [--user FILE ...] [--full-scan] [--skip-free-blocks] "
    "USER.TABLE|--obj N [--dropped] --dir DIR";

// Answers the export's questions: Yes to the dump file, DIR as the folder.
// The success box is the one message that is not a failure.
class DumpAnswers : public Interaction {
 public:
  DumpAnswers(CliInteraction& inner, std::string folder)
      : inner_(inner), folder_(std::move(folder)) {}
  bool succeeded() const { return succeeded_; }

  void showMessage(const std::string& text) override { inner_.showMessage(text); }
  void showMessageBox(const std::string& caption, const std::string& text) override {
    // ExportTableData's only captioned box is its success report.
    (void)caption, (void)text;
    succeeded_ = true;
  }
  std::vector<std::string> chooseOpenFiles(const std::string&) override { return {}; }
  bool askYesNo(const std::string&, const std::string&) override { return true; }
  std::optional<std::string> chooseFolder(const std::string&) override { return folder_; }
  void progress(int percent) override { inner_.progress(percent); }

 private:
  CliInteraction& inner_;
  std::string folder_;
  bool succeeded_ = false;
};

// The children of parent for which matches holds.
template <typename Match>
std::vector<NodeId> Children(const ObjectTree& tree, NodeId parent, Match matches) {
  std::vector<NodeId> found;
  for (NodeId id : tree.Node(parent).children) {
    if (matches(tree.Node(id))) found.push_back(id);
  }
  return found;
}

// The table node named by USER.TABLE and/or --obj, opening the user and its
// TABLE category the way clicks do; why says what was missing.
std::optional<NodeId> FindTable(Workspace& ws, MainFormModel& form, const std::string& owner,
                                const std::string& table, std::optional<std::int32_t> objNo,
                                std::string& why) {
  ObjectTree& tree = form.TreeView1;
  const auto click = [&](NodeId node) {
    tree.selected = node;
    TreeView1Click(ws.dictionary, tree, node, form.CheckBox12);
  };
  std::optional<std::int32_t> ownerNo;
  if (owner.empty()) {
    for (const Trdsysobjects& object : ws.dictionary.sysObjects) {
      if (object.objNo == *objNo) ownerNo = object.ownerNo;
    }
  }
  const auto users = Children(tree, tree.Root(), [&](const TreeNode& n) {
    return owner.empty() ? ownerNo && n.data == *ownerNo : n.text == owner;
  });
  if (users.size() != 1) {
    why = owner.empty() ? "no owner for object " + std::to_string(*objNo) : "no user " + owner;
    return std::nullopt;
  }
  click(users.front());
  const auto categories =
      Children(tree, users.front(), [](const TreeNode& n) { return n.data == kCategoryTable; });
  if (categories.empty()) {
    why = "no TABLE category";
    return std::nullopt;
  }
  click(categories.front());
  const auto tables = Children(tree, categories.front(), [&](const TreeNode& n) {
    return (table.empty() || n.text == table) && (!objNo || n.data == *objNo);
  });
  if (tables.size() != 1) {
    why = tables.empty() ? "no such table"
                         : std::to_string(tables.size()) + " tables of that name; use --obj N";
    return std::nullopt;
  }
  return tables.front();
}

}  // namespace

ArgSpec DumpArgSpec() {
  ArgSpec spec = DatabaseArgSpec();
  spec.valueOptions.insert({"--dir", "--obj"});
  spec.flags.insert("--dropped");
  return spec;
}

int RunDump(const Args& args) {
  const auto& positionals = args.positionals();
  const auto dir = args.value("--dir");
  std::optional<std::int32_t> objNo;
  if (auto text = args.value("--obj")) {
    const auto number = ParseInteger(*text);
    if (!number || *number < 0 || *number > INT32_MAX) {
      PrintError("--obj takes an object number");
      return kExitUsage;
    }
    objNo = static_cast<std::int32_t>(*number);
  }
  if (!args.value("--system") || !dir || positionals.size() > 1 ||
      (positionals.empty() && !objNo) ||
      (!positionals.empty() && positionals.front().find('.') == std::string::npos)) {
    PrintError(kDumpUsage);
    return kExitUsage;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(*dir, error)) {
    PrintError("no folder " + *dir);
    return kExitFailed;
  }
  std::string owner, table;
  if (!positionals.empty()) {
    const std::string& qualified = positionals.front();
    owner = qualified.substr(0, qualified.find('.'));
    table = qualified.substr(qualified.find('.') + 1);
  }

  Workspace ws;
  MainFormModel form = FormFromArgs(args);
  form.CheckBox12 = args.flag("--dropped");
  CliInteraction ui;
  // The window loads the character-set table when it opens; without it the
  // dump is still written, with character-set IDs 0.
  if (const Status loaded = LoadCharsetTable(ws); !loaded.ok()) {
    PrintError("warning: " + loaded.message() + "; the dump gets character-set IDs 0");
  }
  if (!LoadDatabase(ws, form, ui)) return kExitFailed;
  std::string why;
  const auto node = FindTable(ws, form, owner, table, objNo, why);
  if (!node) {
    PrintError(why);
    return kExitFailed;
  }
  // Select the table, as the user does before "6 export data".
  form.TreeView1.selected = *node;
  TreeView1Change(ws, form, ui, *node);
  if (ui.reportedFailure()) return kExitFailed;

  DumpAnswers answers(ui, *dir);
  ExportTableData(ws, form, answers);
  if (!answers.succeeded() || ui.reportedFailure()) return kExitFailed;
  std::printf("%s\n", ws.dumpFileName.c_str());
  return kExitOk;
}

}  // namespace kestrel::cli
