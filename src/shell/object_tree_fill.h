// Filling the object tree from the loaded dictionary: the users under the root
// after a load, and a user's categories or a category's objects on first click.
#pragma once

#include "dictionary/dictionary_records.h"
#include "shell/object_tree.h"

namespace kestrel {

// Clears the root's children, adds every USER$ entry under the root, expands
// it and sorts the whole tree alphabetically.
void AddUsersToTree(const Dictionary& dictionary, ObjectTree& tree);

// A click on node: a user without children gets "TABLE", "PROCEDURE",
// "FUNCTION", "TRIGGER"; a category without children gets the user's objects
// of that type whose flags are exactly 128 with showDropped, else 0, sorted;
// a partitioned table gets its partitions (and a composite partition its
// subpartitions) under it in partition order, the nodes' data their OBJ#.
void TreeView1Click(const Dictionary& dictionary, ObjectTree& tree, NodeId node, bool showDropped);

}  // namespace kestrel
