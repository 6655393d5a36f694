// Lookups over the loaded dictionary's USER$ and OBJ$ arrays. Each is a
// linear pass: the arrays are asked a handful of times per command.
#include "dictionary/dictionary_queries.h"

#include <algorithm>
#include <set>

namespace kestrel {
namespace {

// Only 'A' to 'Z' are lowered; every other byte, including non-ASCII letters, is left as it is and
// so compares by its exact value.
char FoldAsciiCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The sizes are compared first, so std::equal never reads past the end of b; "Scott" matches
// "SCOTT", but "SCOTT" does not match "SCOTTY".
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldAsciiCase(x) == FoldAsciiCase(y);
         });
}

template <typename Record>
void SortByName(std::vector<const Record*>& records) {
  // The sort is stable, so names that NameOrderLess cannot tell apart keep the order the
  // dictionary array holds them in.
  std::stable_sort(records.begin(), records.end(), [](const Record* a, const Record* b) {
    return NameOrderLess(a->name, b->name);
  });
}

}  // namespace

bool NameOrderLess(std::string_view a, std::string_view b) {
  // Bytes are folded and then widened to unsigned char, so bytes above 127 sort after ASCII
  // letters rather than before them as negative chars.
  const auto folded = [](char c) { return static_cast<unsigned char>(FoldAsciiCase(c)); };
  const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char x, char y) { return folded(x) == folded(y); });
  // One name ran out with no folded difference. The shorter one comes first ("EMP" before
  // "EMPLOYEE"). Names of equal length differ only in case and fall back to an exact byte compare,
  // so "EMP" comes before "Emp" because 'M' is below 'm'.
  if (mismatch.first == a.end() || mismatch.second == b.end()) {
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
  }
  // The first differing folded byte decides: in "abc" against "ABD", 'c' is below 'd', so "abc"
  // comes first.
  return folded(*mismatch.first) < folded(*mismatch.second);
}

std::vector<const Trduser*> UsersInNameOrder(const Dictionary& dictionary) {
  std::vector<const Trduser*> users;
  users.reserve(dictionary.sysUsers.size());
  // The pointers point into sysUsers and stay valid only while that vector is not resized or
  // changed.
  for (const Trduser& user : dictionary.sysUsers) users.push_back(&user);
  SortByName(users);
  return users;
}

std::vector<const Trduser*> UsersNamed(const Dictionary& dictionary, std::string_view name) {
  std::vector<const Trduser*> users;
  for (const Trduser& user : dictionary.sysUsers) {
    if (user.name == name) users.push_back(&user);
  }
  return users;
}

const Trduser* FindUserByName(const Dictionary& dictionary, std::string_view name) {
  const std::vector<const Trduser*> exact = UsersNamed(dictionary, name);
  // An exact match wins outright, even when other users differ from name only in case.
  if (!exact.empty()) return exact.front();
  const Trduser* found = nullptr;
  for (const Trduser& user : dictionary.sysUsers) {
    if (!SameIgnoringAsciiCase(user.name, name)) continue;
    // A second match that ignores case makes the name ambiguous. With "Scott" and "SCOTT" present,
    // "scott" finds nullptr.
    if (found) return nullptr;
    found = &user;
  }
  return found;
}

const Trduser* FindUserByNumber(const Dictionary& dictionary, std::int32_t userNo) {
  for (const Trduser& user : dictionary.sysUsers) {
    if (user.userNo == userNo) return &user;
  }
  return nullptr;
}

std::vector<const Trdsysobjects*> ObjectsOfUser(const Dictionary& dictionary, std::int32_t userNo,
                                                std::int32_t type, bool dropped) {
  // The flags must equal this value exactly, so an object with any other flag bit is in neither
  // list.
  const std::int32_t wantedFlags = dropped ? kDroppedObjectFlags : 0;
  std::vector<const Trdsysobjects*> objects;
  for (const Trdsysobjects& object : dictionary.sysObjects) {
    if (object.ownerNo == userNo && object.typeNo == type && object.flags == wantedFlags) {
      objects.push_back(&object);
    }
  }
  SortByName(objects);
  return objects;
}

