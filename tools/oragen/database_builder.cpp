// BuildDatabase: numbers the objects, measures every segment, sizes and lays
// out the datafiles, then writes the user tables' rows and the dictionary
// rows that describe where everything went.
#include "oragen/database_builder.h"

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

#include "oragen/block_images.h"
#include "oragen/block_packing.h"
#include "oragen/dictionary_tables.h"
#include "oragen/lob_segments.h"
#include "oragen/values.h"

namespace oragen {
namespace {

using dict::Num;

// Segments start at block 8 unless the file-space bitmap pushes them to 128. Every file's measured
// size starts from 8 plus 8 slack blocks. A file whose block count is not given is never made
// smaller than 64 blocks.
constexpr std::uint32_t kDataAreaStart = 8;
constexpr std::uint32_t kSlackBlocks = 8;
constexpr std::uint32_t kMinFileBlocks = 64;
// Block and file numbers written while segments are measured, before they are
// known: no real number takes more bytes.
constexpr std::int64_t kPlaceholderNumber = 4194303;
// These three clusters hold indexes 0 to 2 of BuildState::clusters. DictionaryJobs writes them
// itself, and UserJobs starts its cluster loop after them.
constexpr std::size_t kDictionaryClusters = 3;  // C_OBJ#, C_TS#, C_USER# come first
// Written as it stands into the audit column of every TAB$ row.
constexpr const char* kAudit = "--------------------------------------";

// FILE$ RELFILE# of a bigfile tablespace's one file [ORA D6].
constexpr std::uint32_t kBigfileRelativeFileNo = 1024;
// TS$ FLAGS bit of a bigfile tablespace [ORA S-catspace].
constexpr std::int64_t kBigfileTablespaceFlag = 0x100;
// TAB$ PROPERTY: an index-organized table's overflow segment; an
// index-organized table with row overflow [ORA S-dcore].
constexpr std::int64_t kIotOverflowSegment = 0x200;
constexpr std::int64_t kIotWithOverflow = 0x80;
constexpr std::int64_t kIndexOrganized = 0x40;

// Where an index-organized table's overflow rows go, known once the overflow
// segment is placed: row i lies in block firstBlock + i / perBlock, slot
// i % perBlock.
struct OverflowPlace {
  // Shared between OverflowJob, which fills it, and IotJob, which reads it. perBlock is set while
  // measuring and the addresses are set in onPlaced. Both happen before any segment is written, so
  // leaf rows see final values.
  std::uint32_t addressFileNo = 0;  // 0 in a bigfile tablespace
  std::uint32_t firstBlock = 0;
  std::uint32_t perBlock = 1;
};

struct Placement {
  // One entry per object whose segment header has been placed. fileNo is the absolute file number;
  // relFileNo becomes 1024 in a bigfile tablespace.
  std::uint32_t fileNo = 0;
  std::uint32_t headerBlock = 0;
  std::uint32_t relFileNo = 0;  // within its tablespace, as TAB$ and IND$ give it
  std::uint32_t firstDataBlock = 0;
};

// A table as the builder handles it: user tables and dictionary tables alike.
struct TableModel {
  std::int32_t owner = 0;
  std::string ownerName;
  std::string name;
  std::int32_t objNo = 0;
  std::int32_t tsNo = 0;
  // Partition and subpartition segments and IOT overflow segments are TableModels too.
  // partitionOf, subname and overflowOf mark them.
  TableKind kind = TableKind::kHeap;
  std::int32_t clusterObj = 0;  // kClustered
  std::size_t tableNo = 0;      // kClustered
  std::uint8_t keyColumns = 1;  // kClustered (the cluster's) and kIndexOrganized
  std::int32_t indexObj = 0;    // kIndexOrganized
  std::uint32_t leafColumns = 0;  // kIndexOrganized: stored columns kept in the leaf; 0 = all
  std::int32_t overflowObj = 0;   // kIndexOrganized with leafColumns: its overflow table
  std::int32_t overflowOf = 0;    // an overflow table: its index-organized table
  std::vector<ColumnDef> columns;
  bool dropped = false;
  bool withSegment = true;
  bool dictionary = false;
  // Zero leaves the extent size to ExtentBlocksFor and the extents per map block to the block's
  // capacity.
  std::uint32_t extentBlocks = 0;
  std::uint32_t extentsPerMapBlock = 0;
  std::uint64_t rowCount = 0;
  // Makes row i on demand. Segment jobs may call it more than once (measuring, then writing), so
  // it must return rows of the same sizes each time.
  std::function<RowValues(std::uint64_t)> row;
  // Called with the file number used in row addresses (0 in a bigfile tablespace) and the
  // segment's first data block. It returns the rows of each block.
  std::function<std::vector<std::vector<RowLayout>>(std::uint32_t, std::uint32_t)> placedBlocks;
  std::vector<CompressedBlockLayout> compressedBlocks;
  bool partitioned = false;     // TAB$ PROPERTY 0x20, no segment of its own
  std::int32_t partitionOf = 0;  // a partition's or subpartition's segment: the table
  std::string subname;           // its partition (PARTITION.SUBPARTITION) name
  // Set by PointRowsAtLobs. Such a table is written by HeapJob, so its rows are remade once the
  // LOB segments have places.
  bool lobs = false;             // LOB columns in segments: rows depend on their places
};

// A LOB column stored in LOB segments: its LOB$ row and the IND$ row of its
// LOB index. A partitioned table's column has no segment of its own.
struct LobColumnModel {
  std::int32_t tableObj = 0;
  std::size_t columnIndex = 0;  // COL# - 1, INTCOL# - 1
  std::int32_t lobObj = 0;
  std::int32_t indexObj = 0;
  std::int32_t tsNo = 0;
  std::uint32_t chunk = 1;
  std::int32_t property = 0;
  bool partitioned = false;   // segments in LOBFRAG$; LOB$ and IND$ name none
  bool indexSegment = false;  // a BasicFile column's own index segment
};

// A LOB segment and its plan: a column's, or (a fragment) one partition's
// part of a partitioned table's column, with its LOBFRAG$ and INDPART$ rows.
struct LobModel {
  std::int32_t tableObj = 0;  // the table, or a fragment's table partition
  std::size_t columnIndex = 0;
  std::int32_t lobObj = 0;    // the segment's object: the LOB or the fragment
  std::int32_t indexObj = 0;  // its LOB index or index partition
  std::int32_t tsNo = 0;
  std::shared_ptr<const LobSegmentPlan> plan;
  // A fragment sets these to the parent LOB and index objects. A LOB whose segment belongs to the
  // whole column leaves them 0, and fragment() then returns false.
  std::int32_t parentLobObj = 0;  // a fragment: LOB$ LOBJ# and IND#
  std::int32_t parentIndexObj = 0;
  std::int32_t partNo = 0;
  bool subpartition = false;  // a fragment under a LOBCOMPPART$ row ('S')
  bool fragment() const { return parentLobObj != 0; }
};

// A LOBCOMPPART$ row: a composite partition's part of a LOB column, with no
// segment; its subpartitions' fragments name it as their parent.
struct LobCompPartModel {
  std::int32_t partObj = 0;
  std::int32_t lobObj = 0;
  std::int32_t tablePartObj = 0;
  std::int32_t indexPartObj = 0;
  std::int32_t partNo = 0;
};

// A row of TABPART$ (kind 0), TABCOMPART$ (1) or TABSUBPART$ (2).
struct PartitionRow {
  // Also the index into dict::PartitionDictionaryTables() when DictionaryJobs picks the target
  // table.
  int kind = 0;
  std::int32_t objNo = 0;
  std::int32_t parentObjNo = 0;  // BO#, or POBJ#
  std::int32_t partNo = 0;
  std::int32_t tsNo = 0;
  bool deferred = false;
  std::int64_t subpartCount = 0;
  bool hidden = false;
  // A contradicting row: the partition whose data object (and, with
  // wholeSegment, segment header) it names; 0: its own.
  std::int32_t namesObjNo = 0;
  bool namesWholeSegment = false;
};

struct ObjectEntry {
  std::int32_t objNo = 0;
  // Empty for objects with no segment of their own, such as an index-organized or partitioned
  // table, a composite partition or stored code. ObjRow then leaves DATAOBJ# NULL.
  std::optional<std::int32_t> dataObjNo;
  std::int32_t owner = 0;
  std::string name;
  std::int32_t typeNo = 0;
  std::int32_t flags = 0;
  std::string subname{};
};

struct ClusterModel {
  std::int32_t objNo = 0;
  std::int32_t tsNo = 0;
  std::uint8_t keyColumns = 1;
  // Starts at 1 because table number 0 is the key rows. Each member table takes the current value
  // as its tableNo and increments it.
  std::size_t tableCount = 1;  // key rows + members
};

struct SourceLine {
  std::int32_t objNo;
  std::int32_t line;
  // Points into s.def.code. BuildState owns def and is kept alive by BuiltDatabase, so the pointer
  // stays valid as long as the state does.
  const std::string* text;
};

// One segment to place: measured first, written after every segment has its
// place (dictionary rows name the places of all segments, their own included).
struct SegmentJob {
  std::int32_t tsNo = 0;
  std::int32_t dataObject = 0;
  std::uint8_t dataKind = layout::kDataKindTable;
  std::vector<std::int32_t> objects;  // whose header this is (tables, cluster, index)
  // Returns the number of data blocks the segment needs. write returns the blocks it used, and
  // BuildDatabase throws if that exceeds reserved.
  std::function<std::uint32_t(const DatafileLayout&)> measure;
  std::function<std::uint32_t(DatafileImage&, std::uint32_t firstBlock)> write;
  std::uint32_t extentBlocks = 0;        // 0: ExtentBlocksFor
  std::uint32_t extentsPerMapBlock = 0;  // 0: as many as a block holds
  // The measured block count, at least 1. PlanFor reserves this many data blocks and sizes extents
  // from it.
  std::uint32_t reserved = 0;
  // Called once every segment has its place, before any is written.
  std::function<void(const DatafileLayout&, const PlacedSegment&)> onPlaced{};
  PlacedSegment placed;
  std::size_t fileIndex = 0;
};

// Lambdas capture pointers into this state. BuildDatabase hands the shared_ptr to BuiltDatabase,
// so the captured pointers outlive the build.
struct BuildState {
  DatabaseDef def;
  std::map<std::string, std::int32_t> userNos;
  std::map<std::string, TablespaceDef> tablespaces;
  std::vector<TableModel> tables;  // sorted by objNo before the dictionary is written
  std::vector<ClusterModel> clusters;
  std::vector<ObjectEntry> objects;
  std::vector<SourceLine> source;
  std::vector<PartitionRow> partitionRows;  // empty: no partition tables are written
  std::vector<LobColumnModel> lobColumns;    // empty: LOB$ is not written
  std::vector<LobModel> lobs;                // LOB segments
  std::vector<LobCompPartModel> lobCompParts;  // LOBCOMPPART$ rows
  bool lobFragments = false;                 // the LOB partition tables are written
  std::uint64_t nextLobId = 0x10000;         // LOB ids of the values, in table order
  // Stays empty throughout measuring. The lookups below then return a placeholder or 0, so rows
  // measured before placement are sized like the final rows.
  std::map<std::int32_t, Placement> placements;  // by object number; empty while measuring
  std::vector<std::uint32_t> fileBlocks;         // by datafile index; empty while measuring
  std::vector<std::pair<std::uint32_t, std::int32_t>> files;  // file number, tablespace number

