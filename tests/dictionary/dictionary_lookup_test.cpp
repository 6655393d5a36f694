// Lookups the "2 tables" run makes in the loaded dictionary: where an object's
// segment header is, and whether a user datafile's tablespace is ASSM.
#include <gtest/gtest.h>

#include "shell/load_dictionary.h"

namespace kestrel {
namespace {

TEST(LocateSegmentHeader, TakesTheFirstTabEntryOrItsTypeFourIndex) {
  Workspace ws(EventLog("/nonexistent"), Settings{});
  Dictionary& d = ws.dictionary;
  d.sysTables = {{10, 10, 1, 100, 0},
                 {10, 10, 2, 200, 0},
                 {11, kMissingNumber, 1, 110, kMissingNumber},
                 {12, kMissingNumber, 1, 120, 0}};
  // objNo, dataObjNo, baseObjNo, headerFile, headerBlock, typeNo
  d.sysIndexes = {{50, 50, 11, 3, 300, 1},
                  {51, 51, 11, 3, 310, 6},  // bit 4 set but not exactly 4
                  {52, 52, 11, 3, 320, 4},
                  {53, 53, 11, 3, 330, 4},
                  {54, 54, 12, 3, 340, 1}};
  struct Case {
    std::int32_t objNo;
    bool found;
    std::int32_t file;
    std::int32_t block;
  };
  const Case cases[] = {
      {10, true, 1, 100},   // first TAB$ entry wins
      {11, true, 3, 320},   // no segment of its own: its first type-4 index
      {12, true, 1, 120},   // no type-4 index: the TAB$ header stays
      {13, false, 7, 777},  // missing: nothing changes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objNo);
    ws.segHeaderFile = 7;
    ws.segHeaderBlock = 777;
    EXPECT_EQ(LocateSegmentHeader(ws, c.objNo), c.found);
    EXPECT_EQ(ws.segHeaderFile, c.file);
    EXPECT_EQ(ws.segHeaderBlock, c.block);
  }
}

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