namespace {
// TAB$ PROPERTY: the table is an index-organized table's overflow segment.
constexpr std::int32_t kIotOverflowProperty = 0x200;
}  // namespace

bool IsIotOverflow(const TrdTAB& table) {
  // kMissingNumber is tested first so that a missing PROPERTY is never treated as a bit mask.
  return table.property != kMissingNumber && (table.property & kIotOverflowProperty) != 0;
}

const Trdsysobjects* TableOfOverflow(const Dictionary& dictionary, std::int32_t objNo) {
  for (const TrdTAB& table : dictionary.sysTables) {
    if (table.objNo == objNo && IsIotOverflow(table)) {
      // The first matching TAB$ row decides; the result is nullptr when its BOBJ# has no OBJ$
      // entry.
      return FindObjectByNumber(dictionary, table.baseObjNo);
    }
  }
  return nullptr;
}

std::vector<const Trdsysobjects*> TablesOfUser(const Dictionary& dictionary, std::int32_t userNo,
                                               bool dropped) {
  // The overflow object numbers are gathered once, so the filter below does one set lookup per
  // table.
  std::set<std::int32_t> overflows;
  for (const TrdTAB& table : dictionary.sysTables) {
    if (IsIotOverflow(table)) overflows.insert(table.objNo);
  }
  std::vector<const Trdsysobjects*> tables =
      ObjectsOfUser(dictionary, userNo, kObjectTypeTable, dropped);
  std::erase_if(tables, [&overflows](const Trdsysobjects* table) {
    return overflows.count(table->objNo) != 0;
  });
  return tables;
}

std::vector<const Trdsysobjects*> ObjectsNamed(const Dictionary& dictionary, std::int32_t userNo,
                                               std::string_view name, std::int32_t type,
                                               bool dropped) {
  std::vector<const Trdsysobjects*> objects = ObjectsOfUser(dictionary, userNo, type, dropped);
  // The compare here is exact, unlike the owner lookup. Because the sort is stable, the remaining
  // same-named objects keep their OBJ$ order.
  std::erase_if(objects, [name](const Trdsysobjects* object) { return object->name != name; });
  return objects;
}

const Trdsysobjects* FindObjectByQualifiedName(const Dictionary& dictionary,
                                               std::string_view qualified, std::int32_t type) {
  const auto dot = qualified.find('.');
  // The split is at the first dot, so "A.B.C" names owner "A" and object "B.C".
  if (dot == std::string_view::npos) return nullptr;
  const Trduser* owner = FindUserByName(dictionary, qualified.substr(0, dot));
  if (!owner) return nullptr;
  const std::vector<const Trdsysobjects*> objects =
      ObjectsNamed(dictionary, owner->userNo, qualified.substr(dot + 1), type, false);
  // Both no match and several matches give nullptr.
  return objects.size() == 1 ? objects.front() : nullptr;
}

const Trdsysobjects* FindObjectByNumber(const Dictionary& dictionary, std::int32_t objNo) {
  for (const Trdsysobjects& object : dictionary.sysObjects) {
    if (object.objNo == objNo) return &object;
  }
  return nullptr;
}

std::vector<std::int32_t> ObjectsNamingDataObject(const Dictionary& dictionary,
                                                  std::int32_t dataObjNo) {
  std::set<std::int32_t> named;
  // The generic lambda accepts any record array that has dataObjNo and objNo fields; the set drops
  // duplicates and keeps the numbers sorted.
  const auto take = [&](const auto& rows) {
    for (const auto& row : rows) {
      if (row.dataObjNo == dataObjNo) named.insert(row.objNo);
    }
  };
  take(dictionary.sysObjects);
  take(dictionary.sysTables);
  take(dictionary.sysIndexes);
  take(dictionary.tabParts);
  take(dictionary.tabSubParts);
  return {named.begin(), named.end()};
}

}  // namespace kestrel
