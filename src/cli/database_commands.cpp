#include "cli/database_commands.h"

#include <climits>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_interaction.h"
#include "cli/database_session.h"
#include "cli/row_output.h"
#include "dictionary/object_tree_fill.h"
#include "rows/table_view.h"

namespace kestrel::cli {
namespace {

ArgSpec WithDatabaseOptions(std::set<std::string> values, std::set<std::string> flags) {
  ArgSpec spec = DatabaseArgSpec();
  spec.valueOptions.merge(values);
  spec.flags.merge(flags);
  return spec;
}

int Usage(const std::string& text) {
  PrintError(text);
  return kExitUsage;
}

int Failed(const std::string& text) {
  PrintError(text);
  return kExitFailed;
}

// A loaded database and its object tree, driven the way the window's clicks drive it.
struct Session {
  Workspace ws;
  MainFormModel form;
  CliInteraction ui;

  explicit Session(const Args& args) : form(FormFromArgs(args)) {}

  ObjectTree& tree() { return form.TreeView1; }

  // Selects and clicks a node, as a mouse click on it does.
  void click(NodeId node) {
    tree().selected = node;
    TreeView1Click(ws.dictionary, tree(), node, form.CheckBox12);
  }

  std::optional<NodeId> child(NodeId parent, const auto& matches) {
    for (NodeId id : tree().Node(parent).children) {
      if (matches(tree().Node(id))) return id;
    }
    return std::nullopt;
  }

  // The user node named name: the exact name, else the one name that matches
  // without regard to case (Oracle keeps unquoted names in upper case).
  std::optional<NodeId> user(const std::string& name) {
    if (auto exact = child(tree().Root(), [&](const TreeNode& n) { return n.text == name; })) {
      return exact;
    }
    std::optional<NodeId> found;
    for (NodeId id : tree().Node(tree().Root()).children) {
      if (!SameIgnoringCase(tree().Node(id).text, name)) continue;
      if (found) return std::nullopt;
      found = id;
    }
    return found;
  }

  std::optional<NodeId> userByNumber(std::int32_t userNo) {
    return child(tree().Root(), [&](const TreeNode& n) { return n.data == userNo; });
  }

  // Opens a user and one of its categories; returns the category node.
  std::optional<NodeId> category(NodeId user, std::int32_t type) {
    click(user);
    auto node = child(user, [&](const TreeNode& n) { return n.data == type; });
    if (node) click(*node);
    return node;
  }

  static bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
      if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
  }
};

std::optional<std::int32_t> CategoryOfType(const std::string& type) {
  static const std::map<std::string, std::int32_t> kTypes = {{"table", kCategoryTable},
                                                             {"procedure", kCategoryProcedure},
                                                             {"function", kCategoryFunction},
                                                             {"trigger", kCategoryTrigger}};
  auto it = kTypes.find(type);
  if (it == kTypes.end()) return std::nullopt;
  return it->second;
}

constexpr const char* kObjectsUsage =
    "usage: kestrel-cli objects --system FILE [--user FILE ...] [--full-scan] "
    "[--skip-free-blocks] USER [--type table|procedure|function|trigger] [--dropped]";
constexpr const char* kRowsUsage =
    "usage: kestrel-cli rows --system FILE [--user FILE ...] [--full-scan] [--skip-free-blocks] "
    "USER.TABLE|--obj N [--dropped] [--page N | --all] [--format tsv|csv]";

// Finds the table node the rows command names; the message says why when none.
std::optional<NodeId> FindTable(Session& s, const std::optional<std::string>& qualified,
                                std::optional<std::int32_t> objNo, std::string& why) {
  std::optional<NodeId> user;
  std::string tableName;
  if (qualified) {
    const auto dot = qualified->find('.');
    user = s.user(qualified->substr(0, dot));
    tableName = qualified->substr(dot + 1);
    if (!user) {
      why = "no user " + qualified->substr(0, dot);
      return std::nullopt;
    }
  } else {
    // By number alone: the owner comes from OBJ$.
    for (const Trdsysobjects& object : s.ws.dictionary.sysObjects) {
      if (object.objNo == *objNo) {
        user = s.userByNumber(object.ownerNo);
        break;
      }
    }
    if (!user) {
      why = "no object " + std::to_string(*objNo) + " with an owner in USER$";
      return std::nullopt;
    }
  }
  const auto tables = s.category(*user, kCategoryTable);
  if (!tables) {
    why = "no TABLE category";
    return std::nullopt;
  }
  std::vector<NodeId> found;
  for (NodeId id : s.tree().Node(*tables).children) {
    const TreeNode& node = s.tree().Node(id);
    if (objNo ? node.data == *objNo && (!qualified || node.text == tableName)
              : node.text == tableName) {
      found.push_back(id);
    }
  }
  const std::string shown = qualified ? *qualified : "object " + std::to_string(*objNo);
  if (found.empty()) {
    why = "no table " + shown + (s.form.CheckBox12 ? " in the recycle bin" : "");
    return std::nullopt;
  }
  if (found.size() > 1) {
    why = std::to_string(found.size()) + " tables are named " + shown + " (object numbers";
    for (NodeId id : found) why += " " + std::to_string(s.tree().Node(id).data);
    why += "); name one with --obj N";
    return std::nullopt;
  }
  return found.front();
}

void WriteLine(const std::string& line) { std::fwrite(line.data(), 1, line.size(), stdout); }

}  // namespace

