// Finding a table named on the command line in the object tree (filled as
// clicks fill it) and, for the commands that run the window's exports,
// selecting it as a click does.
#include "cli/table_selection.h"

#include <climits>
#include <vector>

#include "cli/database_session.h"
#include "shell/object_tree_fill.h"

namespace kestrel::cli {
namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<TableTarget> TableTargetFromArgs(const Args& args, std::string& why) {
  TableTarget target;
  const auto& positionals = args.positionals();
  if (auto text = args.value("--obj")) {
    const auto number = ParseInteger(*text);
    if (!number || *number < 0 || *number > INT32_MAX) {
      why = "--obj takes an object number";
      return std::nullopt;
    }
    target.objNo = static_cast<std::int32_t>(*number);
  }
  if (positionals.size() > 1) {
    why = "name one table";
    return std::nullopt;
  }
  if (positionals.size() == 1) {
    std::string qualified = positionals.front();
    const auto colon = qualified.rfind(':');
    if (colon != std::string::npos) {
      if (colon + 1 == qualified.size()) {
        why = "name the partition as USER.TABLE:PARTITION";
        return std::nullopt;
      }
      target.partition = qualified.substr(colon + 1);
      qualified.resize(colon);
    }
    const auto dot = qualified.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == qualified.size()) {
      why = "name the table as USER.TABLE";
      return std::nullopt;
    }
    target.qualified = qualified;
  }
  if (!target.qualified && !target.objNo) {
    why = "name the table as USER.TABLE or with --obj N";
    return std::nullopt;
  }
  return target;
}

std::optional<NodeId> FindUserNode(const ObjectTree& tree, const std::string& name) {
  for (NodeId id : tree.Node(tree.Root()).children) {
    if (tree.Node(id).text == name) return id;
  }
  std::optional<NodeId> found;
  for (NodeId id : tree.Node(tree.Root()).children) {
    if (!SameIgnoringCase(tree.Node(id).text, name)) continue;
    if (found) return std::nullopt;
    found = id;
  }
  return found;
}

std::optional<NodeId> OpenCategory(const Dictionary& dictionary, ObjectTree& tree, NodeId user,
                                   std::int32_t type, bool showDropped) {
  TreeView1Click(dictionary, tree, user, showDropped);
  for (NodeId id : tree.Node(user).children) {
    if (tree.Node(id).data == type) {
      TreeView1Click(dictionary, tree, id, showDropped);
      return id;
    }
  }
  return std::nullopt;
}

std::optional<NodeId> FindTableNode(const Dictionary& dictionary, ObjectTree& tree,
                                    const TableTarget& target, bool showDropped, std::string& why) {
  std::optional<NodeId> user;
  std::string tableName;
  if (target.qualified) {
    const auto dot = target.qualified->find('.');
    user = FindUserNode(tree, target.qualified->substr(0, dot));
    tableName = target.qualified->substr(dot + 1);
    if (!user) {
      why = "no user " + target.qualified->substr(0, dot);
      return std::nullopt;
    }
  } else {
    // By number alone: the owner comes from OBJ$.
    for (const Trdsysobjects& object : dictionary.sysObjects) {
      if (object.objNo != *target.objNo) continue;
      for (NodeId id : tree.Node(tree.Root()).children) {
        if (tree.Node(id).data == object.ownerNo) user = id;
      }
      break;
    }
    if (!user) {
      why = "no object " + std::to_string(*target.objNo) + " with an owner in USER$";
      return std::nullopt;
    }
  }
  const auto tables = OpenCategory(dictionary, tree, *user, kCategoryTable, showDropped);
  if (!tables) {
    why = "no TABLE category";
    return std::nullopt;
  }
  std::vector<NodeId> found;
  for (NodeId id : tree.Node(*tables).children) {
    const TreeNode& node = tree.Node(id);
    if (target.objNo ? node.data == *target.objNo && (!target.qualified || node.text == tableName)
                     : node.text == tableName) {
      found.push_back(id);
    }
  }
  const std::string shown =
      target.qualified ? *target.qualified : "object " + std::to_string(*target.objNo);
  if (found.empty()) {
    why = "no table " + shown + (showDropped ? " in the recycle bin" : "");
    return std::nullopt;
  }
  if (found.size() > 1) {
    why = std::to_string(found.size()) + " tables are named " + shown + " (object numbers";
    for (NodeId id : found) why += " " + std::to_string(tree.Node(id).data);
    why += "); name one with --obj N";
    return std::nullopt;
  }
  return found.front();
}

}  // namespace kestrel::cli