  // The tablespace-relative file number of objNo's segment header.
  std::int64_t fileOf(std::int32_t objNo) const {
    // Objects with no placement after placing, such as partitioned tables or composite partitions,
    // get 0.
    if (placements.empty()) return kPlaceholderNumber;
    auto it = placements.find(objNo);
    return it == placements.end() ? 0 : it->second.relFileNo;
  }
  bool bigfile(std::int32_t tsNo) const {
    for (const auto& [name, tablespace] : tablespaces) {
      if (tablespace.tsNo == tsNo) return tablespace.bigfile;
    }
    return false;
  }
  // Where a segment's data blocks start, for block addresses inside rows (a
  // number of the same size while measuring).
  std::uint32_t firstDataOf(std::int32_t objNo) const {
    if (placements.empty()) return 0;
    auto it = placements.find(objNo);
    return it == placements.end() ? 0 : it->second.firstDataBlock;
  }
  std::int64_t blockOf(std::int32_t objNo) const {
    if (placements.empty()) return kPlaceholderNumber;
    auto it = placements.find(objNo);
    return it == placements.end() ? 0 : it->second.headerBlock;
  }
  // Dictionary text is encoded in the database's character set.
  ValueBytes text(const std::string& value) const { return dict::Text(value, def.charsetId); }
};

std::int32_t StoredSegCol(const ColumnDef& column, std::size_t index) {
  // A segColNo of 0 means the column's stored position is its 1-based index.
  return column.segColNo != 0 ? column.segColNo : static_cast<std::int32_t>(index + 1);
}

ColumnValue ValueAt(const RowValues& row, std::size_t i) {
  // Positions past the row's end read as NULL.
  return i < row.size() ? row[i] : ColumnValue{};
}

RowValues Slice(const RowValues& row, std::size_t from, std::size_t to) {
  RowValues out;
  // Pads with NULLs up to to. From, by contrast, returns only the values that exist.
  for (std::size_t i = from; i < to; ++i) out.push_back(ValueAt(row, i));
  return out;
}

RowValues From(const RowValues& row, std::size_t from) {
  return from < row.size() ? RowValues(row.begin() + static_cast<std::ptrdiff_t>(from), row.end())
                           : RowValues{};
}

const ValueBytes& ObjectTime() {
  // One fixed timestamp, encoded once on first use, for every creation and change time in OBJ$ and
  // USER$.
  static const ValueBytes time = EncodeDate({2014, 6, 1, 10, 0, 0, 0});
  return time;
}

// ---- dictionary rows (all in stored order) ----

// TAB$ PROPERTY: 1024 clustered; an index-organized table 0x40 (plus 0x80
// with an overflow segment); 0x20 partitioned; 0x200 an IOT's overflow segment.
std::int64_t TableProperty(const TableModel& t) {
  // The kinds are tested in this order. A clustered or index-organized table never reports the
  // partitioned bit, and only a plain heap table can be an overflow segment.
  if (t.kind == TableKind::kClustered) return 1024;
  if (t.kind == TableKind::kIndexOrganized) {
    return kIndexOrganized + (t.overflowObj != 0 ? kIotWithOverflow : 0);
  }
  if (t.partitioned) return 0x20;
  return t.overflowOf != 0 ? kIotOverflowSegment : 0;
}

// The row has 31 columns, and those not set stay NULL. An index-organized table has no segment
// here: FILE#/BLOCK# are 0 and DATAOBJ# and one further column are NULL. A clustered table reports
// the cluster's header.
RowValues TabRow(const BuildState& s, const TableModel& t) {
  const bool iot = t.kind == TableKind::kIndexOrganized;
  const bool clustered = t.kind == TableKind::kClustered;
  const std::int32_t segmentObj = clustered ? t.clusterObj : (iot ? t.indexObj : t.objNo);
  const bool placed = t.withSegment && !iot;
  RowValues v(31);
  v[0] = Num(t.objNo);
  if (!iot) v[1] = Num(clustered ? t.clusterObj : t.objNo);
  v[2] = Num(t.tsNo);
  // During measurement these get the placeholder number, so the packed row is no shorter than the
  // final one.
  v[3] = Num(placed ? s.fileOf(segmentObj) : 0);
  v[4] = Num(placed ? s.blockOf(segmentObj) : 0);
  // BOBJ# of an overflow table is its index-organized table. A clustered table overwrites the same
  // column with its cluster; the two cases do not occur together.
  if (t.overflowOf != 0) v[5] = Num(t.overflowOf);
  if (clustered) {
    v[5] = Num(t.clusterObj);
    v[6] = Num(static_cast<std::int64_t>(t.tableNo));
    v[8] = Num(t.keyColumns);
  }
  v[7] = Num(static_cast<std::int64_t>(t.columns.size()));
  v[9] = Num(10);
  if (!iot) v[10] = Num(40);
  v[11] = Num(1);
  v[12] = Num(255);
  v[13] = Num(1);
  v[14] = s.text(kAudit);
  v[15] = Num(static_cast<std::int64_t>(t.rowCount));
  v[27] = Num(static_cast<std::int64_t>(t.columns.size()));
  v[28] = Num(static_cast<std::int64_t>(t.columns.size()));
  v[29] = Num(TableProperty(t));
  v[30] = Num(0);
  return v;
}

// The IND$ row of the index that holds an index-organized table's rows. OBJ# and DATAOBJ# are both
// the index object and BO# is the table. Both key-column counts come from the table's keyColumns.
RowValues IndRow(const BuildState& s, const TableModel& t) {
  RowValues v(14);
  v[0] = Num(t.objNo);
  v[1] = Num(t.indexObj);
  v[2] = Num(t.indexObj);
  v[3] = Num(t.tsNo);
  v[4] = Num(t.withSegment ? s.fileOf(t.indexObj) : 0);
  v[5] = Num(t.withSegment ? s.blockOf(t.indexObj) : 0);
  v[6] = Num(t.keyColumns);
  v[7] = Num(t.keyColumns);
  v[8] = Num(10);
  v[9] = Num(2);
  v[10] = Num(255);
  v[11] = Num(0);
  v[12] = Num(4);  // the index that holds an index-organized table's rows
  v[13] = Num(1);
  return v;
}

// IND$ row of a LOB index (TYPE# 8): two key columns, LOB id and page.
RowValues LobIndRow(const BuildState& s, const LobColumnModel& lob) {
  // Only a BasicFile column of an unpartitioned table has its own index segment. All other LOB
  // indexes report file and block 0.
  const bool segment = lob.indexSegment;
  RowValues v(14);
  v[0] = Num(lob.tableObj);
  v[1] = Num(lob.indexObj);
  v[2] = Num(lob.indexObj);
  v[3] = Num(lob.tsNo);
  v[4] = Num(segment ? s.fileOf(lob.indexObj) : 0);
  v[5] = Num(segment ? s.blockOf(lob.indexObj) : 0);
  v[6] = Num(2);
  v[7] = Num(2);
  v[8] = Num(10);
  v[9] = Num(2);
  v[10] = Num(255);
  v[11] = Num(0);
  v[12] = Num(8);
  v[13] = Num(0);
  return v;
}

// LOB$ row in the column order of dict::DictionaryColumns; FILE# relative
// (equal to the file number in the builder's files).
RowValues LobRow(const BuildState& s, const LobColumnModel& lob) {
  const auto column = static_cast<std::int64_t>(lob.columnIndex + 1);
  // A partitioned column's segments are named in LOBFRAG$, so its LOB$ row gives file and block 0.
  const std::int64_t file = lob.partitioned ? 0 : s.fileOf(lob.lobObj);
  const std::int64_t block = lob.partitioned ? 0 : s.blockOf(lob.lobObj);
  return {Num(lob.tableObj), Num(column), Num(column), Num(lob.lobObj), Num(0),
          Num(lob.indexObj), Num(lob.tsNo), Num(file), Num(block), Num(lob.chunk), Num(10),
          Num(0), Num(lob.property), Num(900), Num(0)};
}

// LOBFRAG$ and INDPART$ rows of a LOB fragment, in the column order of
// dict::DictionaryColumns.
RowValues LobFragRow(const BuildState& s, const LobModel& lob) {
  // PART type 'S' marks a fragment under a LOBCOMPPART$ row and 'P' one directly under the column.
  // The chunk size and property come from the fragment's own plan.
  return {Num(lob.lobObj), Num(lob.parentLobObj), Num(lob.tableObj), Num(lob.indexObj),
          Num(lob.partNo), s.text(lob.subpartition ? "S" : "P"), Num(lob.tsNo),
          Num(s.fileOf(lob.lobObj)),
          Num(s.blockOf(lob.lobObj)), Num(lob.plan->chunkBlocks()), Num(10), Num(0),
          Num(lob.plan->property())};
}

RowValues LobCompPartRow(const LobCompPartModel& part) {
  return {Num(part.partObj), Num(part.lobObj), Num(part.tablePartObj), Num(part.indexPartObj),
          Num(part.partNo)};
}

// An INDPART$ row, or for a subpartition's fragment an INDSUBPART$ row (the
// same columns in the same order).
RowValues IndPartRow(const BuildState& s, const LobModel& lob) {
  // A SecureFile fragment has no index segment, so its index partition gives file and block 0.
  const bool segment = !lob.plan->secureFile();
  return {Num(lob.indexObj), Num(lob.indexObj), Num(lob.parentIndexObj), Num(lob.partNo),
          Num(lob.tsNo), Num(segment ? s.fileOf(lob.indexObj) : 0),
          Num(segment ? s.blockOf(lob.indexObj) : 0), Num(0)};
}

// COL$ values in COL$'s stored order: SPARE6 (COL# 24) is stored 14th,
// DEFAULT$ (COL# 14) last.
RowValues ColRow(const BuildState& s, const TableModel& t, std::size_t index) {
  const ColumnDef& c = t.columns[index];
  // Values are filled by COL# and then permuted. Index 13 (COL# 14) moves to stored position 24
  // and index 23 (COL# 24) to position 14; all other positions are unchanged.
  RowValues byColNo(24);
  byColNo[0] = Num(t.objNo);
  byColNo[1] = Num(static_cast<std::int64_t>(index + 1));
  byColNo[2] = Num(StoredSegCol(c, index));
  // The length is written both here and in LENGTH, and CHARLENGTH comes from the column
  // definition.
  byColNo[3] = Num(c.length);
  byColNo[4] = Num(0);
  byColNo[5] = s.text(c.name);
  byColNo[6] = Num(c.typeNo);
  byColNo[7] = Num(c.length);
  byColNo[8] = Num(0);
  if (c.precision) byColNo[9] = Num(*c.precision);
  if (c.scale) byColNo[10] = Num(*c.scale);
  byColNo[11] = Num(c.notNull ? 1 : 0);
  byColNo[14] = Num(static_cast<std::int64_t>(index + 1));
  byColNo[15] = Num(0);
  byColNo[16] = Num(c.charsetId);
  byColNo[17] = Num(c.charsetForm);
  byColNo[18] = Num(0);
  byColNo[19] = Num(0);
  byColNo[20] = Num(c.charLength);
  RowValues stored(24);
  for (std::size_t colNo = 0; colNo < 24; ++colNo) {
    std::size_t segCol = colNo + 1;
    if (colNo == 13) segCol = 24;
    if (colNo == 23) segCol = 14;
    stored[segCol - 1] = byColNo[colNo];
  }
  return stored;
}

std::int32_t Namespace(std::int32_t typeNo) {
  // Triggers, indexes and clusters get their own namespaces; every other type, tables and code
  // included, goes in 1.
  switch (typeNo) {
    case objtype::kTrigger:
      return 3;
    case objtype::kIndex:
      return 4;
    case objtype::kCluster:
      return 5;
    default:
      return 1;
  }
}

RowValues ObjRow(const BuildState& s, const ObjectEntry& o) {
  // An 18-column row. DATAOBJ# and SUBNAME stay NULL when the entry has no data object or no
  // subname.
  RowValues v(18);
  v[0] = Num(o.objNo);
  if (o.dataObjNo) v[1] = Num(*o.dataObjNo);
  v[2] = Num(o.owner);
  v[3] = s.text(o.name);
  v[4] = Num(Namespace(o.typeNo));
  if (!o.subname.empty()) v[5] = s.text(o.subname);
  v[6] = Num(o.typeNo);
  v[7] = v[8] = v[9] = ObjectTime();
  v[10] = Num(1);
  v[13] = Num(o.flags);
  v[15] = Num(6);
  v[16] = Num(1);
  v[17] = Num(0);
  return v;
}

RowValues UserRow(const BuildState& s, const UserDef& u) {
  // Every user gets the same fixed values, an empty text column and the common object time.
  RowValues v(17);
  v[0] = Num(u.userNo);
  v[1] = s.text(u.name);
  v[2] = Num(1);
  v[3] = s.text("");
  v[4] = Num(0);
  v[5] = Num(0);
  v[6] = v[7] = ObjectTime();
  v[10] = Num(0);
  v[12] = Num(1);
  v[15] = Num(0);
  v[16] = Num(0);
  return v;
}

RowValues TsRow(const BuildState& s, const TablespaceDef& t) {
  RowValues v(23);
  // Tablespace rows use the database block size.
  v[0] = Num(t.tsNo);
  v[1] = s.text(t.name);
  v[2] = Num(0);
  v[3] = Num(1);
  v[4] = Num(0);
  v[5] = Num(0);
  v[6] = Num(0);
  v[7] = Num(s.def.blockSize);
  v[8] = Num(1);
  v[9] = Num(0);
  v[10] = Num(0);
  v[11] = Num(1);
  v[12] = Num(2147483645);
  v[13] = Num(8);
  v[14] = Num(8);
  v[15] = Num(0);
  v[16] = Num(0);
  v[17] = Num(1);
  v[18] = Num(0);
  v[19] = Num(2);
  v[20] = Num(0);
  v[21] = Num(1);
  // Bit 0x20: automatic segment space management; 0x09 locally managed, logging.
  v[22] = Num((t.assm ? 0x29 : 0x09) | (t.bigfile ? kBigfileTablespaceFlag : 0));
  return v;
}

RowValues FileRow(const BuildState& s, std::size_t index) {
  const auto [fileNo, tsNo] = s.files[index];
  RowValues v(7);
  v[0] = Num(fileNo);
  v[1] = Num(2);
  // BLOCKS is the placeholder until the file sizes are known. After that it is the final size of
  // the file at this index.
  v[2] = Num(s.fileBlocks.empty() ? kPlaceholderNumber : s.fileBlocks[index]);
  v[3] = Num(tsNo);
  v[4] = Num(s.bigfile(tsNo) ? kBigfileRelativeFileNo : fileNo);
  v[5] = Num(0);
  v[6] = Num(0);
  return v;
}

// TABPART$, TABCOMPART$, TABSUBPART$ rows in the column order of
// dict::DictionaryColumns. FILE# is the tablespace-relative number (FILE$
// RELFILE#, which the builder makes equal to the file number, 1024 in a
// bigfile tablespace).
RowValues PartitionDictionaryRow(const BuildState& s, const PartitionRow& p) {
  // Flag example: a deferred, hidden row gets 0x10000 | 0x800000 = 0x810000.
  constexpr std::int64_t kDeferredSegment = 0x10000;
  constexpr std::int64_t kHiddenFragment = 0x800000;
  const std::int64_t flags = (p.deferred ? kDeferredSegment : 0) | (p.hidden ? kHiddenFragment : 0);
  // A contradicting row always names the other partition's data object. Only with
  // namesWholeSegment does it also give that partition's file and block.
  const std::int32_t segmentOf = p.namesWholeSegment ? p.namesObjNo : p.objNo;
  const std::int64_t file = p.deferred ? 0 : s.fileOf(segmentOf);
  const std::int64_t block = p.deferred ? 0 : s.blockOf(segmentOf);
  const std::int32_t dataObjNo = p.namesObjNo != 0 ? p.namesObjNo : p.objNo;
  switch (p.kind) {
    case 0:
      return {Num(p.objNo), Num(dataObjNo), Num(p.parentObjNo), Num(p.partNo), Num(0), {},
              Num(p.tsNo), Num(file), Num(block), Num(10), Num(40), Num(1), Num(255), Num(flags)};
    case 1:
      // A composite partition has no segment: DATAOBJ# is NULL and the row carries its
      // subpartition count.
      return {Num(p.objNo), {}, Num(p.parentObjNo), Num(p.partNo), Num(0), {},
              Num(p.subpartCount), Num(0), Num(p.tsNo)};
    default:
      // Subpartition rows give their own object number as the data object.
      return {Num(p.objNo), Num(p.objNo), Num(p.parentObjNo), Num(p.partNo),
              Num(flags), Num(p.tsNo), Num(file), Num(block)};
  }
}

RowValues SourceRow(const BuildState& s, const SourceLine& line) {
  return {Num(line.objNo), Num(line.line), s.text(*line.text)};
}

RowValues PropRow(const BuildState& s, const PropDef& p) {
  RowValues v{s.text(p.name), s.text(p.value)};
  // With no comment the row has two values, and the rest stay NULL.
  if (!p.comment.empty()) v.push_back(s.text(p.comment));
  return v;
}

// ---- the description, checked and numbered ----

std::int32_t UserNo(const BuildState& s, const std::string& name) {
  // An unknown owner throws std::invalid_argument; the lookup never falls back to SYS.
  auto it = s.userNos.find(name);
  if (it == s.userNos.end()) throw std::invalid_argument("oragen: no user " + name);
  return it->second;
}

std::int32_t TablespaceNo(const BuildState& s, const std::string& name) {
  auto it = s.tablespaces.find(name);
  if (it == s.tablespaces.end()) throw std::invalid_argument("oragen: no tablespace " + name);
  return it->second.tsNo;
}

// Adds the three bootstrap clusters and every dictionary table, with clustered ones taking their
// cluster as data object. LOB$ is added only when some user table has LOBs. The other LOB tables
// are added only when a partitioned table has LOBs, and the partition tables only when any table
// is partitioned.
void AddDictionaryTables(BuildState& s) {
  const std::int32_t sys = 0;
  for (const auto& [objNo, name] :
       std::vector<std::pair<std::int32_t, const char*>>{{dict::kClusterObj, "C_OBJ#"},
                                                         {dict::kClusterTs, "C_TS#"},
                                                         {dict::kClusterUser, "C_USER#"}}) {
    s.objects.push_back({objNo, objNo, sys, name, objtype::kCluster, 0});
  }
  // The order must match dict::kClusterObj, kClusterTs and kClusterUser, because DictionaryJobs
  // reads clusters[0] to [2].
  s.clusters.push_back({dict::kClusterObj, 0, 1, dict::kClusterObjTables});
  s.clusters.push_back({dict::kClusterTs, 0, 1, dict::kClusterTsTables});
  s.clusters.push_back({dict::kClusterUser, 0, 1, dict::kClusterUserTables});
  for (const dict::DictionaryTable& d : dict::DictionaryTables()) {
    TableModel t;
    t.owner = sys;
    t.ownerName = "SYS";
    t.name = d.name;
    t.objNo = d.objNo;
    t.dictionary = true;
    t.columns = dict::DictionaryColumns(d.objNo, s.def.charsetId);
    if (d.clusterObj != 0) {
      t.kind = TableKind::kClustered;
      t.clusterObj = d.clusterObj;
      t.tableNo = d.tableNo;
    }
    s.objects.push_back(
        {d.objNo, d.clusterObj != 0 ? d.clusterObj : d.objNo, sys, d.name, objtype::kTable, 0});
    s.tables.push_back(std::move(t));
  }
  const bool lobs = std::any_of(s.def.tables.begin(), s.def.tables.end(),
                                [](const TableDef& t) { return !t.lobs.empty(); });
  const bool lobFragments = std::any_of(s.def.tables.begin(), s.def.tables.end(),
                                        [](const TableDef& t) {
                                          return !t.lobs.empty() && !t.partitions.empty();
                                        });
  if (lobs) {
    for (const dict::DictionaryTable& d : dict::LobDictionaryTables()) {
      // Without LOB fragments only LOB$ is described and written, matching DictionaryJobs, which
      // writes the fragment tables only when lobFragments is set.
      if (d.objNo != dict::kLob && !lobFragments) continue;
      TableModel t;
      t.ownerName = "SYS";
      t.name = d.name;
      t.objNo = d.objNo;
      t.dictionary = true;
      t.columns = dict::DictionaryColumns(d.objNo, s.def.charsetId);
      s.objects.push_back({d.objNo, d.objNo, sys, d.name, objtype::kTable, 0});
      s.tables.push_back(std::move(t));
    }
  }
  const bool partitions = std::any_of(s.def.tables.begin(), s.def.tables.end(),
                                      [](const TableDef& t) { return !t.partitions.empty(); });
  if (!partitions) return;
  for (const dict::DictionaryTable& d : dict::PartitionDictionaryTables()) {
    TableModel t;
    t.ownerName = "SYS";
    t.name = d.name;
    t.objNo = d.objNo;
    t.dictionary = true;
    t.columns = dict::DictionaryColumns(d.objNo, s.def.charsetId);
    s.objects.push_back({d.objNo, d.objNo, sys, d.name, objtype::kTable, 0});
    s.tables.push_back(std::move(t));
  }
}

// The segments of a partitioned table: a TableModel per partition (or
// subpartition), its OBJ$ entry and its partition-table row.
void AddPartitions(BuildState& s, const TableModel& table, const TableDef& def,
                   const std::function<std::int32_t()>& number) {
  // Each partition or subpartition segment copies the table's columns and owner. It takes the next
  // object number and reads its rows from the PartitionDef in s.def by pointer. A deferred
  // partition has no segment.
  auto segment = [&](const PartitionDef& p, const std::string& subname, std::int32_t tsNo) {
    TableModel t;
    t.owner = table.owner;
    t.ownerName = table.ownerName;
    t.name = table.name;
    t.subname = subname;
    t.objNo = number();
    t.tsNo = tsNo;
    t.columns = table.columns;
    t.withSegment = !p.deferred;
    t.partitionOf = table.objNo;
    t.rowCount = p.rows.size();
    const PartitionDef* source = &p;
    t.row = [source](std::uint64_t i) { return source->rows[i]; };
    return t;
  };
  // Partition name -> its TABPART$ row in s.partitionRows.
  std::map<std::string, std::size_t> named;
  for (std::size_t i = 0; i < def.partitions.size(); ++i) {
    const PartitionDef& p = def.partitions[i];
    // A partNo of 0 means the 1-based position in the definition; a missing tablespace inherits
    // the table's, or the partition's for a subpartition.
    const std::int32_t partNo = p.partNo != 0 ? p.partNo : static_cast<std::int32_t>(i + 1);
    const std::int32_t tsNo = p.tablespace.empty() ? table.tsNo : TablespaceNo(s, p.tablespace);
    if (p.subpartitions.empty()) {
      TableModel t = segment(p, p.name, tsNo);
      s.objects.push_back({t.objNo, t.objNo, t.owner, t.name, objtype::kTablePartition, 0, p.name});
      s.partitionRows.push_back({0, t.objNo, table.objNo, partNo, tsNo, p.deferred, 0, p.hidden});
      s.tables.push_back(std::move(t));
      named[p.name] = s.partitionRows.size() - 1;
      continue;
    }
    const std::int32_t composite = number();
    s.objects.push_back(
        {composite, std::nullopt, table.owner, table.name, objtype::kTablePartition, 0, p.name});
    s.partitionRows.push_back({1, composite, table.objNo, partNo, tsNo, false,
                               static_cast<std::int64_t>(p.subpartitions.size())});
    for (std::size_t k = 0; k < p.subpartitions.size(); ++k) {
      const PartitionDef& sub = p.subpartitions[k];
      const std::int32_t subNo = sub.partNo != 0 ? sub.partNo : static_cast<std::int32_t>(k + 1);
      const std::int32_t subTs = sub.tablespace.empty() ? tsNo : TablespaceNo(s, sub.tablespace);
      TableModel t = segment(sub, p.name + "." + sub.name, subTs);
      s.objects.push_back(
          {t.objNo, t.objNo, t.owner, t.name, objtype::kTableSubpartition, 0, sub.name});
      s.partitionRows.push_back({2, t.objNo, composite, subNo, subTs, sub.deferred, 0, sub.hidden});
      s.tables.push_back(std::move(t));
    }
  }
  // This runs as a second pass, so a partition may name one defined after it.
  for (const PartitionDef& p : def.partitions) {
    if (p.dictionaryNames.empty()) continue;
    const auto own = named.find(p.name);
    const auto other = named.find(p.dictionaryNames);
    if (own == named.end() || other == named.end()) {
      throw std::invalid_argument("oragen: partition " + p.name + " cannot name partition " +
                                  p.dictionaryNames);
    }
    PartitionRow& row = s.partitionRows[own->second];
    row.namesObjNo = s.partitionRows[other->second].objNo;
    row.namesWholeSegment = p.namesWholeSegment;
  }
}

// Replaces the LOB cells of t's rows by locators into its segments:
// (position in the stored row, index into s.lobs).
void PointRowsAtLobs(const BuildState& s, TableModel& t,
                     std::vector<std::pair<std::size_t, std::size_t>> stored) {
  // The existing row maker is wrapped; each listed position is replaced by a locator, and the row
  // is padded if shorter. Locators read the state's placements when the row is made. Rows made
  // after placing therefore name the LOB segment's real file and first data block.
  t.lobs = true;
  const BuildState* state = &s;
  auto inner = t.row;
  t.row = [inner, state, stored](std::uint64_t i) {
    RowValues row = inner(i);
    for (const auto& [position, k] : stored) {
      const LobModel& lob = state->lobs[k];
      if (position >= row.size()) row.resize(position + 1);
      const auto fileNo = static_cast<std::uint32_t>(state->fileOf(lob.lobObj));
      row[position] = lob.plan->locator(i, fileNo, state->firstDataOf(lob.lobObj));
    }
    return row;
  };
}

// The LOB segments of a heap table's LOB columns (t, before it joins
// s.tables; a partitioned table's partitions already in s.tables): objects,
// plans, dictionary rows, and the rows made with locators that point into
// the segments.
void AddLobColumns(BuildState& s, TableModel& t, const TableDef& def,
                   const std::function<std::int32_t()>& number) {
  // Each LOB column gets a LOB object and an index object, and either one segment of its own or
  // one fragment per partition segment. A partitioned table gets fragments for each of its
  // partition or subpartition segments. Tables that are not heap, or whose rows are generated or
  // placed, are refused.
  const bool partitioned = !def.partitions.empty();
  if (t.kind != TableKind::kHeap || def.makeRow || def.placedBlocks) {
    throw std::invalid_argument(
        "oragen: LOB segments need a heap table (or its partitions) with rows as given: " +
        def.name);
  }
  std::vector<std::pair<std::size_t, std::size_t>> stored;  // row position, s.lobs index
  std::map<std::string, std::vector<std::pair<std::size_t, std::size_t>>> storedByPartition;
  for (const LobColumnDef& lob : def.lobs) {
    std::size_t index = 0;
    while (index < def.columns.size() && def.columns[index].name != lob.column) ++index;
    if (index == def.columns.size()) {
      throw std::invalid_argument("oragen: no LOB column " + lob.column + " in " + def.name);
    }
    const auto position = static_cast<std::size_t>(StoredSegCol(def.columns[index], index) - 1);
    const std::int32_t typeNo = def.columns[index].typeNo;
    LobColumnModel column;
    column.tableObj = t.objNo;
    column.columnIndex = index;
    column.lobObj = number();
    column.indexObj = number();
    column.tsNo = t.tsNo;
    column.chunk = lob.chunkBlocks == 0 ? 1 : lob.chunkBlocks;
    column.partitioned = partitioned;
    column.indexSegment = !partitioned && !lob.secureFile;
    // Object name suffix, for example table 74001, column 3 gives SYS_LOB74001C3$$ and
    // SYS_IL74001C3$$.
    const std::string suffix = std::to_string(t.objNo) + "C" + std::to_string(index + 1) + "$$";
    const auto dataObj = [partitioned](std::int32_t objNo) {
      return partitioned ? std::optional<std::int32_t>() : std::optional<std::int32_t>(objNo);
    };
    s.objects.push_back(
        {column.lobObj, dataObj(column.lobObj), t.owner, "SYS_LOB" + suffix, objtype::kLob, 0});
    s.objects.push_back({column.indexObj, dataObj(column.indexObj), t.owner, "SYS_IL" + suffix,
                         objtype::kIndex, 0});
    // Each plan receives the rows holding the column and the LOB's position within them.
    // column.property is reset from the latest plan each call, and bit 0x04 marks a partitioned
    // column.
    auto addSegment = [&](const std::vector<RowValues>& rows, LobModel model) {
      model.columnIndex = index;
      model.plan = std::make_shared<LobSegmentPlan>(lob, typeNo, s.def.blockSize, rows, position,
                                                    s.nextLobId);
      column.property = model.plan->property() | (partitioned ? 0x04 : 0);
      s.lobs.push_back(std::move(model));
      return s.lobs.size() - 1;
    };
    if (!partitioned) {
      LobModel model;
      model.tableObj = t.objNo;
      model.lobObj = column.lobObj;
      model.indexObj = column.indexObj;
      model.tsNo = t.tsNo;
      stored.emplace_back(position, addSegment(def.rows, std::move(model)));
    }
    // A fragment for the segment of partition (or subpartition) subname,
    // under the parent LOB (or LOBCOMPPART$ row) and index (partition).
    auto addFragment = [&](const PartitionDef& part, const std::string& subname,
                           std::int32_t partNo, std::int32_t parentLob, std::int32_t parentIndex,
                           bool subpartition) {
      auto it = std::find_if(s.tables.begin(), s.tables.end(), [&](const TableModel& m) {
        return m.partitionOf == t.objNo && m.subname == subname;
      });
      // No fragment is made for a deferred partition or one not found, so its rows keep their
      // original LOB values.
      if (it == s.tables.end() || !it->withSegment) return;
      LobModel model;
      model.tableObj = it->objNo;
      model.lobObj = number();
      model.indexObj = number();
      model.tsNo = it->tsNo;
      model.parentLobObj = parentLob;
      model.parentIndexObj = parentIndex;
      model.partNo = partNo;
      model.subpartition = subpartition;
      s.objects.push_back({model.lobObj, model.lobObj, t.owner, "SYS_LOB" + suffix,
                           subpartition ? objtype::kLobSubpartition : objtype::kLobPartition, 0,
                           part.name});
      s.objects.push_back({model.indexObj, model.indexObj, t.owner, "SYS_IL" + suffix,
                           subpartition ? objtype::kIndexSubpartition : objtype::kIndexPartition,
                           0, part.name});
      storedByPartition[subname].emplace_back(position, addSegment(part.rows, std::move(model)));
      s.lobFragments = true;
    };
    for (std::size_t p = 0; p < def.partitions.size(); ++p) {
      const PartitionDef& part = def.partitions[p];
      const std::int32_t partNo = part.partNo != 0 ? part.partNo : static_cast<std::int32_t>(p + 1);
      if (part.subpartitions.empty()) {
        addFragment(part, part.name, partNo, column.lobObj, column.indexObj, false);
        continue;
      }
      // A composite partition: a LOBCOMPPART$ row (and an index partition)
      // without segments, then a fragment per subpartition under them.
      LobCompPartModel composite{number(), column.lobObj, 0, number(), partNo};
      s.objects.push_back({composite.partObj, std::nullopt, t.owner, "SYS_LOB" + suffix,
                           objtype::kLobPartition, 0, part.name});
      s.objects.push_back({composite.indexPartObj, std::nullopt, t.owner, "SYS_IL" + suffix,
                           objtype::kIndexPartition, 0, part.name});
      s.lobCompParts.push_back(composite);
      for (std::size_t k = 0; k < part.subpartitions.size(); ++k) {
        const PartitionDef& sub = part.subpartitions[k];
        addFragment(sub, part.name + "." + sub.name,
                    sub.partNo != 0 ? sub.partNo : static_cast<std::int32_t>(k + 1),
                    composite.partObj, composite.indexPartObj, true);
      }
    }
    s.lobColumns.push_back(column);
  }
  // An unpartitioned t is not yet in s.tables, so its own row maker is wrapped. The caller then
  // pushes it. Otherwise each partition segment with fragments is wrapped where it sits in
  // s.tables.
  if (!partitioned) {
    PointRowsAtLobs(s, t, std::move(stored));
    return;
  }
  for (TableModel& m : s.tables) {
    if (m.partitionOf != t.objNo) continue;
    auto it = storedByPartition.find(m.subname);
    if (it != storedByPartition.end()) PointRowsAtLobs(s, m, it->second);
  }
}

void AddUserObjects(BuildState& s) {
  std::int32_t next = s.def.firstObjNo;
  // A nonzero given number is used as it stands, and next is not moved past it. Only zero draws
  // the next number, starting at def.firstObjNo.
  auto number = [&next](std::int32_t given) { return given != 0 ? given : next++; };
  std::map<std::pair<std::string, std::string>, std::size_t> clusterIndex;
  for (const ClusterDef& c : s.def.clusters) {
    // Each user cluster follows the three dictionary clusters in definition order, with table
    // count 1 for its key rows.
    ClusterModel model{number(c.objNo), TablespaceNo(s, c.tablespace), c.keyColumns, 1};
    clusterIndex[{c.owner, c.name}] = s.clusters.size();
    s.clusters.push_back(model);
    s.objects.push_back(
        {model.objNo, model.objNo, UserNo(s, c.owner), c.name, objtype::kCluster, 0});
  }
  for (const TableDef& def : s.def.tables) {
    TableModel t;
    t.owner = UserNo(s, def.owner);
    t.ownerName = def.owner;
    t.name = def.name;
    t.objNo = number(def.objNo);
    t.tsNo = TablespaceNo(s, def.tablespace);
    t.kind = def.kind;
    t.keyColumns = def.keyColumns;
    t.leafColumns = def.kind == TableKind::kIndexOrganized ? def.leafColumns : 0;
    t.columns = def.columns;
    t.dropped = def.dropped;
    t.withSegment = def.withSegment;
    t.extentBlocks = def.extentBlocks;
    t.extentsPerMapBlock = def.extentsPerMapBlock;
    const TableDef* source = &def;
    // The first matching source wins: placed or compressed blocks, then a row generator, then
    // literal rows. The lambdas point into s.def.tables, which is not resized afterwards.
    if (def.placedBlocks || !def.compressedBlocks.empty()) {
      t.rowCount = def.placedRows;
      t.placedBlocks = def.placedBlocks;
      t.compressedBlocks = def.compressedBlocks;
    } else if (def.makeRow) {
      t.rowCount = def.generatedRows;
      t.row = [source](std::uint64_t i) { return source->makeRow(i); };
    } else {
      t.rowCount = def.rows.size();
      t.row = [source](std::uint64_t i) { return source->rows[i]; };
    }
    std::optional<std::int32_t> dataObj = t.objNo;
    if (def.kind == TableKind::kClustered) {
      auto it = clusterIndex.find({def.owner, def.cluster});
      if (it == clusterIndex.end()) {
        throw std::invalid_argument("oragen: no cluster " + def.owner + "." + def.cluster);
      }
      ClusterModel& cluster = s.clusters[it->second];
      t.clusterObj = cluster.objNo;
      // Member tables take table numbers 1, 2 and so on in definition order. They also take the
      // cluster's key column count and tablespace.
      t.tableNo = cluster.tableCount++;
      t.keyColumns = cluster.keyColumns;
      t.tsNo = cluster.tsNo;
      dataObj = cluster.objNo;
    }
    // Neither an index-organized table nor a partitioned table has a data object of its own; the
    // index or the partitions hold the rows.
    if (def.kind == TableKind::kIndexOrganized) dataObj.reset();
    if (!def.partitions.empty()) {
      // No segment of its own: the partitions hold the rows.
      dataObj.reset();
      t.partitioned = true;
      t.withSegment = false;
      // The row count adds up every partition's rows and every subpartition's rows.
      t.rowCount = 0;
      for (const PartitionDef& p : def.partitions) {
        t.rowCount += p.rows.size();
        for (const PartitionDef& sub : p.subpartitions) t.rowCount += sub.rows.size();
      }
    }
    s.objects.push_back(
        {t.objNo, dataObj, t.owner, t.name, objtype::kTable, def.dropped ? kObjFlagDropped : 0});
    // LOB columns of an unpartitioned table are added before it joins s.tables, because
    // AddLobColumns changes its row maker.
    if (!def.lobs.empty() && def.partitions.empty()) {
      AddLobColumns(s, t, def, [&] { return number(0); });
    }
    // The copy outlives the move into s.tables. AddPartitions reads it, and the second copy only
    // gives AddLobColumns a table to describe while it wraps the partitions' rows.
    const TableModel table = t;
    s.tables.push_back(std::move(t));
    if (!def.partitions.empty()) {
      AddPartitions(s, table, def, [&] { return number(0); });
      TableModel partitioned = table;
      if (!def.lobs.empty()) AddLobColumns(s, partitioned, def, [&] { return number(0); });
    }
  }
  // The index and overflow numbers of index-organized tables are drawn only after every table and
  // partition has its number. Overflow tables are collected apart and appended after the loop,
  // since pushing into s.tables while iterating it would invalidate the loop.
  std::vector<TableModel> overflows;
  for (TableModel& t : s.tables) {
    if (t.kind != TableKind::kIndexOrganized) continue;
    t.indexObj = next++;
    s.objects.push_back({t.indexObj, t.indexObj, t.owner, "SYS_IOT_TOP_" + std::to_string(t.objNo),
                         objtype::kIndex, 0});
    // A leafColumns of 0, or one at or past the column count, keeps every column in the leaf, so
    // no overflow segment is made.
    if (t.leafColumns == 0 || t.leafColumns >= t.columns.size()) continue;
    // The overflow segment is a table of its own: OBJ$ type 2, TAB$ BOBJ# the
    // index-organized table, PROPERTY 0x200.
    TableModel overflow;
    overflow.owner = t.owner;
    overflow.ownerName = t.ownerName;
    overflow.name = "SYS_IOT_OVER_" + std::to_string(t.objNo);
    overflow.objNo = t.overflowObj = next++;
    overflow.tsNo = t.tsNo;
    // The overflow table holds the columns from leafColumns on; the leaf keeps the first
    // leafColumns.
    overflow.columns.assign(t.columns.begin() + t.leafColumns, t.columns.end());
    overflow.overflowOf = t.objNo;
    overflow.rowCount = t.rowCount;
    s.objects.push_back(
        {overflow.objNo, overflow.objNo, t.owner, overflow.name, objtype::kTable, 0});
    overflows.push_back(std::move(overflow));
  }
  for (TableModel& overflow : overflows) s.tables.push_back(std::move(overflow));
  // Code objects take the last numbers in definition order. OrderSource relies on their ascending
  // numbers matching s.def.code's order.
  for (const StoredCodeDef& code : s.def.code) {
    s.objects.push_back({next++, std::nullopt, UserNo(s, code.owner), code.name, code.typeNo, 0});
  }
}

// Source lines go in out of order: each object's lines last to first, the
// objects' lines interleaved.
void OrderSource(BuildState& s) {
  // Worked order: A with 3 lines and B with 2 gives A3, B2, A2, B1, A1. The first pass reverses
  // each object's lines, and the k loop takes line k of each object in turn until none is left.
  std::vector<std::vector<SourceLine>> perObject;
  std::size_t codeIndex = 0;
  for (const ObjectEntry& o : s.objects) {
    if (o.typeNo != objtype::kProcedure && o.typeNo != objtype::kFunction &&
        o.typeNo != objtype::kTrigger) {
      continue;
    }
    // at() throws if more code objects of these types appear than definitions.
    const StoredCodeDef& code = s.def.code.at(codeIndex++);
    std::vector<SourceLine> lines;
    for (std::size_t i = code.lines.size(); i-- > 0;) {
      lines.push_back({o.objNo, static_cast<std::int32_t>(i + 1), &code.lines[i]});
    }
    perObject.push_back(std::move(lines));
  }
  for (std::size_t k = 0;; ++k) {
    bool any = false;
    for (const auto& lines : perObject) {
      if (k < lines.size()) {
        s.source.push_back(lines[k]);
        any = true;
      }
    }
    if (!any) break;
  }
}

void Normalize(BuildState& s) {
  DatabaseDef& def = s.def;
  // User SYS is added as number 0 unless defined. The SYSTEM tablespace, number 0, is always
  // inserted first.
  if (std::none_of(def.users.begin(), def.users.end(),
                   [](const UserDef& u) { return u.name == "SYS"; })) {
    def.users.insert(def.users.begin(), {"SYS", 0});
  }
  for (const UserDef& u : def.users) s.userNos[u.name] = u.userNo;
  def.tablespaces.insert(def.tablespaces.begin(),
                         {"SYSTEM", 0, def.systemAssm, def.systemBigfile});
  for (const TablespaceDef& t : def.tablespaces) s.tablespaces[t.name] = t;
  // File index 0 is always the system file in SYSTEM; the defined datafiles follow in order. Every
  // bigfile tablespace, SYSTEM included, must own exactly one of them.
  s.files.push_back({def.systemFileNo, 0});
  for (const DatafileDef& f : def.datafiles)
    s.files.push_back({f.fileNo, TablespaceNo(s, f.tablespace)});
  for (const TablespaceDef& t : def.tablespaces) {
    if (!t.bigfile) continue;
    const auto files = std::count_if(s.files.begin(), s.files.end(),
                                     [&t](const auto& file) { return file.second == t.tsNo; });
    if (files != 1) {
      throw std::invalid_argument("oragen: bigfile tablespace " + t.name +
                                  " must have exactly one datafile");
    }
  }
}

// ---- segments ----

TableFill HeapFill(std::int32_t dataObject, std::uint64_t rowCount,
                   std::function<RowValues(std::uint64_t)> row) {
  // Every row is stored as a whole row under the given data object.
  TableFill fill;
  fill.dataObject = static_cast<std::uint32_t>(dataObject);
  fill.rowCount = rowCount;
  fill.makeRow = [row = std::move(row)](std::uint64_t i) { return WholeRow(row(i)); };
  return fill;
}

// count and row are called anew when measuring and again when writing. Dictionary rows are
// therefore rebuilt after placing and carry the real file and block numbers.
SegmentJob HeapJob(std::int32_t tsNo, std::int32_t objNo, std::function<std::uint64_t()> count,
                   std::function<RowValues(std::uint64_t)> row) {
  SegmentJob job;
  job.tsNo = tsNo;
  job.dataObject = objNo;
  job.objects = {objNo};
  job.measure = [objNo, count, row](const DatafileLayout& design) {
    return CountHeapBlocks(design, HeapFill(objNo, count(), row));
  };
  job.write = [objNo, count, row](DatafileImage& image, std::uint32_t first) {
    return FillTableBlocks(image, first, HeapFill(objNo, count(), row));
  };
  return job;
}

// A heap table whose rows do not depend on where segments go (a user table's,
// unlike the dictionary's): packed once while measured, the packing kept for
// writing, so a large table's rows are made twice, not three times.
SegmentJob FixedHeapJob(std::int32_t tsNo, std::int32_t objNo, std::uint64_t count,
                        std::function<RowValues(std::uint64_t)> row) {
  SegmentJob job;
  job.tsNo = tsNo;
  job.dataObject = objNo;
  job.objects = {objNo};
  // The packing found while measuring is moved into the write. measure must run first and write
  // only once. The block count is one less than the packing's entries, and 0 with no rows.
  auto starts = std::make_shared<std::vector<std::uint64_t>>();
  job.measure = [objNo, count, row, starts](const DatafileLayout& design) {
    *starts = PackTableRows(design, HeapFill(objNo, count, row));
    return static_cast<std::uint32_t>(count == 0 ? 0 : starts->size() - 1);
  };
  job.write = [objNo, count, row, starts](DatafileImage& image, std::uint32_t first) {
    return FillTableBlocks(image, first, HeapFill(objNo, count, row), std::move(*starts));
  };
  return job;
}

// A heap table whose blocks are given whole (TableDef::placedBlocks, then
// TableDef::compressedBlocks).
SegmentJob PlacedHeapJob(
    std::int32_t tsNo, std::int32_t objNo,
    std::function<std::vector<std::vector<RowLayout>>(std::uint32_t, std::uint32_t)> placed,
    std::vector<CompressedBlockLayout> compressed) {
  SegmentJob job;
  job.tsNo = tsNo;
  job.dataObject = objNo;
  job.objects = {objNo};
  // placed is called with first block 0 only to count its blocks, so it must return the same
  // number of blocks wherever the segment starts. Compressed blocks follow the plain ones.
  job.measure = [placed, count = compressed.size()](const DatafileLayout& design) {
    const std::size_t plain = placed ? placed(design.bigfile ? 0 : design.fileNo, 0).size() : 0;
    return static_cast<std::uint32_t>(plain + count);
  };
  job.write = [objNo, placed, compressed](DatafileImage& image, std::uint32_t first) {
    std::vector<std::vector<RowLayout>> blocks;
    if (placed) blocks = placed(image.design().bigfile ? 0 : image.design().fileNo, first);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      HeapBlockLayout heap;
      heap.dataObject = static_cast<std::uint32_t>(objNo);
      heap.tables = {blocks[i]};
      PutHeapBlock(image, first + static_cast<std::uint32_t>(i), heap);
    }
    auto blockNo = first + static_cast<std::uint32_t>(blocks.size());
    for (CompressedBlockLayout block : compressed) {
      // Each compressed block is written under the table's own data object, whatever its
      // definition held.
      block.dataObject = static_cast<std::uint32_t>(objNo);
      PutCompressedBlock(image, blockNo++, block);
    }
    return static_cast<std::uint32_t>(blocks.size() + compressed.size());
  };
  return job;
}

using ClusterFeed = std::function<void(ClusterBlockPacker&)>;

SegmentJob ClusterJob(std::int32_t tsNo, const ClusterModel& cluster, ClusterFeed feed) {
  SegmentJob job;
  job.tsNo = tsNo;
  job.dataObject = cluster.objNo;
  job.objects = {cluster.objNo};
  // The same feed runs twice. The measuring packer has no sink and only counts blocks, while the
  // writing packer stores each finished block at the next block number.
  const auto tables = cluster.tableCount;
  const auto dataObject = static_cast<std::uint32_t>(cluster.objNo);
  job.measure = [feed, tables, dataObject](const DatafileLayout& design) {
    ClusterBlockPacker packer(design, dataObject, tables, nullptr);
    feed(packer);
    packer.finish();
    return packer.blocks();
  };
  job.write = [feed, tables, dataObject](DatafileImage& image, std::uint32_t first) {
    std::uint32_t next = first;
    ClusterBlockPacker packer(
        image.design(), dataObject, tables,
        [&image, &next](HeapBlockLayout&& block) { PutHeapBlock(image, next++, block); });
    feed(packer);
    packer.finish();
    return packer.blocks();
  };
  return job;
}

void FeedMember(ClusterBlockPacker& packer, const RowValues& row, std::size_t keyColumns,
                std::size_t tableNo) {
  // Dictionary rows are fed with one key column, so the first value of each row is the cluster
  // key.
  packer.add(Slice(row, 0, keyColumns), tableNo, From(row, keyColumns));
}

// A table's rows in primary-key order, as its leaf blocks hold them.
std::vector<RowValues> SortedIotRows(const TableModel& t) {
  std::vector<RowValues> sorted;
  for (std::uint64_t i = 0; i < t.rowCount; ++i) sorted.push_back(t.row(i));
  const std::size_t keys = t.keyColumns;
  // Rows are ordered by their first keys values compared as vectors. Equal keys keep generation
  // order, so OverflowJob and IotJob both see rows in the same order.
  std::stable_sort(sorted.begin(), sorted.end(), [keys](const RowValues& a, const RowValues& b) {
    return Slice(a, 0, keys) < Slice(b, 0, keys);
  });
  return sorted;
}

// The overflow segment of an index-organized table: each row's columns past
// the leaf's, in key order, as a last piece (flag L, no head address) that
// the leaf row's next-row address names. Rows are put perBlock to a block.
SegmentJob OverflowJob(const TableModel& t, std::shared_ptr<OverflowPlace> place) {
  SegmentJob job;
  job.tsNo = t.tsNo;
  job.dataObject = t.overflowObj;
  job.objects = {t.overflowObj};
  const auto dataObject = static_cast<std::uint32_t>(t.overflowObj);
  auto pieces = std::make_shared<std::vector<RowLayout>>();
  std::size_t longest = 0;
  for (const RowValues& row : SortedIotRows(t)) {
    // Pieces are built once from the sorted rows. longest estimates the widest piece as 3 bytes
    // per column plus each value's size.
    pieces->push_back(ChainedPiece(false, true, {}, From(row, t.leafColumns)));
    std::size_t bytes = 0;
    for (const ColumnValue& value : pieces->back().columns)
      bytes += 3 + (value ? value->size() : 0);
    longest = std::max(longest, bytes);
  }
  job.measure = [pieces, place, longest](const DatafileLayout& design) {
    // Room for the block's headers, ITLs and tail; each row also takes its
    // 3-byte header and a 2-byte directory entry.
    const std::size_t room = design.blockSize - 200;
    // Worked example: an 8192-byte block with longest 92 gives (8192 - 200) / 100 = 79 rows per
    // block, so 1000 rows need 13 blocks.
    place->perBlock = static_cast<std::uint32_t>(std::max<std::size_t>(1, room / (longest + 8)));
    return static_cast<std::uint32_t>((pieces->size() + place->perBlock - 1) / place->perBlock);
  };
  job.onPlaced = [place](const DatafileLayout& design, const PlacedSegment& placed) {
    // The address file number is 0 in a bigfile tablespace. It runs before any write, so the leaf
    // rows IotJob writes already name the final overflow blocks.
    place->addressFileNo = design.bigfile ? 0 : design.fileNo;
    place->firstBlock = placed.firstDataBlock;
  };
  job.write = [pieces, place, dataObject](DatafileImage& image, std::uint32_t first) {
    std::uint32_t blocks = 0;
    for (std::size_t i = 0; i < pieces->size(); i += place->perBlock) {
      HeapBlockLayout heap;
      heap.dataObject = dataObject;
      const std::size_t end = std::min(pieces->size(), i + place->perBlock);
      heap.tables = {std::vector<RowLayout>(pieces->begin() + static_cast<std::ptrdiff_t>(i),
                                            pieces->begin() + static_cast<std::ptrdiff_t>(end))};
      PutHeapBlock(image, first + blocks++, heap);
    }
    return blocks;
  };
  return job;
}

// Leaf rows hold the key and, without overflow, the rest of the row whole. With overflow, leaf row
// i holds columns keys to leafColumns plus the address of overflow row i. Both segments use
// SortedIotRows, so the indexes match.
SegmentJob IotJob(const TableModel& t, std::shared_ptr<const OverflowPlace> overflow = nullptr) {
  SegmentJob job;
  job.tsNo = t.tsNo;
  job.dataObject = t.indexObj;
  job.dataKind = layout::kDataKindIndex;
  job.objects = {t.indexObj};
  const auto keys = t.keyColumns;
  const auto dataObject = static_cast<std::uint32_t>(t.indexObj);
  const TableModel* table = &t;
  const std::size_t leafColumns = overflow ? t.leafColumns : 0;
  auto feed = [table, keys, leafColumns, overflow](LeafBlockPacker& packer) {
    const std::vector<RowValues> sorted = SortedIotRows(*table);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      const RowValues& row = sorted[i];
      IotRowLayout leaf;
      leaf.keys = Slice(row, 0, keys);
      if (overflow) {
        // Head and first piece without L: the rest is the overflow's row i.
        const std::uint32_t perBlock = std::max<std::uint32_t>(1, overflow->perBlock);
        const RowAddress tail{
            layout::Rdba(overflow->addressFileNo,
                         overflow->firstBlock + static_cast<std::uint32_t>(i / perBlock)),
            static_cast<std::uint16_t>(i % perBlock)};
        leaf.piece = ChainedPiece(true, false, tail, Slice(row, keys, leafColumns));
      } else {
        leaf.piece = WholeRow(From(row, keys));
      }
      packer.add(std::move(leaf));
    }
  };
  // Measuring packs leaves without writing them. Writing sorts and packs again, putting each leaf
  // at the next block number.
  job.measure = [feed, keys, dataObject](const DatafileLayout& design) {
    LeafBlockPacker packer(design, dataObject, keys, nullptr);
    feed(packer);
    packer.finish();
    return packer.blocks();
  };
  job.write = [feed, keys, dataObject](DatafileImage& image, std::uint32_t first) {
    std::uint32_t next = first;
    LeafBlockPacker packer(
        image.design(), dataObject, keys,
        [&image, &next](IotLeafLayout&& block) { PutIotLeafBlock(image, next++, block); });
    feed(packer);
    packer.finish();
    return packer.blocks();
  };
  return job;
}

