// The dictionary's lookups by name and number: the name order, users by name
// (exact, then without regard to case), a user's objects by type and recycle
// bin, and objects by OWNER.NAME or number.
#include "dictionary/dictionary_queries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel {
namespace {

template <typename Record>
std::vector<std::string> Names(const std::vector<const Record*>& records) {
  std::vector<std::string> names;
  for (const Record* record : records) names.push_back(record->name);
  return names;
}

std::vector<std::int32_t> ObjectNumbers(const std::vector<const Trdsysobjects*>& objects) {
  std::vector<std::int32_t> numbers;
  for (const Trdsysobjects* object : objects) numbers.push_back(object->objNo);
  return numbers;
}

// Fixture for the query tests, with rows chosen for edge cases. User 8 is stored in lower case so
// only a case-blind lookup finds it as "SCOTT", and users 9 and 10 differ only in case. Objects
// 100 and 109 are two EMP tables of user 8. The last row reuses object number 100 under user 5.
// The expectations below show that only flag 0 counts as live and only 128 as dropped, so the rows
// with 1 and 129 appear in neither list.
Dictionary SmallDictionary() {
  Dictionary d;
  d.sysUsers = {{0, "SYS"}, {8, "scott"}, {5, "HR"}, {1, "PUBLIC"}, {9, "Mixed"}, {10, "MIXED"}};
  d.sysObjects = {
      {100, 100, 8, "EMP", 2, 0, ""},      {101, 101, 8, "DEPT", 2, 0, ""},
      {102, 102, 8, "BIN$ab", 2, 128, ""}, {103, 103, 8, "TMP", 2, 1, ""},
      {104, 104, 5, "JOBS", 2, 0, ""},     {105, 105, 8, "RAISE", 7, 0, ""},
      {106, 106, 8, "bonus", 2, 0, ""},    {107, 107, 8, "TRG", 12, 0, ""},
      {108, 108, 8, "TMP2", 2, 129, ""},   {109, 109, 8, "EMP", 2, 0, ""},
      {100, 100, 5, "OTHER", 2, 0, ""},
  };
  return d;
}

// The expected answers give this rule: fold ASCII letters to lower case and compare bytes; if the
// folded names are equal, compare the raw bytes. For example, "bonus" < "DEPT" because 'b' < 'd'
// after folding, and "AB" < "ab" because 'A' (0x41) < 'a' (0x61).
TEST(NameOrder, FoldsAsciiCaseOnlyAndIsTotal) {
  const struct {
    const char* a;
    const char* b;
    bool less;
  } cases[] = {
      {"bonus", "DEPT", true},
      {"DEPT", "bonus", false},
      {"AB", "ab", true},  // equal but for case: by their bytes
      {"ab", "AB", false},
      {"A", "ab", true},  // a prefix first
      {"ab", "A", false},
      {"_X", "Z", true},  // letters fold to lower case, which sorts after '_'
      {"Z", "_X", false},
      {"Z", "\xc3\x89", true},  // other bytes by value
      {"", "A", true},
      {"SAME", "SAME", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " < " + c.b);
    EXPECT_EQ(NameOrderLess(c.a, c.b), c.less);
  }
}

TEST(UserQueries, ListedInNameOrderAndFoundByNameOrNumber) {
  Dictionary d = SmallDictionary();
  // A second "HR" with a higher number checks that equal names keep their USER$ order and that
  // UsersNamed returns both.
  d.sysUsers.push_back({11, "HR"});
  const std::vector<const Trduser*> users = UsersInNameOrder(d);
  // "MIXED" comes before "Mixed" because they are equal after folding and 'I' (0x49) is less than
  // 'i' (0x69) in the raw bytes.
  EXPECT_EQ(Names(users),
            (std::vector<std::string>{"HR", "HR", "MIXED", "Mixed", "PUBLIC", "scott", "SYS"}));
  EXPECT_EQ(users[0]->userNo, 5);  // equal names keep USER$ order
  EXPECT_EQ(users[1]->userNo, 11);

  // An exact match wins, even when two users share the name. A case-blind match counts only when
  // it is unique, so "SCOTT" finds 8 but "mixed" matches both 9 and 10 and finds none.
  const struct {
    const char* name;
    std::int32_t userNo;  // -1: none
  } cases[] = {
      {"scott", 8},   {"SCOTT", 8},  {"Scott", 8},  {"HR", 5},  // first of two exact names
      {"Mixed", 9},   {"MIXED", 10}, {"mixed", -1},             // two that differ only in case
      {"SCOTT2", -1}, {"", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Trduser* user = FindUserByName(d, c.name);
    EXPECT_EQ(user ? user->userNo : -1, c.userNo);
  }
  // UsersNamed compares exactly, with no case-blind fallback.
  EXPECT_EQ(UsersNamed(d, "HR").size(), 2u);
  EXPECT_TRUE(UsersNamed(d, "hr").empty());
  ASSERT_NE(FindUserByNumber(d, 5), nullptr);
  EXPECT_EQ(FindUserByNumber(d, 5)->name, "HR");
  EXPECT_EQ(FindUserByNumber(d, 7), nullptr);
}

TEST(ObjectQueries, AUsersObjectsByTypeAndRecycleBinInNameOrder) {
  const Dictionary d = SmallDictionary();
  const struct {
    const char* name;
    std::int32_t type;
    bool dropped;
    std::vector<std::int32_t> objects;
  } cases[] = {
      {"tables", kObjectTypeTable, false, {106, 101, 100, 109}},
      {"dropped tables", kObjectTypeTable, true, {102}},
      {"procedures", kObjectTypeProcedure, false, {105}},
      {"functions", kObjectTypeFunction, false, {}},
      {"triggers", kObjectTypeTrigger, false, {107}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Tables come back in name order: bonus, DEPT, EMP, EMP. The two EMP rows keep their OBJ$
    // order, 100 then 109.
    EXPECT_EQ(ObjectNumbers(ObjectsOfUser(d, 8, c.type, c.dropped)), c.objects);
  }
  EXPECT_EQ(ObjectNumbers(ObjectsNamed(d, 8, "EMP", kObjectTypeTable, false)),
            (std::vector<std::int32_t>{100, 109}));
  EXPECT_TRUE(ObjectsNamed(d, 8, "emp", kObjectTypeTable, false).empty());
  // A recycle-bin object is found by name only when dropped is true.
  EXPECT_TRUE(ObjectsNamed(d, 8, "BIN$ab", kObjectTypeTable, false).empty());
  EXPECT_EQ(ObjectNumbers(ObjectsNamed(d, 8, "BIN$ab", kObjectTypeTable, true)),
            std::vector<std::int32_t>{102});
}

TEST(ObjectQueries, OneObjectByQualifiedNameOrNumber) {
  const Dictionary d = SmallDictionary();
  const struct {
    const char* qualified;
    std::int32_t type;
    std::int32_t objNo;  // -1: none
  } cases[] = {
      {"scott.DEPT", kObjectTypeTable, 101},
      {"SCOTT.DEPT", kObjectTypeTable, 101},
      {"HR.JOBS", kObjectTypeTable, 104},
      {"SCOTT.RAISE", kObjectTypeProcedure, 105},
      {"SCOTT.RAISE", kObjectTypeTable, -1},
      {"SCOTT.EMP", kObjectTypeTable, -1},     // two tables of that name
      {"SCOTT.BIN$ab", kObjectTypeTable, -1},  // in the recycle bin
      {"SCOTT.dept", kObjectTypeTable, -1},
      {"NOBODY.DEPT", kObjectTypeTable, -1},
      {"SCOTTDEPT", kObjectTypeTable, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.qualified);
    const Trdsysobjects* object = FindObjectByQualifiedName(d, c.qualified, c.type);
    EXPECT_EQ(object ? object->objNo : -1, c.objNo);
  }
  ASSERT_NE(FindObjectByNumber(d, 100), nullptr);
  // Object number 100 also belongs to user 5's OTHER, which comes later in OBJ$.
  EXPECT_EQ(FindObjectByNumber(d, 100)->name, "EMP");  // the first of two OBJ$ rows
  EXPECT_EQ(FindObjectByNumber(d, 99), nullptr);
}

}  // namespace
}  // namespace kestrel
