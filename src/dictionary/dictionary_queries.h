// Questions put to a loaded dictionary by name or number: a user, a user's
// objects of one type, an object. Plain functions over Dictionary; results
// point into it and stay valid while it is not changed.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "dictionary/dictionary_records.h"

namespace kestrel {

// OBJ$ TYPE# of the objects a user's list is asked for.
inline constexpr std::int32_t kObjectTypeTable = 2;
inline constexpr std::int32_t kObjectTypeProcedure = 7;
inline constexpr std::int32_t kObjectTypeFunction = 8;
inline constexpr std::int32_t kObjectTypeTrigger = 12;

// OBJ$ FLAGS of an object dropped into the recycle bin.
inline constexpr std::int32_t kDroppedObjectFlags = 128;

// The order names are listed in: alphabetical without regard to ASCII case
// (other bytes by value), a name that is a prefix of another first, names
// equal but for case by their exact bytes. Equal names stay in the order the
// dictionary holds them.
bool NameOrderLess(std::string_view a, std::string_view b);

// Every USER$ entry in name order.
std::vector<const Trduser*> UsersInNameOrder(const Dictionary& dictionary);

// The users whose name is exactly name, in USER$ order.
std::vector<const Trduser*> UsersNamed(const Dictionary& dictionary, std::string_view name);

// The user called name: the first one named exactly so, else the one user
// whose name equals it without regard to ASCII case (Oracle keeps unquoted
// names in upper case); nullptr when there is none, or several that differ
// from name only in case.
const Trduser* FindUserByName(const Dictionary& dictionary, std::string_view name);

// The first USER$ entry with that number, or nullptr.
const Trduser* FindUserByNumber(const Dictionary& dictionary, std::int32_t userNo);

// The objects of user userNo with OBJ$ TYPE# type, in name order: those
// whose OBJ$ flags are exactly kDroppedObjectFlags when dropped is set,
// else those whose flags are 0 (an object with any other flag is in
// neither list).
std::vector<const Trdsysobjects*> ObjectsOfUser(const Dictionary& dictionary, std::int32_t userNo,
                                                std::int32_t type, bool dropped);

// The tables of ObjectsOfUser whose rows are read by their own name: an
// index-organized table's overflow segment (SYS_IOT_OVER_n, TAB$ PROPERTY
// 0x200) is left out, its rows being read with its table's.
std::vector<const Trdsysobjects*> TablesOfUser(const Dictionary& dictionary, std::int32_t userNo,
                                               bool dropped);

// Whether TAB$ marks the table as an index-organized table's overflow segment.
bool IsIotOverflow(const TrdTAB& table);

// The index-organized table whose overflow segment table objNo is (its TAB$
// BOBJ#), or nullptr when objNo is no overflow segment.
const Trdsysobjects* TableOfOverflow(const Dictionary& dictionary, std::int32_t objNo);

// Those of ObjectsOfUser named exactly name, in OBJ$ order.
std::vector<const Trdsysobjects*> ObjectsNamed(const Dictionary& dictionary, std::int32_t userNo,
                                               std::string_view name, std::int32_t type,
                                               bool dropped);

// The one object of the type, not in the recycle bin, that "OWNER.NAME"
// names (the owner as FindUserByName finds it, the name exact, split at the
// first dot); nullptr when there is none or more than one.
const Trdsysobjects* FindObjectByQualifiedName(const Dictionary& dictionary,
                                               std::string_view qualified, std::int32_t type);

// The first OBJ$ entry with that object number, or nullptr.
const Trdsysobjects* FindObjectByNumber(const Dictionary& dictionary, std::int32_t objNo);

// The objects whose OBJ$, TAB$, IND$, TABPART$ or TABSUBPART$ row names data
// object dataObjNo, each once, in ascending order.
std::vector<std::int32_t> ObjectsNamingDataObject(const Dictionary& dictionary,
                                                  std::int32_t dataObjNo);

}  // namespace kestrel