ArgSpec UsersArgSpec() { return DatabaseArgSpec(); }
ArgSpec ObjectsArgSpec() { return WithDatabaseOptions({"--type"}, {"--dropped"}); }
ArgSpec RowsArgSpec() {
  return WithDatabaseOptions({"--page", "--format", "--obj"}, {"--all", "--dropped"});
}

int RunUsers(const Args& args) {
  if (!args.value("--system") || !args.positionals().empty()) {
    return Usage(
        "usage: kestrel-cli users --system FILE [--user FILE ...] [--full-scan] "
        "[--skip-free-blocks]");
  }
  Session s(args);
  if (!LoadDatabase(s.ws, s.form, s.ui)) return kExitFailed;
  for (NodeId id : s.tree().Node(s.tree().Root()).children) {
    std::printf("%s\n", s.tree().Node(id).text.c_str());
  }
  return kExitOk;
}

int RunObjects(const Args& args) {
  const auto type = CategoryOfType(args.value("--type").value_or("table"));
  if (!args.value("--system") || args.positionals().size() != 1 || !type) {
    return Usage(kObjectsUsage);
  }
  Session s(args);
  s.form.CheckBox12 = args.flag("--dropped");
  if (!LoadDatabase(s.ws, s.form, s.ui)) return kExitFailed;
  const std::string& name = args.positionals().front();
  const auto user = s.user(name);
  if (!user) return Failed("no user " + name);
  const auto category = s.category(*user, *type);
  if (!category) return Failed("no category for user " + name);
  for (NodeId id : s.tree().Node(*category).children) {
    const TreeNode& node = s.tree().Node(id);
    std::printf("%s\t%d\n", node.text.c_str(), node.data);
  }
  return kExitOk;
}

int RunRows(const Args& args) {
  const auto& positionals = args.positionals();
  std::optional<std::string> qualified;
  if (positionals.size() == 1) qualified = positionals.front();
  std::optional<std::int32_t> objNo;
  if (auto text = args.value("--obj")) {
    const auto number = ParseInteger(*text);
    if (!number || *number < 0 || *number > INT32_MAX) return Usage("--obj takes an object number");
    objNo = static_cast<std::int32_t>(*number);
  }
  long long page = 1;
  if (auto text = args.value("--page")) {
    const auto number = ParseInteger(*text);
    if (!number || *number < 1) return Usage("--page takes a page number from 1");
    page = *number;
  }
  const std::string formatName = args.value("--format").value_or("tsv");
  if (formatName != "tsv" && formatName != "csv") return Usage("--format takes tsv or csv");
  const RowFormat format = formatName == "csv" ? RowFormat::kCsv : RowFormat::kTsv;
  const bool all = args.flag("--all");
  if (!args.value("--system") || positionals.size() > 1 || (!qualified && !objNo) ||
      (qualified && qualified->find('.') == std::string::npos) || (all && args.value("--page"))) {
    return Usage(kRowsUsage);
  }

  Session s(args);
  s.form.CheckBox12 = args.flag("--dropped");
  if (!LoadDatabase(s.ws, s.form, s.ui)) return kExitFailed;
  std::string why;
  const auto table = FindTable(s, qualified, objNo, why);
  if (!table) return Failed(why);

  s.tree().selected = *table;
  TreeView1Change(s.ws, s.form, s.ui, *table);
  if (s.ui.reportedFailure()) return kExitFailed;
  const StringGrid& grid = s.form.StringGrid1;
  WriteLine(FormatLine(GridLine(grid, 0), format));
  for (long long shown = 1; shown < page; ++shown) {
    if (!s.form.Button4Enabled) {
      return Failed("page " + std::to_string(page) + " is past the last page, " +
                    std::to_string(shown));
    }
    Button4Click(s.ws, s.form, s.ui);
    if (s.ui.reportedFailure()) return kExitFailed;
  }
  WritePageRows(grid, format, stdout);
  while (all && s.form.Button4Enabled && !s.ui.reportedFailure()) {
    Button4Click(s.ws, s.form, s.ui);
    WritePageRows(grid, format, stdout);
  }
  // A block that could not be read ended the walk with a message: the rows
  // printed are not the whole page.
  return s.ui.reportedFailure() ? kExitFailed : kExitOk;
}

}  // namespace kestrel::cli
