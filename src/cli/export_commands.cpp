// script and source: find the object in the tree, then run the table script
// or the stored code export with the --out file as the save dialog's answer.
#include "cli/export_commands.h"

#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_interaction.h"
#include "cli/database_session.h"
#include "dictionary/object_tree_fill.h"
#include "shell/stored_code.h"
#include "shell/table_script_command.h"
#include "shell/table_view.h"

namespace kestrel::cli {
namespace {

constexpr const char* kScriptUsage =
    "usage: kestrel-cli script --system FILE [--user FILE ...] [--full-scan] "
    "[--skip-free-blocks] USER.TABLE [--obj N] [--out FILE]";
constexpr const char* kSourceUsage =
    "usage: kestrel-cli source --system FILE [--user FILE ...] [--full-scan] "
    "[--skip-free-blocks] USER.NAME [--obj N] --out FILE";

// The CLI's answers: the save dialog returns --out; the export's closing
// "success" box is the sign it finished, not a message for stderr.
class ExportInteraction : public CliInteraction {
 public:
  explicit ExportInteraction(std::optional<std::string> outPath) : outPath_(std::move(outPath)) {}

  std::optional<std::string> chooseSaveFile(const std::string&, const std::string&) override {
    return outPath_;
  }
  void showMessageBox(const std::string& caption, const std::string& text) override {
    if (caption == "Prompt" && text == "success") {
      succeeded_ = true;
      return;
    }
    CliInteraction::showMessageBox(caption, text);
  }
  bool succeeded() const { return succeeded_; }

 private:
  std::optional<std::string> outPath_;
  bool succeeded_ = false;
};

struct Target {
  std::string user;
  std::string name;
  std::optional<std::int32_t> objNo;
};

// USER.NAME and --obj N; nullopt on misuse.
std::optional<Target> ParseTarget(const Args& args) {
  if (!args.value("--system") || args.positionals().size() != 1) return std::nullopt;
  const std::string& qualified = args.positionals().front();
  const auto dot = qualified.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == qualified.size()) return std::nullopt;
  Target target{qualified.substr(0, dot), qualified.substr(dot + 1), std::nullopt};
  if (auto text = args.value("--obj")) {
    const auto number = ParseInteger(*text);
    if (!number || *number < 0 || *number > INT32_MAX) return std::nullopt;
    target.objNo = static_cast<std::int32_t>(*number);
  }
  return target;
}

// The user node: its exact name, else the one name equal to it in upper case
// (Oracle keeps unquoted names in upper case).
std::optional<NodeId> FindUser(const ObjectTree& tree, const std::string& name) {
  std::string upper = UpperAscii(name);
  std::optional<NodeId> folded;
  for (NodeId id : tree.Node(tree.Root()).children) {
    if (tree.Node(id).text == name) return id;
    if (tree.Node(id).text == upper) folded = id;
  }
  return folded;
}

// The objects named target.name under the user's categories of the given types.
std::vector<NodeId> FindObjects(Workspace& ws, MainFormModel& form, NodeId user,
                                const Target& target, std::initializer_list<std::int32_t> types) {
  ObjectTree& tree = form.TreeView1;
  TreeView1Click(ws.dictionary, tree, user, form.CheckBox12);
  std::vector<NodeId> found;
  const std::vector<NodeId> categories = tree.Node(user).children;
  for (NodeId category : categories) {
    bool wanted = false;
    for (std::int32_t type : types) wanted = wanted || tree.Node(category).data == type;
    if (!wanted) continue;
    TreeView1Click(ws.dictionary, tree, category, form.CheckBox12);
    for (NodeId id : tree.Node(category).children) {
      const TreeNode& node = tree.Node(id);
      if (node.text == target.name && (!target.objNo || node.data == *target.objNo)) {
        found.push_back(id);
      }
    }
  }
  return found;
}

// Loads the database and finds the one object the arguments name; prints why
// and returns nullopt when there is none or more than one.
std::optional<NodeId> LoadAndFind(Workspace& ws, MainFormModel& form, CliInteraction& ui,
                                  const Target& target, std::initializer_list<std::int32_t> types,
                                  const char* kind) {
  if (!LoadDatabase(ws, form, ui)) return std::nullopt;
  const auto user = FindUser(form.TreeView1, target.user);
  if (!user) {
    PrintError("no user " + target.user);
    return std::nullopt;
  }
  const std::vector<NodeId> found = FindObjects(ws, form, *user, target, types);
  const std::string shown = target.user + "." + target.name;
  if (found.empty()) {
    PrintError(std::string("no ") + kind + " " + shown);
    return std::nullopt;
  }
  if (found.size() > 1) {
    std::string why = std::to_string(found.size()) + " objects are named " + shown +
                      " (object numbers";
    for (NodeId id : found) why += " " + std::to_string(form.TreeView1.Node(id).data);
    PrintError(why + "); name one with --obj N");
    return std::nullopt;
  }
  return found.front();
}

}  // namespace

ArgSpec ScriptArgSpec() {
  ArgSpec spec = DatabaseArgSpec();
  spec.valueOptions.insert({"--out", "--obj"});
  return spec;
}

ArgSpec SourceArgSpec() { return ScriptArgSpec(); }

int RunScript(const Args& args) {
  const auto target = ParseTarget(args);
  if (!target) {
    PrintError(kScriptUsage);
    return kExitUsage;
  }
  const std::optional<std::string> out = args.value("--out");
  Workspace ws;
  MainFormModel form = FormFromArgs(args);
  ExportInteraction ui(out);
  const auto table = LoadAndFind(ws, form, ui, *target, {kCategoryTable}, "table");
  if (!table) return kExitFailed;

  // What a table's selection in the tree sets for the script: its name in
  // Label8 and its column definitions (its rows are not needed).
  const TreeNode& node = form.TreeView1.Node(*table);
  form.TreeView1.selected = *table;
  form.Label8 = node.text;
  ws.columns = LoadColumnDefinitions(ws.dictionary, node.data);
  if (!out) {
    const std::string text = TableScript(form.Label8, ws.columns, ScriptForm::kFile);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
  }
  Button5Click(ws, form, ui);
  return ui.reportedFailure() ? kExitFailed : kExitOk;
}

int RunSource(const Args& args) {
  const auto target = ParseTarget(args);
  const std::optional<std::string> out = args.value("--out");
  if (!target || !out) {
    PrintError(kSourceUsage);
    return kExitUsage;
  }
  Workspace ws;
  MainFormModel form = FormFromArgs(args);
  ExportInteraction ui(out);
  const auto object = LoadAndFind(
      ws, form, ui, *target, {kCategoryProcedure, kCategoryFunction, kCategoryTrigger},
      "procedure, function or trigger");
  if (!object) return kExitFailed;
  // Selecting the object empties the visible grid; the export reads into the hidden one.
  form.TreeView1.selected = *object;
  TreeView1Change(ws, form, ui, *object);
  N1Click(ws, form, ui);
  return ui.succeeded() && !ui.reportedFailure() ? kExitOk : kExitFailed;
}

}  // namespace kestrel::cli