// Jobs come out in a fixed order: the three dictionary clusters, FILE$, OBJ$, SOURCE$ and PROPS$,
// then optional LOB and partition tables. The closures keep a raw pointer to the state, which
// BuiltDatabase keeps alive.
std::vector<SegmentJob> DictionaryJobs(const std::shared_ptr<BuildState>& state) {
  const BuildState* s = state.get();
  std::vector<SegmentJob> jobs;
  // C_OBJ#: per table (by object number) its TAB$ row, IND$ rows and COL$ rows.
  jobs.push_back(ClusterJob(0, s->clusters[0], [s](ClusterBlockPacker& packer) {
    for (const TableModel& t : s->tables) {
      // The three clusters take no tablespace argument from the state; they are always placed in
      // tablespace 0.
      if (t.partitionOf != 0) continue;  // partitions are described in the partition tables
      // Every TAB$ row, including those of dictionary and overflow tables, goes into C_OBJ#. Each
      // is followed by its table's IND$ rows and COL$ rows, in object number order because
      // s.tables is sorted.
      FeedMember(packer, TabRow(*s, t), 1, dict::kTabTableNo);
      if (t.kind == TableKind::kIndexOrganized) {
        FeedMember(packer, IndRow(*s, t), 1, dict::kIndTableNo);
      }
      for (const LobColumnModel& lob : s->lobColumns) {
        if (lob.tableObj == t.objNo) FeedMember(packer, LobIndRow(*s, lob), 1, dict::kIndTableNo);
      }
      for (std::size_t c = 0; c < t.columns.size(); ++c) {
        FeedMember(packer, ColRow(*s, t, c), 1, dict::kColTableNo);
      }
    }
  }));
  jobs.push_back(ClusterJob(0, s->clusters[1], [s](ClusterBlockPacker& packer) {
    for (const TablespaceDef& t : s->def.tablespaces) {
      FeedMember(packer, TsRow(*s, t), 1, dict::kTsTableNo);
    }
  }));
  jobs.push_back(ClusterJob(0, s->clusters[2], [s](ClusterBlockPacker& packer) {
    for (const UserDef& u : s->def.users) FeedMember(packer, UserRow(*s, u), 1, dict::kUserTableNo);
  }));
  jobs.push_back(HeapJob(
      0, dict::kFile, [s] { return s->files.size(); },
      [s](std::uint64_t i) { return FileRow(*s, i); }));
  jobs.push_back(HeapJob(
      0, dict::kObj, [s] { return s->objects.size(); },
      [s](std::uint64_t i) { return ObjRow(*s, s->objects[i]); }));
  jobs.push_back(HeapJob(
      0, dict::kSource, [s] { return s->source.size(); },
      [s](std::uint64_t i) { return SourceRow(*s, s->source[i]); }));
  jobs.push_back(HeapJob(
      0, dict::kProps, [s] { return s->def.props.size(); },
      [s](std::uint64_t i) { return PropRow(*s, s->def.props[i]); }));
  if (!s->lobColumns.empty()) {
    jobs.push_back(HeapJob(
        0, dict::kLob, [s] { return s->lobColumns.size(); },
        [s](std::uint64_t i) { return LobRow(*s, s->lobColumns[i]); }));
  }
  if (s->lobFragments) {
    // Pointers into s->lobs, which is not changed after the jobs are made. Partition and
    // subpartition fragments are split between INDPART$ and INDSUBPART$.
    auto fragments = std::make_shared<std::vector<const LobModel*>>();
    for (const LobModel& lob : s->lobs) {
      if (lob.fragment()) fragments->push_back(&lob);
    }
    jobs.push_back(HeapJob(
        0, dict::kLobFrag, [fragments] { return fragments->size(); },
        [s, fragments](std::uint64_t i) { return LobFragRow(*s, *(*fragments)[i]); }));
    auto partitions = std::make_shared<std::vector<const LobModel*>>();
    auto subpartitions = std::make_shared<std::vector<const LobModel*>>();
    for (const LobModel* lob : *fragments) {
      (lob->subpartition ? subpartitions : partitions)->push_back(lob);
    }
    jobs.push_back(HeapJob(
        0, dict::kLobCompPart, [s] { return s->lobCompParts.size(); },
        [s](std::uint64_t i) { return LobCompPartRow(s->lobCompParts[i]); }));
    jobs.push_back(HeapJob(
        0, dict::kIndPart, [partitions] { return partitions->size(); },
        [s, partitions](std::uint64_t i) { return IndPartRow(*s, *(*partitions)[i]); }));
    jobs.push_back(HeapJob(
        0, dict::kIndSubPart, [subpartitions] { return subpartitions->size(); },
        [s, subpartitions](std::uint64_t i) { return IndPartRow(*s, *(*subpartitions)[i]); }));
  }
  if (!s->partitionRows.empty()) {
    for (int kind = 0; kind < 3; ++kind) {
      // The kind doubles as the index of TABPART$, TABCOMPART$ and TABSUBPART$ in the list, and
      // each table gets only rows of its kind.
      const std::int32_t objNo = dict::PartitionDictionaryTables()[static_cast<std::size_t>(kind)].objNo;
      auto rows = std::make_shared<std::vector<const PartitionRow*>>();
      for (const PartitionRow& row : s->partitionRows) {
        if (row.kind == kind) rows->push_back(&row);
      }
      jobs.push_back(HeapJob(
          0, objNo, [rows] { return rows->size(); },
          [s, rows](std::uint64_t i) { return PartitionDictionaryRow(*s, *(*rows)[i]); }));
    }
  }
  return jobs;
}

