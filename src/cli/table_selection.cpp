// Finding a table named on the command line among its user's tables, in the
// order the dictionary lists them.
#include "cli/table_selection.h"

#include <climits>
#include <vector>

#include "cli/database_session.h"
#include "dictionary/dictionary_queries.h"

namespace kestrel::cli {

// The --obj value is checked before the positional names, so a bad number is reported first; it
// must be a decimal from 0 to INT32_MAX to fit the 32-bit object number.
std::optional<TableTarget> TableTargetFromArgs(const Args& args, std::string& why) {
  TableTarget target;
  const auto& positionals = args.positionals();
  if (auto text = args.value("--obj")) {
    const auto number = ParseDecimal<long long>(*text);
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
    // The last colon splits off the partition: "SCOTT.SALES:P1" gives partition "P1" and leaves
    // "SCOTT.SALES" to be checked for its dot, while "SCOTT.SALES:" is refused for its empty
    // partition.
    const auto colon = qualified.rfind(':');
    if (colon != std::string::npos) {
      if (colon + 1 == qualified.size()) {
        why = "name the partition as USER.TABLE:PARTITION";
        return std::nullopt;
      }
      target.partition = qualified.substr(colon + 1);
      qualified.resize(colon);
    }
    // Only the first dot is looked for, so "A.B.C" passes with user "A" and table "B.C"; a name
    // starting or ending with the dot is refused because either part would be empty.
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

const Trdsysobjects* FindTable(const Dictionary& dictionary, const TableTarget& target,
                               bool showDropped, std::string& why) {
  std::int32_t owner = 0;
  std::string tableName;
  if (target.qualified) {
    // The split is at the first dot, as TableTargetFromArgs checked it, so both parts are
    // non-empty here.
    const auto dot = target.qualified->find('.');
    const Trduser* user = FindUserByName(dictionary, target.qualified->substr(0, dot));
    tableName = target.qualified->substr(dot + 1);
    if (!user) {
      why = "no user " + target.qualified->substr(0, dot);
      return nullptr;
    }
    owner = user->userNo;
  } else {
    // By number alone: the owner comes from OBJ$.
    const Trdsysobjects* object = FindObjectByNumber(dictionary, *target.objNo);
    if (!object || !FindUserByNumber(dictionary, object->ownerNo)) {
      why = "no object " + std::to_string(*target.objNo) + " with an owner in USER$";
      return nullptr;
    }
    owner = object->ownerNo;
  }
  std::vector<const Trdsysobjects*> found;
  for (const Trdsysobjects* table :
       ObjectsOfUser(dictionary, owner, kObjectTypeTable, showDropped)) {
    // With a number, the table must have that object number and, when a name was also given, that
    // name too; with a name alone every table of that name counts, so several can match.
    if (target.objNo
            ? table->objNo == *target.objNo && (!target.qualified || table->name == tableName)
            : table->name == tableName) {
      found.push_back(table);
    }
  }
  const std::string shown =
      target.qualified ? *target.qualified : "object " + std::to_string(*target.objNo);
  if (found.empty()) {
    why = "no table " + shown + (showDropped ? " in the recycle bin" : "");
    return nullptr;
  }
  // Each match is listed, e.g. "2 tables are named SCOTT.EMP (object numbers 101 205); name one
  // with --obj N", so the user can pick one by number.
  if (found.size() > 1) {
    why = std::to_string(found.size()) + " tables are named " + shown + " (object numbers";
    for (const Trdsysobjects* table : found) why += " " + std::to_string(table->objNo);
    why += "); name one with --obj N";
    return nullptr;
  }
  // A table found to be an index-organized table's overflow segment is refused, and the message
  // names the table to read instead.
  if (const Trdsysobjects* iot = TableOfOverflow(dictionary, found.front()->objNo)) {
    why = shown + " is the overflow segment of the index-organized table " + iot->name +
          ", whose rows hold its values: read " + iot->name;
    return nullptr;
  }
  return found.front();
}

}  // namespace kestrel::cli
