// In-memory records of the dictionary tables (COL$, TAB$, OBJ$, USER$, IND$,
// FILE$, TS$, PROPS$), each filled from one row the row walker decoded
// (engine/dictionary_rows.h). Missing numbers are kMissingNumber.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

// A dictionary number that is NULL or not a decimal integer in range.
inline constexpr std::int32_t kMissingNumber = -10;

// One column definition (a COL$ row; also what the row walkers decode by).
struct Trdsyscolumns {
  std::int32_t objNo = 0;
  std::int32_t colNo = 0;
  std::int32_t segColNo = 0;  // position of the column in the stored row, from 1
  std::int32_t segColLength = 0;
  std::int32_t offset = 0;
  std::string name;
  std::int32_t typeNo = 0;  // Oracle type code
  std::int32_t length = 0;
  std::int32_t fixedStorage = 0;
  std::int32_t precisionNo = 0;
  std::int32_t scale = 0;
  std::int32_t nullFlag = 0;
  std::int32_t defLength = 0;
  std::string defaultText;
  std::int32_t intColNo = 0;
  std::int32_t property = 0;
  std::int32_t charsetId = 0;
  std::int32_t charsetForm = 0;
  std::int32_t spare1 = 0;
  std::int32_t spare2 = 0;
  std::int32_t spare3 = 0;  // length in characters of character columns
  std::string spare4;
  std::string spare5;
  std::string spare6;
};

struct TrdTAB {
  std::int32_t objNo = 0;
  std::int32_t dataObjNo = 0;  // kMissingNumber for a table without a segment of its own
  std::int32_t headerFile = 0;
  std::int32_t headerBlock = 0;
  std::int32_t clusterTableNo = 0;
  std::int32_t property = 0;  // bit 0x20: partitioned (the segments are the partitions')
  std::int32_t tsNo = 0;      // tablespace of the segment; FILE# is relative to it
  std::int32_t baseObjNo = 0;  // BOBJ#: the cluster, or an overflow segment's table
};

struct Trdsysobjects {
  std::int32_t objNo = 0;
  std::int32_t dataObjNo = 0;
  std::int32_t ownerNo = 0;
  std::string name;
  std::int32_t typeNo = 0;  // 2 table, 7 procedure, 8 function, 12 trigger
  std::int32_t flags = 0;   // 128 = dropped into the recycle bin
  std::string subname;      // a partition's or subpartition's own name
};

struct Trduser {
  std::int32_t userNo = 0;
  std::string name;
};

struct Trdindex {
  std::int32_t objNo = 0;
  std::int32_t dataObjNo = 0;
  std::int32_t baseObjNo = 0;
  std::int32_t headerFile = 0;
  std::int32_t headerBlock = 0;
  std::int32_t typeNo = 0;  // 4 = holds an index-organized table's rows
  std::int32_t tsNo = 0;    // tablespace of the segment; FILE# is relative to it
};

struct Trdfile {
  std::int32_t fileNo = 0;
  std::int32_t tsNo = 0;
  std::int32_t relFileNo = 0;  // the file's number within its tablespace
  std::int32_t blocks = 0;     // the file's size in blocks
};

// A row of TABPART$ (a table partition), TABSUBPART$ (a subpartition; its
// parent is a TABCOMPART$ row) or TABCOMPART$ (a composite partition, whose
// segments are its subpartitions'). Filled by column name from COL$.
struct TrdPartition {
  std::int32_t objNo = 0;
  std::int32_t dataObjNo = 0;
  std::int32_t parentObjNo = 0;  // BO# (the table), or POBJ# for a subpartition
  std::int32_t partNo = 0;       // PART#, or SUBPART#
  std::int32_t tsNo = 0;
  std::int32_t relFileNo = 0;    // segment header: tablespace-relative file number
  std::int32_t headerBlock = 0;
  std::int32_t flags = 0;        // 0x10000: no segment yet (deferred creation)
};

// A row of LOB$: one LOB column of a table and its LOB segment (LOBJ#, whose
// OBJ$ DATAOBJ# its blocks carry) and LOB index (IND#). Filled by column name
// from COL$. docs/format/lobs.md.
struct TrdLob {
  std::int32_t objNo = 0;     // the table
  std::int32_t intColNo = 0;  // the column (COL$ INTCOL#)
  std::int32_t lobjNo = 0;    // the LOB segment's object
  std::int32_t indNo = 0;     // the LOB index's object
  std::int32_t tsNo = 0;
  std::int32_t relFileNo = 0;  // segment header: tablespace-relative file number
  std::int32_t headerBlock = 0;
  std::int32_t chunk = 0;     // blocks per chunk
  std::int32_t property = 0;  // 0x200 data little-endian, 0x800 SecureFile
};

