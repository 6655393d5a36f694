// A lookup the dictionary load makes: whether a user datafile's tablespace is ASSM.
#include <gtest/gtest.h>

#include "engine/dictionary_load.h"

namespace kestrel {
namespace {

TEST(TablespaceIsAssm, FollowsFileToTablespaceFlags) {
  Dictionary d;
  d.sysFiles = {{4, 5}, {5, 6}, {6, 9}, {4, 6}};
  d.sysTablespaces = {{5, "USERS", 0x20 | 0x40}, {6, "MSSM", 0x40}, {6, "LATER", 0x20}};
  EXPECT_EQ(TablespaceIsAssm(d, 4), 1);  // first FILE$ entry, ASSM tablespace
  EXPECT_EQ(TablespaceIsAssm(d, 5), 0);  // first TS$ entry of tablespace 6
  EXPECT_EQ(TablespaceIsAssm(d, 6), 1);  // tablespace missing from TS$
  EXPECT_EQ(TablespaceIsAssm(d, 7), 1);  // file missing from FILE$
}

}  // namespace
}  // namespace kestrel