// A LOB column's segment (chunk or SecureFile data blocks) and, for a
// BasicFile column, its LOB index.
void AddLobJobs(const BuildState& s, std::vector<SegmentJob>& jobs) {
  // Each LOB segment, whole column or fragment, gets a data job. BasicFile ones also get an index
  // job. The index write reads the data segment's file and first block from the state, which is
  // filled before any write.
  for (const LobModel& lob : s.lobs) {
    SegmentJob data;
    data.tsNo = lob.tsNo;
    data.dataObject = lob.lobObj;
    data.objects = {lob.lobObj};
    const std::shared_ptr<const LobSegmentPlan> plan = lob.plan;
    const auto lobObj = static_cast<std::uint32_t>(lob.lobObj);
    data.measure = [plan](const DatafileLayout&) { return plan->dataBlocks(); };
    data.write = [plan, lobObj](DatafileImage& image, std::uint32_t first) {
      return plan->writeData(image, first, lobObj);
    };
    jobs.push_back(std::move(data));
    if (plan->secureFile()) continue;
    SegmentJob index;
    index.tsNo = lob.tsNo;
    index.dataObject = lob.indexObj;
    index.dataKind = layout::kDataKindIndex;
    index.objects = {lob.indexObj};
    const auto indexObj = static_cast<std::uint32_t>(lob.indexObj);
    const BuildState* state = &s;
    index.measure = [plan](const DatafileLayout&) { return plan->indexBlocks(); };
    index.write = [plan, indexObj, state, lobObj](DatafileImage& image, std::uint32_t first) {
      const auto obj = static_cast<std::int32_t>(lobObj);
      return plan->writeIndex(image, first, indexObj, static_cast<std::uint32_t>(state->fileOf(obj)),
                              state->firstDataOf(obj));
    };
    jobs.push_back(std::move(index));
  }
}

