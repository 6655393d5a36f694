// The object tree filled from a dictionary: users after a load, categories and
// objects on first click, the recycle-bin switch, sorting, and clearing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/object_tree_fill.h"

namespace kestrel {
namespace {

// Lists the texts of a node's direct children in stored order, which is what the sorting checks
// compare.
std::vector<std::string> ChildTexts(const ObjectTree& tree, NodeId node) {
  std::vector<std::string> texts;
  for (NodeId child : tree.Node(node).children) texts.push_back(tree.Node(child).text);
  return texts;
}

// Returns the first direct child with that text; if there is none it records a failure and returns
// -1 so the test can go on.
NodeId ChildNamed(const ObjectTree& tree, NodeId node, const std::string& text) {
  for (NodeId child : tree.Node(node).children) {
    if (tree.Node(child).text == text) return child;
  }
  ADD_FAILURE() << "no child " << text;
  return -1;
}

// The users are given out of order and in mixed case, and the objects mix owners, type numbers and
// flags; with the switch off, only SCOTT's tables with flags 0 are listed, and with it on, only
// BIN$ab with flags 128 is.
Dictionary SmallDictionary() {
  Dictionary d;
  d.sysUsers = {{0, "SYS"}, {8, "scott"}, {5, "HR"}, {1, "PUBLIC"}};
  d.sysObjects = {
      {100, 100, 8, "EMP", 2, 0, ""},   {101, 101, 8, "DEPT", 2, 0, ""}, {102, 102, 8, "BIN$ab", 2, 128, ""},
      {103, 103, 8, "TMP", 2, 1, ""},   {104, 104, 5, "JOBS", 2, 0, ""}, {105, 105, 8, "RAISE", 7, 0, ""},
      {106, 106, 8, "bonus", 2, 0, ""}, {107, 107, 8, "TRG", 12, 0, ""}, {108, 108, 8, "TMP2", 2, 129, ""},
  };
  return d;
}

TEST(ObjectTreeFill, UsersUnderTheRootSortedAndReplacedByASecondLoad) {
  const Dictionary d = SmallDictionary();
  ObjectTree tree;
  AddUsersToTree(d, tree);
  const NodeId scott = ChildNamed(tree, tree.Root(), "scott");
  TreeView1Click(d, tree, scott, false);
  tree.selected = tree.Node(scott).children[0];

  // A second load rebuilds the user nodes, so SCOTT's expanded categories and the selected node go
  // away and the selection is cleared.
  AddUsersToTree(d, tree);
  // The sort ignores case, which puts "scott" between PUBLIC and SYS.
  EXPECT_EQ(ChildTexts(tree, tree.Root()),
            (std::vector<std::string>{"HR", "PUBLIC", "scott", "SYS"}));
  EXPECT_TRUE(tree.Node(tree.Root()).expanded);
  const NodeId hr = tree.Node(tree.Root()).children[0];
  // A user node carries the user number as data, image 0, and sits at level 1 below the root.
  EXPECT_EQ(tree.Node(hr).data, 5);
  EXPECT_EQ(tree.Node(hr).image, 0);
  EXPECT_EQ(tree.Level(hr), 1);
  for (NodeId user : tree.Node(tree.Root()).children) {
    EXPECT_TRUE(tree.Node(user).children.empty());
  }
  EXPECT_FALSE(tree.selected.has_value());
}

TEST(ObjectTreeFill, CategoriesOnceAndObjectsByOwnerTypeAndFlags) {
  const Dictionary d = SmallDictionary();
  struct Case {
    const char* category;
    bool showDropped;
    std::vector<std::string> objects;
  };
  const Case cases[] = {
      {"TABLE", false, {"bonus", "DEPT", "EMP"}},
      {"TABLE", true, {"BIN$ab"}},
      {"PROCEDURE", false, {"RAISE"}},
      {"FUNCTION", false, {}},
      {"TRIGGER", false, {"TRG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.category) + (c.showDropped ? " dropped" : ""));
    ObjectTree tree;
    AddUsersToTree(d, tree);
    const NodeId scott = ChildNamed(tree, tree.Root(), "scott");
    // The second click on the same user must not add the four categories again.
    TreeView1Click(d, tree, scott, c.showDropped);
    TreeView1Click(d, tree, scott, c.showDropped);
    ASSERT_EQ(ChildTexts(tree, scott),
              (std::vector<std::string>{"TABLE", "PROCEDURE", "FUNCTION", "TRIGGER"}));
    EXPECT_TRUE(tree.Node(scott).expanded);
    const NodeId category = ChildNamed(tree, scott, c.category);
    TreeView1Click(d, tree, category, c.showDropped);
    // A second click, even with the switch changed, adds nothing.
    TreeView1Click(d, tree, category, !c.showDropped);
    EXPECT_EQ(ChildTexts(tree, category), c.objects);
    for (NodeId object : tree.Node(category).children) {
      // Object nodes use image 5 and sit at level 3: root, user, category, object.
      EXPECT_EQ(tree.Node(object).image, 5);
      EXPECT_EQ(tree.Level(object), 3);
      // A leaf: clicking an object node adds nothing.
      TreeView1Click(d, tree, object, false);
      EXPECT_TRUE(tree.Node(object).children.empty());
    }
  }
  ObjectTree tree;
  AddUsersToTree(d, tree);
  const NodeId scott = ChildNamed(tree, tree.Root(), "scott");
  TreeView1Click(d, tree, scott, false);
  // The category nodes come in a fixed order, with images 1 to 4 and the object type number each
  // one lists as data.
  const int images[] = {1, 2, 3, 4};
  const std::int32_t types[] = {2, 7, 8, 12};
  for (std::size_t k = 0; k < 4; ++k) {
    const TreeNode& category = tree.Node(tree.Node(scott).children[k]);
    EXPECT_EQ(category.image, images[k]);
    EXPECT_EQ(category.data, types[k]);
  }
  const NodeId table = ChildNamed(tree, scott, "TABLE");
  TreeView1Click(d, tree, table, false);
  // An object node's data holds its object number, 100 for EMP.
  EXPECT_EQ(tree.Node(ChildNamed(tree, table, "EMP")).data, 100);
}

// ClearChildren removes only the given node's subtree, and a selection outside that subtree
// survives with its own children intact.
TEST(ObjectTree, ClearChildrenKeepsTheRestAndItsSelection) {
  ObjectTree tree;
  const NodeId a = tree.AddChild(tree.Root(), "A", 1, 0);
  const NodeId b = tree.AddChild(tree.Root(), "B", 2, 0);
  tree.AddChild(a, "A1", 3, 1);
  const NodeId b1 = tree.AddChild(b, "B1", 4, 1);
  tree.AddChild(b1, "B1x", 5, 5);
  tree.selected = b1;
  tree.ClearChildren(a);
  ASSERT_TRUE(tree.selected.has_value());
  EXPECT_EQ(tree.Node(*tree.selected).text, "B1");
  EXPECT_EQ(tree.Level(*tree.selected), 2);
  EXPECT_EQ(ChildTexts(tree, *tree.selected), std::vector<std::string>{"B1x"});
  EXPECT_TRUE(tree.Node(ChildNamed(tree, tree.Root(), "A")).children.empty());
  // Clearing B removes the selected B1 with it, so the selection is reset.
  tree.ClearChildren(ChildNamed(tree, tree.Root(), "B"));
  EXPECT_FALSE(tree.selected.has_value());
  EXPECT_FALSE(tree.Valid(3));
}

}  // namespace
}  // namespace kestrel