// A row of LOBFRAG$: the LOB segment of one table partition's (or
// subpartition's) values of a partitioned table's LOB column.
struct TrdLobFrag {
  std::int32_t fragObjNo = 0;     // the fragment (OBJ$ type 40 or 41), its DATAOBJ# on its blocks
  std::int32_t parentObjNo = 0;   // LOB$ LOBJ#, or a subpartition's LOBCOMPPART$ PARTOBJ#
  std::int32_t tabFragObjNo = 0;  // the table partition or subpartition
  std::int32_t indFragObjNo = 0;  // the LOB index partition (INDPART$) or subpartition (INDSUBPART$)
  std::int32_t tsNo = 0;
  std::int32_t relFileNo = 0;
  std::int32_t headerBlock = 0;
  std::int32_t chunk = 0;
  std::int32_t fragPro = 0;  // 0x800 SecureFile
};

// A row of LOBCOMPPART$: a composite partition's part of a LOB column, the
// parent of its subpartitions' LOBFRAG$ rows; it has no segment.
struct TrdLobCompPart {
  std::int32_t partObjNo = 0;  // PARTOBJ#
  std::int32_t lobjNo = 0;     // LOB$ LOBJ#
};

// A row of INDPART$ or INDSUBPART$: an index (sub)partition's segment.
struct TrdIndexPart {
  std::int32_t objNo = 0;
  std::int32_t dataObjNo = 0;
  std::int32_t tsNo = 0;
  std::int32_t relFileNo = 0;
  std::int32_t headerBlock = 0;
};

struct Trdtablespace {
  std::int32_t tsNo = 0;
  std::string name;
  std::int32_t flags = 0;  // bit 0x20: automatic segment space management; 0x100: bigfile
};

// TS$ FLAGS bit of a bigfile tablespace (docs/format/bigfile.md).
inline constexpr std::int32_t kBigfileTablespaceFlag = 0x100;
// FILE$ RELFILE# of a bigfile tablespace's one file.
inline constexpr std::int32_t kBigfileRelativeFileNo = 1024;
// The SYSTEM tablespace, and its first datafile: file 1 in every database.
inline constexpr std::int32_t kSystemTablespaceNo = 0;
inline constexpr std::int32_t kSystemFileNo = 1;

struct Trdprop {
  std::string name;
  std::string value;
};

// Object numbers of the dictionary tables.
inline constexpr std::int32_t kObjTab = 4;
inline constexpr std::int32_t kObjTs = 16;
inline constexpr std::int32_t kObjFile = 17;
inline constexpr std::int32_t kObjObj = 18;
inline constexpr std::int32_t kObjInd = 19;
inline constexpr std::int32_t kObjCol = 21;
inline constexpr std::int32_t kObjUser = 22;

// The loaded dictionary. The arrays grow as rows arrive; a load empties each
// before its table is read.
struct Dictionary {
  std::vector<Trdsyscolumns> sysColumns;
  std::vector<TrdTAB> sysTables;
  std::vector<Trdsysobjects> sysObjects;
  std::vector<Trduser> sysUsers;
  std::vector<Trdindex> sysIndexes;
  std::vector<Trdfile> sysFiles;
  std::vector<Trdtablespace> sysTablespaces;
  std::vector<Trdprop> sysProps;
  std::vector<TrdPartition> tabParts;     // TABPART$
  std::vector<TrdPartition> tabSubParts;  // TABSUBPART$
  std::vector<TrdPartition> tabComParts;  // TABCOMPART$
  std::vector<TrdLob> lobs;               // LOB$
  std::vector<TrdLobFrag> lobFrags;       // LOBFRAG$
  std::vector<TrdLobCompPart> lobCompParts;  // LOBCOMPPART$
  std::vector<TrdIndexPart> indexParts;      // INDPART$
  std::vector<TrdIndexPart> indexSubParts;   // INDSUBPART$
  std::int32_t propsObject = 0;  // object number of PROPS$, 0 until found
  // The character set the dictionary's names are stored in, once the load
  // has settled it (0 before: COL$ is then read by its built-in definition).
  std::int32_t textCharsetId = 0;
};

// "<NULL>", "" or anything that is not a decimal integer in range -> -10.
std::int32_t TextToInt(const std::string& text);
std::int64_t TextToInt64(const std::string& text);

// True when rows of objNo go to the dictionary store while a load runs.
bool IsDictionaryObject(const Dictionary& dictionary, std::int32_t objNo);

// The built-in definition of COL$ (object 21): 24 entries in creation order.
const std::vector<Trdsyscolumns>& BuiltInColDollarColumns();

// Selection sort by segColNo, ascending, taking the first smallest on ties and
// exchanging entries: not stable, on purpose (rows are decoded in this order).
void SortColumnsBySegcol(std::vector<Trdsyscolumns>& columns);

// The column definitions of objNo: the built-in list for COL$ (its character
// columns in textCharsetId once known), otherwise the loaded COL$ entries of
// the object sorted by segColNo (empty when none).
std::vector<Trdsyscolumns> LoadColumnDefinitions(const Dictionary& dictionary, std::int32_t objNo);

}  // namespace kestrel
