// Fills the object tree from the loaded dictionary: users after a load, a
// user's four categories and a category's objects on their first click.
#include "dictionary/object_tree_fill.h"

namespace kestrel {
namespace {

inline constexpr int kUserImage = 0;
inline constexpr int kObjectImage = 5;
// OBJ$ flags of a table dropped into the recycle bin.
inline constexpr std::int32_t kDroppedFlags = 128;

struct Category {
  const char* text;
  std::int32_t type;
  int image;
};
constexpr Category kCategories[] = {
    {"TABLE", kCategoryTable, 1},
    {"PROCEDURE", kCategoryProcedure, 2},
    {"FUNCTION", kCategoryFunction, 3},
    {"TRIGGER", kCategoryTrigger, 4},
};

}  // namespace

void AddUsersToTree(const Dictionary& dictionary, ObjectTree& tree) {
  // Always the root, emptied first: a second load replaces the users.
  const NodeId root = tree.Root();
  tree.ClearChildren(root);
  for (const Trduser& user : dictionary.sysUsers) {
    tree.AddChild(root, user.name, user.userNo, kUserImage);
  }
  tree.Expand(root, true);
  tree.SortChildren(root, true);
}

void TreeView1Click(const Dictionary& dictionary, ObjectTree& tree, NodeId node, bool showDropped) {
  if (!tree.Valid(node) || !tree.Node(node).children.empty()) return;
  const int level = tree.Level(node);
  if (level == 1) {
    for (const Category& category : kCategories) {
      tree.AddChild(node, category.text, category.type, category.image);
    }
    tree.Expand(node);
  } else if (level == 2) {
    const std::int32_t owner = tree.Node(tree.Node(node).parent).data;
    const std::int32_t kind = tree.Node(node).data;
    const std::int32_t wanted = showDropped ? kDroppedFlags : 0;
    for (const Trdsysobjects& object : dictionary.sysObjects) {
      if (object.ownerNo == owner && object.typeNo == kind && object.flags == wanted) {
        tree.AddChild(node, object.name, object.objNo, kObjectImage);
      }
    }
    tree.Expand(node);
    tree.SortChildren(node);
  }
}

}  // namespace kestrel
