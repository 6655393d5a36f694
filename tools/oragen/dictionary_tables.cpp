// Column lists of the dictionary tables.
#include "oragen/dictionary_tables.h"

#include <stdexcept>

#include "oragen/values.h"

namespace oragen::dict {
namespace {

// Only the name and nullability are set, so the type, length and charset of a number column come
// from ColumnDef's defaults.
ColumnDef NumberColumn(const char* name, bool notNull = false) {
  ColumnDef column;
  column.name = name;
  column.notNull = notNull;
  return column;
}

// Builds a VARCHAR2 column whose character length equals its byte length, in the given character
// set.
ColumnDef TextColumn(const char* name, std::int32_t length, std::int32_t charsetId,
                     bool notNull = false) {
  ColumnDef column;
  column.name = name;
  column.typeNo = typecode::kVarchar2;
  column.length = length;
  column.charsetId = charsetId;
  // Form 1 is used for every text column built here. The LONG DEFAULT$ column of COL$ is given the
  // same form below.
  column.charsetForm = 1;
  column.charLength = length;
  column.notNull = notNull;
  return column;
}

// A DATE column takes its fixed 7-byte length. It has no charset and is always nullable.
ColumnDef DateColumn(const char* name) {
  ColumnDef column;
  column.name = name;
  column.typeNo = typecode::kDate;
  column.length = 7;
  return column;
}

// Columns by a compact signature: N number, S short text (30), L long text
// (4000), D date.
std::vector<ColumnDef> Columns(std::int32_t charsetId,
                               std::initializer_list<std::pair<const char*, char>> list) {
  // The letters map to columns as follows: S gives text of length 30, L gives text of length 4000,
  // N gives a number and D gives a date. The output keeps the list's order, which becomes COL#
  // order.
  std::vector<ColumnDef> columns;
  for (const auto& [name, kind] : list) {
    switch (kind) {
      case 'N':
        columns.push_back(NumberColumn(name));
        break;
      case 'S':
        columns.push_back(TextColumn(name, 30, charsetId));
        break;
      case 'L':
        columns.push_back(TextColumn(name, 4000, charsetId));
        break;
      case 'D':
        columns.push_back(DateColumn(name));
        break;
      // Any other letter is a mistake in a table list in this file, so it throws std::logic_error
      // rather than invalid_argument.
      default:
        throw std::logic_error("oragen: unknown dictionary column kind");
    }
  }
  return columns;
}

// COL$ needs extra work after Columns. Its stored order differs from COL# order, some columns are
// NOT NULL, and SPARE4 and SPARE5 are shorter than the L default.
std::vector<ColumnDef> ColColumns(std::int32_t charsetId) {
  std::vector<ColumnDef> columns =
      Columns(charsetId,
              {{"OBJ#", 'N'},         {"COL#", 'N'},        {"SEGCOL#", 'N'}, {"SEGCOLLENGTH", 'N'},
               {"OFFSET", 'N'},       {"NAME", 'S'},        {"TYPE#", 'N'},   {"LENGTH", 'N'},
               {"FIXEDSTORAGE", 'N'}, {"PRECISION#", 'N'},  {"SCALE", 'N'},   {"NULL$", 'N'},
               {"DEFLENGTH", 'N'},    {"DEFAULT$", 'N'},    {"INTCOL#", 'N'}, {"PROPERTY", 'N'},
               {"CHARSETID", 'N'},    {"CHARSETFORM", 'N'}, {"SPARE1", 'N'},  {"SPARE2", 'N'},
               {"SPARE3", 'N'},       {"SPARE4", 'L'},      {"SPARE5", 'L'},  {"SPARE6", 'D'}});
  // Each column's stored position starts equal to its COL# (1-based). The two lines below then
  // swap positions 14 and 24.
  for (std::size_t i = 0; i < columns.size(); ++i) {
    columns[i].segColNo = static_cast<std::int32_t>(i + 1);
  }
  // Index 13 is DEFAULT$ (COL# 14). It becomes a LONG with length 0, keeps the text charset, and
  // is stored as column 24, the last.
  ColumnDef& defaultText = columns[13];
  defaultText.typeNo = typecode::kLong;
  defaultText.length = 0;
  defaultText.charsetId = charsetId;
  defaultText.charsetForm = 1;
  defaultText.segColNo = 24;
  // Index 23 is SPARE6, the date. It takes stored position 14, the slot DEFAULT$ gave up, so the
  // stored positions still cover 1..24 once each.
  columns[23].segColNo = 14;
  // Indexes 21 and 22 are SPARE4 and SPARE5. They drop from the L default of 4000 to 1000 in both
  // byte and character length.
  columns[21].length = columns[22].length = 1000;
  columns[21].charLength = columns[22].charLength = 1000;
  // These 0-based indexes are OBJ#, COL#, SEGCOL#, SEGCOLLENGTH, OFFSET, NAME, TYPE#, LENGTH,
  // FIXEDSTORAGE, NULL$, INTCOL# and PROPERTY.
  for (int notNull : {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 14, 15}) columns[notNull].notNull = true;
  return columns;
}

}  // namespace

// The list is built once, on the first call, as a function-local static, and every call returns
// the same vector.
const std::vector<DictionaryTable>& DictionaryTables() {
  // Rows give object number, name, cluster object and table number inside the cluster. TAB$, IND$
  // and COL$ share C_OBJ#, at table numbers 1, 3 and 5. A cluster of 0 with table 0 marks a heap
  // table.
  static const std::vector<DictionaryTable> tables = {
      {kTab, "TAB$", kClusterObj, kTabTableNo},
      {kInd, "IND$", kClusterObj, kIndTableNo},
      {kCol, "COL$", kClusterObj, kColTableNo},
      {kTs, "TS$", kClusterTs, kTsTableNo},
      {kUser, "USER$", kClusterUser, kUserTableNo},
      {kFile, "FILE$", 0, 0},
      {kObj, "OBJ$", 0, 0},
      {kSource, "SOURCE$", 0, 0},
      {kProps, "PROPS$", 0, 0},
  };
  return tables;
}

// Kept apart from DictionaryTables so that callers can add these three heap tables only when
// partitioned tables exist.
const std::vector<DictionaryTable>& PartitionDictionaryTables() {
  static const std::vector<DictionaryTable> tables = {
      {kTabPart, "TABPART$", 0, 0},
      {kTabComPart, "TABCOMPART$", 0, 0},
      {kTabSubPart, "TABSUBPART$", 0, 0},
  };
  return tables;
}

// These five are likewise heap tables, each with cluster and table number 0, returned from a
// static that is built on its first call.
const std::vector<DictionaryTable>& LobDictionaryTables() {
  static const std::vector<DictionaryTable> tables = {
      {kLob, "LOB$", 0, 0},         {kLobFrag, "LOBFRAG$", 0, 0},
      {kLobCompPart, "LOBCOMPPART$", 0, 0}, {kIndPart, "INDPART$", 0, 0},
      {kIndSubPart, "INDSUBPART$", 0, 0}};
  return tables;
}

// Each call builds and returns a fresh vector, so callers may change the columns they get. The
// charset applies to every S and L column.
std::vector<ColumnDef> DictionaryColumns(std::int32_t objNo, std::int32_t cs) {
  // COL$ alone goes through ColColumns for its reordered storage. Every other table is a plain
  // Columns list in COL# order.
  switch (objNo) {
    case kCol:
      return ColColumns(cs);
    case kTab:
      // TAB$ has 37 columns, ending with the SPARE1 to SPARE6 group that OBJ$ and USER$ also end
      // with (three numbers, two long texts, one date).
      return Columns(
          cs, {{"OBJ#", 'N'},       {"DATAOBJ#", 'N'},   {"TS#", 'N'},       {"FILE#", 'N'},
               {"BLOCK#", 'N'},     {"BOBJ#", 'N'},      {"TAB#", 'N'},      {"COLS", 'N'},
               {"CLUCOLS", 'N'},    {"PCTFREE$", 'N'},   {"PCTUSED$", 'N'},  {"INITRANS", 'N'},
               {"MAXTRANS", 'N'},   {"FLAGS", 'N'},      {"AUDIT$", 'S'},    {"ROWCNT", 'N'},
               {"BLKCNT", 'N'},     {"EMPCNT", 'N'},     {"AVGSPC", 'N'},    {"CHNCNT", 'N'},
               {"AVGRLN", 'N'},     {"AVGSPC_FLB", 'N'}, {"FLBCNT", 'N'},    {"ANALYZETIME", 'D'},
               {"SAMPLESIZE", 'N'}, {"DEGREE", 'N'},     {"INSTANCES", 'N'}, {"INTCOLS", 'N'},
               {"KERNELCOLS", 'N'}, {"PROPERTY", 'N'},   {"TRIGFLAG", 'N'},  {"SPARE1", 'N'},
               {"SPARE2", 'N'},     {"SPARE3", 'N'},     {"SPARE4", 'L'},    {"SPARE5", 'L'},
               {"SPARE6", 'D'}});
    case kObj:
      // OBJ$ lists NAME and SUBNAME as 30-character text, and CTIME, MTIME and STIME as dates.
      return Columns(cs,
                     {{"OBJ#", 'N'},      {"DATAOBJ#", 'N'}, {"OWNER#", 'N'}, {"NAME", 'S'},
                      {"NAMESPACE", 'N'}, {"SUBNAME", 'S'},  {"TYPE#", 'N'},  {"CTIME", 'D'},
                      {"MTIME", 'D'},     {"STIME", 'D'},    {"STATUS", 'N'}, {"REMOTEOWNER", 'S'},
                      {"LINKNAME", 'S'},  {"FLAGS", 'N'},    {"OID$", 'S'},   {"SPARE1", 'N'},
                      {"SPARE2", 'N'},    {"SPARE3", 'N'},   {"SPARE4", 'L'}, {"SPARE5", 'L'},
                      {"SPARE6", 'D'}});
    case kUser:
      return Columns(
          cs, {{"USER#", 'N'},   {"NAME", 'S'},        {"TYPE#", 'N'},        {"PASSWORD", 'S'},
               {"DATATS#", 'N'}, {"TEMPTS#", 'N'},     {"CTIME", 'D'},        {"PTIME", 'D'},
               {"EXPTIME", 'D'}, {"LTIME", 'D'},       {"RESOURCE$", 'N'},    {"AUDIT$", 'S'},
               {"DEFROLE", 'N'}, {"DEFGRP#", 'N'},     {"DEFGRP_SEQ#", 'N'},  {"ASTATUS", 'N'},
               {"LCOUNT", 'N'},  {"DEFSCHCLASS", 'S'}, {"EXT_USERNAME", 'S'}, {"SPARE1", 'N'},
               {"SPARE2", 'N'},  {"SPARE3", 'N'},      {"SPARE4", 'L'},       {"SPARE5", 'L'},
               {"SPARE6", 'D'}});
    case kInd:
      // IND$ starts with BO#, the base object, before its own OBJ#, unlike the other tables here,
      // which start with OBJ# or their own key.
      return Columns(cs, {{"BO#", 'N'},
                          {"OBJ#", 'N'},
                          {"DATAOBJ#", 'N'},
                          {"TS#", 'N'},
                          {"FILE#", 'N'},
                          {"BLOCK#", 'N'},
                          {"INTCOLS", 'N'},
                          {"COLS", 'N'},
                          {"PCTFREE$", 'N'},
                          {"INITRANS", 'N'},
                          {"MAXTRANS", 'N'},
                          {"FLAGS", 'N'},
                          {"TYPE#", 'N'},
                          {"PROPERTY", 'N'}});
    case kFile:
      // FILE$ is all numbers, so the charset argument has no effect on it.
      return Columns(cs, {{"FILE#", 'N'},
                          {"STATUS$", 'N'},
                          {"BLOCKS", 'N'},
                          {"TS#", 'N'},
                          {"RELFILE#", 'N'},
                          {"MAXEXTEND", 'N'},
                          {"INC", 'N'}});
    case kTs:
      return Columns(
          cs,
          {{"TS#", 'N'},       {"NAME", 'S'},          {"OWNER#", 'N'},      {"ONLINE$", 'N'},
           {"CONTENTS$", 'N'}, {"UNDOFILE#", 'N'},     {"UNDOBLOCK#", 'N'},  {"BLOCKSIZE", 'N'},
           {"INC#", 'N'},      {"SCNWRP", 'N'},        {"SCNBAS", 'N'},      {"DFLMINEXT", 'N'},
           {"DFLMAXEXT", 'N'}, {"DFLINIT", 'N'},       {"DFLINCR", 'N'},     {"DFLMINLEN", 'N'},
           {"DFLEXTPCT", 'N'}, {"DFLOGGING", 'N'},     {"AFFSTRENGTH", 'N'}, {"BITMAPPED", 'N'},
           {"PLUGGED", 'N'},   {"DIRECTALLOWED", 'N'}, {"FLAGS", 'N'},       {"PITRSCNWRP", 'N'},
           {"PITRSCNBAS", 'N'}});
    // PROPS$ has no number column. NAME is short text, and VALUE$ and COMMENT$ are 4000-byte text.
    case kProps:
      return Columns(cs, {{"NAME", 'S'}, {"VALUE$", 'L'}, {"COMMENT$", 'L'}});
    case kSource:
      return Columns(cs, {{"OBJ#", 'N'}, {"LINE", 'N'}, {"SOURCE", 'L'}});
    // The leading columns of the partition tables as docs/format/partitions.md
    // lists them; the statistics columns after them are not written.
    // HIBOUNDVAL is a LONG in Oracle; the builder writes it as text.
    case kTabPart:
      // HIBOUNDLEN is a number column placed just before the HIBOUNDVAL text column.
      return Columns(cs, {{"OBJ#", 'N'},
                          {"DATAOBJ#", 'N'},
                          {"BO#", 'N'},
                          {"PART#", 'N'},
                          {"HIBOUNDLEN", 'N'},
                          {"HIBOUNDVAL", 'L'},
                          {"TS#", 'N'},
                          {"FILE#", 'N'},
                          {"BLOCK#", 'N'},
                          {"PCTFREE$", 'N'},
                          {"PCTUSED$", 'N'},
                          {"INITRANS", 'N'},
                          {"MAXTRANS", 'N'},
                          {"FLAGS", 'N'}});
    case kTabComPart:
      return Columns(cs, {{"OBJ#", 'N'},
                          {"DATAOBJ#", 'N'},
                          {"BO#", 'N'},
                          {"PART#", 'N'},
                          {"HIBOUNDLEN", 'N'},
                          {"HIBOUNDVAL", 'L'},
                          {"SUBPARTCNT", 'N'},
                          {"FLAGS", 'N'},
                          {"DEFTS#", 'N'}});
    case kTabSubPart:
      return Columns(cs, {{"OBJ#", 'N'},
                          {"DATAOBJ#", 'N'},
                          {"POBJ#", 'N'},
                          {"SUBPART#", 'N'},
                          {"FLAGS", 'N'},
                          {"TS#", 'N'},
                          {"FILE#", 'N'},
                          {"BLOCK#", 'N'}});
    // LOB$'s leading columns as docs/format/lobs.md lists them.
    case kLob:
      return Columns(cs, {{"OBJ#", 'N'},
                          {"COL#", 'N'},
                          {"INTCOL#", 'N'},
                          {"LOBJ#", 'N'},
                          {"PART#", 'N'},
                          {"IND#", 'N'},
                          {"TS#", 'N'},
                          {"FILE#", 'N'},
                          {"BLOCK#", 'N'},
                          {"CHUNK", 'N'},
                          {"PCTVERSION$", 'N'},
                          {"FLAGS", 'N'},
                          {"PROPERTY", 'N'},
                          {"RETENTION", 'N'},
                          {"FREEPOOLS", 'N'}});
    // LOBFRAG$ and INDPART$: their leading columns [ORA S-dpart].
    case kLobFrag:
      // FRAGTYPE$ is the only text column in LOBFRAG$. It is built as 30-character text like every
      // S column.
      return Columns(cs, {{"FRAGOBJ#", 'N'},
                          {"PARENTOBJ#", 'N'},
                          {"TABFRAGOBJ#", 'N'},
                          {"INDFRAGOBJ#", 'N'},
                          {"FRAG#", 'N'},
                          {"FRAGTYPE$", 'S'},
                          {"TS#", 'N'},
                          {"FILE#", 'N'},
                          {"BLOCK#", 'N'},
                          {"CHUNK", 'N'},
                          {"PCTVERSION$", 'N'},
                          {"FRAGFLAGS", 'N'},
                          {"FRAGPRO", 'N'}});
    // LOBCOMPPART$: a composite partition's part of a LOB column, parent of
    // its subpartitions' LOBFRAG$ rows [ORA S-dpart].
    case kLobCompPart:
      // This list holds only numbers and no storage location: no TS#, FILE# or BLOCK#.
      return Columns(cs, {{"PARTOBJ#", 'N'},
                          {"LOBJ#", 'N'},
                          {"TABPARTOBJ#", 'N'},
                          {"INDPARTOBJ#", 'N'},
                          {"PART#", 'N'}});
    // INDSUBPART$: an index subpartition's segment, its leading columns as
    // TABSUBPART$ has them (POBJ# the composite index partition).
    case kIndSubPart:
      // The same columns as TABSUBPART$, but with FLAGS moved after BLOCK# instead of before TS#.
      return Columns(cs, {{"OBJ#", 'N'},
                          {"DATAOBJ#", 'N'},
                          {"POBJ#", 'N'},
                          {"SUBPART#", 'N'},
                          {"TS#", 'N'},
                          {"FILE#", 'N'},
                          {"BLOCK#", 'N'},
                          {"FLAGS", 'N'}});
    case kIndPart:
      return Columns(cs, {{"OBJ#", 'N'},
                          {"DATAOBJ#", 'N'},
                          {"BO#", 'N'},
                          {"PART#", 'N'},
                          {"TS#", 'N'},
                          {"FILE#", 'N'},
                          {"BLOCK#", 'N'},
                          {"FLAGS", 'N'}});
    // Any object number without a list here, including the cluster numbers 2, 6 and 10, throws
    // std::invalid_argument.
    default:
      throw std::invalid_argument("oragen: no dictionary table " + std::to_string(objNo));
  }
}

// The integer is passed as its decimal text, so -42 is encoded from the string "-42".
ValueBytes Num(std::int64_t value) { return EncodeNumber(std::to_string(value)); }

// Passes the text and charset straight to EncodeCharacters, so the bytes follow the column's
// charset.
ValueBytes Text(const std::string& text, std::int32_t charsetId) {
  return EncodeCharacters(text, charsetId);
}

}  // namespace oragen::dict