// User clusters come first. Their member rows are all collected and stable-sorted by key, so rows
// sharing a key are packed together, in member table order, then row order.
std::vector<SegmentJob> UserJobs(const BuildState& s) {
  std::vector<SegmentJob> jobs;
  for (std::size_t index = kDictionaryClusters; index < s.clusters.size(); ++index) {
    const ClusterModel& cluster = s.clusters[index];
    std::vector<const TableModel*> members;
    for (const TableModel& t : s.tables) {
      if (t.kind == TableKind::kClustered && t.clusterObj == cluster.objNo) members.push_back(&t);
    }
    SegmentJob job = ClusterJob(cluster.tsNo, cluster, [members](ClusterBlockPacker& packer) {
      struct Member {
        RowValues key;
        std::size_t tableNo;
        RowValues rest;
      };
      std::vector<Member> all;
      for (const TableModel* t : members) {
        for (std::uint64_t i = 0; i < t->rowCount; ++i) {
          RowValues row = t->row(i);
          all.push_back({Slice(row, 0, t->keyColumns), t->tableNo, From(row, t->keyColumns)});
        }
      }
      std::stable_sort(all.begin(), all.end(),
                       [](const Member& a, const Member& b) { return a.key < b.key; });
      for (Member& m : all) packer.add(m.key, m.tableNo, std::move(m.rest));
    });
    for (const TableModel* t : members) job.objects.push_back(t->objNo);
    jobs.push_back(std::move(job));
  }
  for (const TableModel& t : s.tables) {
    // Dictionary tables are written by DictionaryJobs and overflow tables by their index-organized
    // table's jobs. Tables without a segment, such as partitioned parents and deferred partitions,
    // are skipped.
    if (t.dictionary || !t.withSegment || t.overflowOf != 0) continue;
    SegmentJob job;
    if (t.kind == TableKind::kHeap && (t.placedBlocks || !t.compressedBlocks.empty())) {
      job = PlacedHeapJob(t.tsNo, t.objNo, t.placedBlocks, t.compressedBlocks);
    } else if (t.kind == TableKind::kHeap && t.lobs) {
      // Rows made again when written: their locators name the LOB blocks.
      const auto count = t.rowCount;
      job = HeapJob(t.tsNo, t.objNo, [count] { return count; }, t.row);
    } else if (t.kind == TableKind::kHeap) {
      job = FixedHeapJob(t.tsNo, t.objNo, t.rowCount, t.row);
    } else if (t.kind == TableKind::kIndexOrganized && t.overflowObj != 0) {
      auto place = std::make_shared<OverflowPlace>();
      // The overflow job and the IOT job share one OverflowPlace; the overflow job is queued
      // first.
      jobs.push_back(OverflowJob(t, place));
      job = IotJob(t, place);
    } else if (t.kind == TableKind::kIndexOrganized) {
      job = IotJob(t);
    } else {
      // A clustered table has no job of its own; its cluster's job writes its rows.
      continue;
    }
    job.extentBlocks = t.extentBlocks;
    job.extentsPerMapBlock = t.extentsPerMapBlock;
    jobs.push_back(std::move(job));
  }
  AddLobJobs(s, jobs);
  return jobs;
}

