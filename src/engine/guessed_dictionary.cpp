#include "engine/guessed_dictionary.h"

#include <algorithm>
#include <cmath>

#include "engine/table_to_read.h"

namespace kestrel {
namespace {

constexpr std::int32_t kTableObjectType = 2;
constexpr std::int32_t kImplicitCharsetForm = 1;
// IND$ type bit of the index holding an index-organized table's rows, and
// TAB$ PROPERTY of such a table (docs/format/iot.md).
constexpr std::int32_t kIotIndexType = 4;
constexpr std::int32_t kIotProperty = 0x40;
constexpr std::int32_t kIotOverflowProperty = 0x200;
constexpr std::int32_t kLobLength = 4000;
// A user number far from the ones Oracle hands out, when none is free below.
constexpr std::int32_t kFirstGuessedOwnerNo = 1000;

std::int32_t OwnerFor(Dictionary& dictionary) {
  std::int32_t highest = kFirstGuessedOwnerNo - 1;
  for (const Trduser& user : dictionary.sysUsers) {
    if (user.name == kGuessedOwner) return user.userNo;
    highest = std::max(highest, user.userNo);
  }
  dictionary.sysUsers.push_back({highest + 1, kGuessedOwner});
  return highest + 1;
}

Trdsyscolumns ColumnDefinition(std::int32_t objNo, std::size_t position,
                               const GuessedColumn& guess) {
  Trdsyscolumns column;
  column.objNo = objNo;
  column.colNo = static_cast<std::int32_t>(position + 1);
  column.segColNo = column.colNo;
  column.intColNo = column.colNo;
  column.name = "COL" + std::to_string(position + 1);
  column.typeNo = guess.typeNo;
  column.length = guess.length;
  column.precisionNo = kMissingNumber;
  column.scale = kMissingNumber;
  column.nullFlag = 0;
  switch (guess.typeNo) {
    case oracle_type::kNumber:
      column.length = 22;
      break;
    case oracle_type::kDate:
      column.length = 7;
      break;
    case oracle_type::kTimestamp:
      column.length = 11;
      column.scale = guess.scale;
      break;
    case oracle_type::kTimestampTz:
      column.length = 13;
      column.scale = guess.scale;
      break;
    case oracle_type::kIntervalYearToMonth:
      column.length = 5;
      column.precisionNo = guess.precision;
      column.scale = 0;
      break;
    case oracle_type::kIntervalDayToSecond:
      column.length = 11;
      column.precisionNo = guess.precision;
      column.scale = guess.scale;
      break;
    case oracle_type::kBinaryFloat:
      column.length = 4;
      break;
    case oracle_type::kBinaryDouble:
      column.length = 8;
      break;
    case oracle_type::kVarchar2:
      column.charsetId = guess.charsetId;
      column.charsetForm = guess.charsetForm;
      // SPARE3, the length in characters: two bytes each in AL16UTF16.
      column.spare3 = guess.charsetForm == kImplicitCharsetForm ? guess.length : guess.length / 2;
      break;
    case oracle_type::kClob:
      column.charsetId = guess.charsetId;
      column.charsetForm = guess.charsetForm;
      column.length = kLobLength;
      break;
    case oracle_type::kBlob:
      column.length = kLobLength;
      break;
    default:
      break;
  }
  return column;
}

// The usual length of a type whose values were not seen at this length.
std::int32_t UsualLength(std::int32_t typeNo) {
  switch (typeNo) {
    case oracle_type::kNumber:
      return 22;
    case oracle_type::kDate:
      return 7;
    case oracle_type::kTimestamp:
    case oracle_type::kIntervalDayToSecond:
      return 11;
    case oracle_type::kTimestampTz:
      return 13;
    case oracle_type::kIntervalYearToMonth:
      return 5;
    case oracle_type::kBinaryFloat:
      return 4;
    case oracle_type::kBinaryDouble:
      return 8;
    default:
      return 4000;
  }
}

// The column definitions COL$ still holds for the table TAB$ places in the
// group's segment (and table of its cluster); empty when there is none.
// Sets group.columnsOfObject to that table's object number when found.
std::vector<Trdsyscolumns> SurvivingColumns(const Dictionary& dictionary, GuessedGroup& group) {
  if (group.indexOrganized) {
    // An index-organized table's segment is its index's: IND$ names the table.
    for (const Trdindex& index : dictionary.sysIndexes) {
      if (index.dataObjNo != group.dataObjectNo || (index.typeNo & kIotIndexType) == 0) continue;
      std::vector<Trdsyscolumns> columns = LoadColumnDefinitions(dictionary, index.baseObjNo);
      if (columns.empty()) continue;
      group.columnsOfObject = index.baseObjNo;
      return columns;
    }
    return {};
  }
  for (const TrdTAB& table : dictionary.sysTables) {
    const std::int32_t tableIndex =
        table.clusterTableNo == kMissingNumber ? 0 : table.clusterTableNo;
    if (table.dataObjNo != group.dataObjectNo || tableIndex != group.tableIndex) continue;
    std::vector<Trdsyscolumns> columns = LoadColumnDefinitions(dictionary, table.objNo);
    if (columns.empty()) continue;
    group.columnsOfObject = table.objNo;
    return columns;
  }
  return {};
}

}  // namespace

std::set<std::int32_t> NamedDataObjects(const Dictionary& dictionary) {
  std::set<std::int32_t> inTab;
  for (const TrdTAB& table : dictionary.sysTables) inTab.insert(table.objNo);
  std::set<std::int32_t> named;
  for (const Trdsysobjects& object : dictionary.sysObjects) {
    // A table is only read through its TAB$ row; any other object's segment
    // (cluster, index, partition, LOB) is known by its OBJ$ row alone.
    if (object.typeNo == kTableObjectType && inTab.count(object.objNo) == 0) continue;
    named.insert(object.dataObjNo);
  }
  return named;
}

std::size_t AddGuessedGroups(LoadedDatabase& db, const EventLog& log) {
  db.guessedGroups.clear();
  if (db.fromSegmentHeaders) return 0;
  GuessSettings settings;
  settings.firstFile = db.withoutSystemFile ? 0 : 1;
  if (!db.withoutSystemFile) settings.named = NamedDataObjects(db.dictionary);
  settings.utf8CharsetId = db.charsets.idOf("AL32UTF8");
  settings.singleByteCharsetId = db.charsets.idOf("WE8MSWIN1252");
  if (!db.nlsCharacterSet.empty()) settings.textCharsetId = db.charsets.idOf(db.nlsCharacterSet);
  if (settings.textCharsetId < 0) settings.textCharsetId = 0;
  std::vector<GuessedGroup> groups = FindGuessedGroups(db.files, settings);
  if (groups.empty()) return 0;

  Dictionary& dictionary = db.dictionary;
  const std::int32_t owner = OwnerFor(dictionary);
  std::set<std::int32_t> taken;
  // Every object number any dictionary row still carries: a table whose
  // OBJ$ row is lost may keep its TAB$ and COL$ rows, which must not become
  // the group's.
  for (const Trdsysobjects& object : dictionary.sysObjects) taken.insert(object.objNo);
  for (const TrdTAB& table : dictionary.sysTables) taken.insert(table.objNo);
  for (const Trdsyscolumns& column : dictionary.sysColumns) taken.insert(column.objNo);
  for (const Trdindex& index : dictionary.sysIndexes) taken.insert(index.objNo);
  std::int32_t nextFree = taken.empty() ? 1 : *taken.rbegin() + 1;
  for (const GuessedGroup& group : groups) nextFree = std::max(nextFree, group.dataObjectNo + 1);

  for (GuessedGroup& group : groups) {
    group.name = "OBJ_" + std::to_string(group.dataObjectNo);
    if (group.tableIndex > 0) group.name += "_" + std::to_string(group.tableIndex);
    // The object number is the data object number, as for a table never
    // truncated, unless another object already carries it.
    group.objectNo = taken.count(group.dataObjectNo) == 0 ? group.dataObjectNo : nextFree++;
    taken.insert(group.objectNo);

    Trdsysobjects object;
    object.objNo = group.objectNo;
    object.dataObjNo = group.dataObjectNo;
    object.ownerNo = owner;
    object.name = group.name;
    object.typeNo = kTableObjectType;
    dictionary.sysObjects.push_back(object);
    TrdTAB table;
    table.objNo = group.objectNo;
    table.dataObjNo = group.dataObjectNo;
    table.clusterTableNo = group.tableIndex;
    if (group.indexOrganized) {
      // As Oracle keeps one: no segment of the table's own, its rows in the
      // leaves of an index whose IND$ row names the table and the segment.
      table.dataObjNo = kMissingNumber;
      table.property = kIotProperty;
      Trdindex index;
      index.objNo = nextFree++;
      taken.insert(index.objNo);
      index.dataObjNo = group.dataObjectNo;
      index.baseObjNo = group.objectNo;
      index.typeNo = kIotIndexType;
      dictionary.sysIndexes.push_back(index);
      if (group.overflowDataObjectNo != 0) {
        // The overflow segment's TAB$ row: its table is the IOT (BOBJ#).
        TrdTAB overflow;
        overflow.objNo = nextFree++;
        taken.insert(overflow.objNo);
        overflow.dataObjNo = group.overflowDataObjectNo;
        overflow.baseObjNo = group.objectNo;
        overflow.property = kIotOverflowProperty;
        dictionary.sysTables.push_back(overflow);
      }
    }
    // COL$ rows of a table whose TAB$ row survived are better than a guess.
    std::vector<Trdsyscolumns> kept = SurvivingColumns(dictionary, group);
    dictionary.sysTables.push_back(table);
    for (Trdsyscolumns& column : kept) {
      column.objNo = group.objectNo;
      dictionary.sysColumns.push_back(std::move(column));
    }
    for (std::size_t i = 0; kept.empty() && i < group.columns.size(); ++i) {
      dictionary.sysColumns.push_back(ColumnDefinition(group.objectNo, i, group.columns[i]));
    }
    log.write("guessed table " + std::string(kGuessedOwner) + "." + group.name + " (data object " +
              std::to_string(group.dataObjectNo) + "): " + std::to_string(group.blocks) +
              (group.indexOrganized ? " index-organized leaf blocks, " : " blocks, ") + std::to_string(group.rows) + " rows; " + GuessedColumnsText(group));
    if (group.columnsOfObject != 0) {
      log.write(std::string(kGuessedOwner) + "." + group.name + " is read with the COL$ columns of object " +
                std::to_string(group.columnsOfObject) + ", whose TAB$ row places it there");
    }
  }
  db.guessedGroups = std::move(groups);
  return db.guessedGroups.size();
}

std::size_t LoadGuessedDictionary(LoadedDatabase& db, const EventLog& log) {
  db.dictionary = Dictionary{};
  db.nlsCharacterSet.clear();
  db.nlsNcharCharacterSet.clear();
  db.nlsRdbmsVersion.clear();
  log.write("opened " + std::to_string(db.files.dataFiles.size()) +
            " datafiles without the SYSTEM datafile, block size " +
            std::to_string(db.files.blockSize) +
            (db.files.byteSwap ? ", big-endian" : ", little-endian") +
            "; tables are guessed from their blocks");
  return AddGuessedGroups(db, log);
}

const GuessedGroup* GuessedGroupOf(const LoadedDatabase& db, std::int32_t objNo) {
  for (const GuessedGroup& group : db.guessedGroups) {
    if (group.objectNo == objNo) return &group;
  }
  return nullptr;
}

std::vector<Trdsyscolumns> OverrideColumns(const std::vector<Trdsyscolumns>& current,
                                           const std::vector<Trdsyscolumns>& given) {
  std::vector<Trdsyscolumns> columns;
  for (const Trdsyscolumns& wanted : given) {
    Trdsyscolumns column;
    column.colNo = static_cast<std::int32_t>(columns.size() + 1);
    column.name = "COL" + std::to_string(wanted.segColNo);
    column.length = UsualLength(wanted.typeNo);
    column.precisionNo = kMissingNumber;
    column.scale = wanted.typeNo == oracle_type::kTimestamp ? 9 : kMissingNumber;
    for (const Trdsyscolumns& old : current) {
      if (old.segColNo != wanted.segColNo) continue;
      column = old;
      if (old.typeNo != wanted.typeNo) {
        column.length = UsualLength(wanted.typeNo);
        column.precisionNo = kMissingNumber;
        column.scale = wanted.typeNo == oracle_type::kTimestamp ? 9 : kMissingNumber;
      }
      break;
    }
    column.segColNo = wanted.segColNo;
    column.intColNo = column.colNo;
    column.typeNo = wanted.typeNo;
    // A character column named without its set keeps the one it had.
    if (wanted.charsetId != 0) {
      column.charsetId = wanted.charsetId;
      column.charsetForm = kImplicitCharsetForm;
    }
    columns.push_back(column);
  }
  return columns;
}

std::string GuessedColumnsText(const GuessedGroup& group) {
  if (group.columnsOfObject != 0) {
    return "columns of object " + std::to_string(group.columnsOfObject) + " from COL$";
  }
  std::string text;
  for (std::size_t i = 0; i < group.columns.size(); ++i) {
    const GuessedColumn& column = group.columns[i];
    if (i > 0) text += ", ";
    // The evidence itself, not a bare share: "3 of 3 values" says how much
    // a guess rests on.
    const auto clean = static_cast<std::int64_t>(
        std::floor(column.confidence * static_cast<double>(column.values) + 0.5));
    text += "COL" + std::to_string(i + 1) + " " +
            GuessedTypeName(column.typeNo, column.charsetForm) +
            (column.values == 0 ? std::string(" (no values)")
                                : " (" + std::to_string(clean) + " of " +
                                      std::to_string(column.values) +
                                      (column.values == 1 ? " value)" : " values)"));
  }
  return text;
}

}  // namespace kestrel