std::size_t FileIndexFor(const BuildState& s, std::int32_t tsNo) {
  // The first file of the tablespace is used, so every segment of a multi-file tablespace goes
  // into that file.
  for (std::size_t i = 0; i < s.files.size(); ++i) {
    if (s.files[i].second == tsNo) return i;
  }
  throw std::invalid_argument("oragen: tablespace " + std::to_string(tsNo) + " has no datafile");
}

bool TablespaceAssm(const BuildState& s, std::int32_t tsNo) {
  for (const TablespaceDef& t : s.def.tablespaces) {
    if (t.tsNo == tsNo) return t.assm;
  }
  return false;
}

std::uint32_t ExtentBlocksFor(const DatafileLayout& design, std::uint32_t blocks) {
  // One map block's extent entries, less one, must cover the segment. Blocks per extent are
  // rounded up to a multiple of 8, at least 8. If ExtentsPerMapBlock gave 101, 1000 blocks would
  // need 10 per extent, rounded to 16.
  const std::uint32_t capacity = ExtentsPerMapBlock(design) - 1;
  const std::uint32_t perExtent = (blocks + capacity - 1) / capacity;
  return std::max<std::uint32_t>(8, (perExtent + 7) / 8 * 8);
}

// Where a file's segments start: block 8, or block 128 when the file-space
// bitmap needs more than the five blocks before 8 (8 KiB blocks: files past
// about 19 GiB), as Oracle's own files keep bitmap blocks up to 127.
std::uint32_t DataAreaStart(const DatafileLayout& design, std::uint64_t blocks) {
  const std::uint64_t unitBlocks = layout::BlocksPerBitmapUnit(design.blockSize);
  // One bit per bitmap unit, rounded up to whole bytes and then whole blocks. If these fit in the
  // blocks from kBitmapBlock up to block 7, data starts at 8; otherwise it starts after
  // kLastBitmapBlock.
  const std::uint64_t bitmapBytes = ((blocks + unitBlocks - 1) / unitBlocks + 7) / 8;
  const std::uint64_t perBlock = BitmapBytesPerBlock(design);
  const std::uint64_t bitmapBlocks = (bitmapBytes + perBlock - 1) / perBlock;
  return bitmapBlocks <= kDataAreaStart - TablespaceFile::kBitmapBlock
             ? kDataAreaStart
             : TablespaceFile::kLastBitmapBlock + 1;
}

// The placement of a measured segment in a file laid out like design.
SegmentPlan PlanFor(const SegmentJob& job, const DatafileLayout& design) {
  SegmentPlan plan;
  plan.dataObject = static_cast<std::uint32_t>(job.dataObject);
  plan.dataBlocks = job.reserved;
  // Extents are sized for the data blocks plus 3 header and bitmap blocks under ASSM, or 1
  // otherwise, unless the table gives its own size.
  plan.extentBlocks = job.extentBlocks != 0
                          ? job.extentBlocks
                          : ExtentBlocksFor(design, (design.assm ? 3 : 1) + job.reserved);
  plan.dataKind = job.dataKind;
  plan.streamDataBlocks = true;
  plan.extentsPerMapBlock = job.extentsPerMapBlock;
  return plan;
}

}  // namespace

const BuiltTable& BuiltDatabase::table(const std::string& owner, const std::string& name) const {
  for (const BuiltTable& t : tables) {
    if (t.owner == owner && t.name == name) return t;
  }
  throw std::out_of_range("oragen: no table " + owner + "." + name);
}

// The build has five phases: number objects, measure every segment against a provisional layout,
// size and create the files, place all segments, then write them. Rows are made last so dictionary
// rows name the final places.
BuiltDatabase BuildDatabase(DatabaseDef def) {
  auto state = std::make_shared<BuildState>();
  BuildState& s = *state;
  s.def = std::move(def);
  Normalize(s);
  AddDictionaryTables(s);
  AddUserObjects(s);
  // Tables are sorted so C_OBJ# holds rows in object number order, and objects so OBJ$ is
  // ascending. Both sorts come before OrderSource, which walks s.objects.
  std::sort(s.tables.begin(), s.tables.end(),
            [](const TableModel& a, const TableModel& b) { return a.objNo < b.objNo; });
  std::sort(s.objects.begin(), s.objects.end(),
            [](const ObjectEntry& a, const ObjectEntry& b) { return a.objNo < b.objNo; });
  OrderSource(s);

  std::vector<SegmentJob> jobs = DictionaryJobs(state);
  for (SegmentJob& job : UserJobs(s)) jobs.push_back(std::move(job));

  // Measure every segment and size the files.
  std::vector<std::uint64_t> fileBlocks(s.files.size(), kDataAreaStart + kSlackBlocks);
  for (SegmentJob& job : jobs) {
    job.fileIndex = FileIndexFor(s, job.tsNo);
    DatafileLayout design{s.def.blockSize,
                          s.def.bigEndian,
                          s.files[job.fileIndex].first,
                          0x3FFFFF,
                          TablespaceAssm(s, job.tsNo),
                          s.bigfile(job.tsNo)};
    // An empty segment still reserves one block.
    job.reserved = std::max<std::uint32_t>(1, job.measure(design));
    fileBlocks[job.fileIndex] += SegmentBlocks(design, PlanFor(job, design));
  }

  BuiltDatabase built{DatafileSetBuilder(s.def.blockSize, s.def.bigEndian), 0, {}, state};
  for (std::size_t i = 0; i < s.files.size(); ++i) {
    // The system file never has a given size. A given size is used as it stands and is not grown
    // by the bitmap's move.
    const std::uint32_t given = i == 0 ? 0 : s.def.datafiles[i - 1].blockCount;
    std::uint64_t blocks =
        given != 0 ? given : std::max<std::uint64_t>(kMinFileBlocks, fileBlocks[i]);
    const std::uint32_t start =
        DataAreaStart({s.def.blockSize, s.def.bigEndian, s.files[i].first, 1, false}, blocks);
    // When the bitmap pushes the data area to block 128, a measured file grows by the 120 blocks
    // the segments lose.
    if (given == 0) blocks += start - kDataAreaStart;
    const bool assm = TablespaceAssm(s, s.files[i].second);
    const std::string name = i == 0 ? s.def.systemFileName : s.def.datafiles[i - 1].fileName;
    built.files.addFile(name, s.files[i].first, static_cast<std::uint32_t>(blocks), assm, start,
                        s.bigfile(s.files[i].second));
    s.fileBlocks.push_back(static_cast<std::uint32_t>(blocks));
  }

  // Place every segment, then write the rows: dictionary rows now name the
  // real places.
  for (SegmentJob& job : jobs) {
    // Every object sharing a segment header, such as a cluster and its member tables, records the
    // same placement.
    TablespaceFile& file = built.files.file(job.fileIndex);
    job.placed = file.addSegment(PlanFor(job, file.design()));
    const std::uint32_t relFileNo =
        file.design().bigfile ? kBigfileRelativeFileNo : file.design().fileNo;
    for (std::int32_t objNo : job.objects) {
      s.placements[objNo] = {file.design().fileNo, job.placed.headerBlock, relFileNo,
                             job.placed.firstDataBlock};
    }
  }
  for (SegmentJob& job : jobs) {
    if (job.onPlaced) job.onPlaced(built.files.file(job.fileIndex).design(), job.placed);
  }
  for (SegmentJob& job : jobs) {
    DatafileImage& image = built.files.file(job.fileIndex).image();
    // Every segment is written at its first data block, and one using more blocks than it measured
    // is a logic error.
    const std::uint32_t used = job.write(image, job.placed.firstDataBlock);
    if (used > job.reserved) {
      throw std::logic_error("oragen: segment of data object " + std::to_string(job.dataObject) +
                             " outgrew its measure");
    }
  }
  // The bootstrap header block is that of the C_OBJ# cluster.
  built.bootstrapHeaderBlock = s.placements.at(dict::kClusterObj).headerBlock;

  for (const TableModel& t : s.tables) {
    BuiltTable b;
    b.owner = t.ownerName;
    // Partition segments are reported as TABLE:PARTITION or TABLE:PARTITION.SUBPARTITION. A
    // partitioned parent has no placement, so its header stays unset.
    b.name = t.subname.empty() ? t.name : t.name + ":" + t.subname;
    b.objNo = t.objNo;
    b.rowCount = t.rowCount;
    std::int32_t segmentObj = t.objNo;
    if (t.kind == TableKind::kClustered) {
      b.dataObjNo = t.clusterObj;
      b.clusterTableNo = static_cast<std::int32_t>(t.tableNo);
      segmentObj = t.clusterObj;
    } else if (t.kind == TableKind::kIndexOrganized) {
      b.indexObjNo = b.indexDataObjNo = t.indexObj;
      segmentObj = t.indexObj;
    } else {
      b.dataObjNo = t.objNo;
    }
    auto it = s.placements.find(segmentObj);
    if (it != s.placements.end()) {
      b.headerFile = it->second.fileNo;
      b.headerBlock = it->second.headerBlock;
    }
    for (const LobModel& lob : s.lobs) {
      // Fragments carry the partition's object number, so a partitioned table's LOB segments are
      // listed under its partition entries, not under the parent.
      if (lob.tableObj != t.objNo) continue;
      const Placement& place = s.placements.at(lob.lobObj);
      b.lobs.push_back({t.columns[lob.columnIndex].name, lob.lobObj, place.fileNo,
                        place.headerBlock, place.firstDataBlock, lob.plan->dataBlocks()});
    }
    built.tables.push_back(std::move(b));
  }
  return built;
}

}  // namespace oragen
