// The declarative description of a whole synthetic database: users,
// tablespaces, datafiles, tables (heap, clustered, index-organized), clusters,
// stored code and database properties. BuildDatabase turns it into datafiles.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "oragen/compressed_blocks.h"
#include "oragen/row_pieces.h"

namespace oragen {

// Oracle type codes the builder's descriptions use.
namespace typecode {
inline constexpr std::int32_t kVarchar2 = 1;
inline constexpr std::int32_t kNumber = 2;
inline constexpr std::int32_t kLong = 8;
inline constexpr std::int32_t kDate = 12;
inline constexpr std::int32_t kRaw = 23;
inline constexpr std::int32_t kChar = 96;
inline constexpr std::int32_t kBinaryFloat = 100;
inline constexpr std::int32_t kBinaryDouble = 101;
inline constexpr std::int32_t kClob = 112;
inline constexpr std::int32_t kBlob = 113;
inline constexpr std::int32_t kTimestamp = 180;
inline constexpr std::int32_t kTimestampTz = 181;
inline constexpr std::int32_t kIntervalYm = 182;
inline constexpr std::int32_t kIntervalDs = 183;
inline constexpr std::int32_t kTimestampLtz = 231;
}  // namespace typecode

// Character set ids.
inline constexpr std::int32_t kAl32Utf8 = 873;
inline constexpr std::int32_t kAl16Utf16 = 2000;

// Object type codes of OBJ$.
namespace objtype {
inline constexpr std::int32_t kIndex = 1;
inline constexpr std::int32_t kTable = 2;
inline constexpr std::int32_t kCluster = 3;
inline constexpr std::int32_t kProcedure = 7;
inline constexpr std::int32_t kFunction = 8;
inline constexpr std::int32_t kTrigger = 12;
inline constexpr std::int32_t kTablePartition = 19;
inline constexpr std::int32_t kTableSubpartition = 34;
inline constexpr std::int32_t kLob = 21;
inline constexpr std::int32_t kIndexPartition = 20;
inline constexpr std::int32_t kLobPartition = 40;
inline constexpr std::int32_t kLobSubpartition = 41;
inline constexpr std::int32_t kIndexSubpartition = 35;
}  // namespace objtype

inline constexpr std::int32_t kObjFlagDropped = 128;

// One column as COL$ describes it.
struct ColumnDef {
  std::string name;
  std::int32_t typeNo = typecode::kNumber;
  std::int32_t length = 22;  // declared length in bytes
  std::optional<std::int32_t> precision{};
  std::optional<std::int32_t> scale{};
  std::int32_t charsetId = 0;    // character columns: the column's character set
  std::int32_t charsetForm = 0;  // 1 database character set, 2 national
  std::int32_t charLength = 0;   // SPARE3: length in characters
  bool notNull = false;
  std::int32_t segColNo = 0;  // place in the stored row; 0 = position in the list
};

// Values of one row, in stored order (by SEGCOL#). Trailing NULLs may be
// left out.
using RowValues = std::vector<ColumnValue>;

enum class TableKind { kHeap, kClustered, kIndexOrganized };

// A partition of a partitioned heap table (docs/format/partitions.md): its own
// segment and data object, or, with subpartitions, a composite partition
// whose segments are its subpartitions'.
struct PartitionDef {
  std::string name;
  std::string tablespace{};  // empty: the table's
  std::vector<RowValues> rows{};
  bool deferred = false;  // segment creation deferred: no segment, FLAGS 0x10000
  // A hidden fragment (FLAGS 0x800000): its segment holds rows, but they are
  // no part of the table (Oracle's partition views leave such rows out).
  bool hidden = false;
  std::vector<PartitionDef> subpartitions{};  // composite partitions only
  std::int32_t partNo = 0;  // PART#/SUBPART#; 0: 1, 2, … in list order
  // A dictionary that contradicts the blocks (a partition of a table without
  // subpartitions only): its TABPART$ row names the data object of the
  // partition so named instead of its own, and with namesWholeSegment that
  // partition's segment header too.
  std::string dictionaryNames{};
  bool namesWholeSegment = false;
};

// How a LOB column of a heap table keeps its values (docs/format/lobs.md).
// The column's cells in the rows hold the value's data in its stored form
// (UTF-16 big-endian for a CLOB of a varying-width database). Data of at most
// inlineBytes stays in the row after its locator (an empty value always
// does); longer data goes to the column's LOB segment.
struct LobColumnDef {
  std::string column;
  bool secureFile = false;
  std::uint32_t chunkBlocks = 1;  // BasicFile: blocks per chunk (LOB$ CHUNK)
  std::size_t inlineBytes = 0;
  // BasicFile: up to 12 chunk addresses in the row's locator; otherwise
  // (and for values of more chunks) the LOB index alone has them.
  bool chunksInLocator = false;
};

struct TableDef {
  std::string owner;
  std::string name;
  std::string tablespace = "SYSTEM";
  TableKind kind = TableKind::kHeap;
  std::string cluster{};        // kClustered: the cluster's name (same owner)
  std::uint8_t keyColumns = 1;  // kIndexOrganized: leading primary-key columns
  // kIndexOrganized with an overflow segment (docs/format/iot.md): the stored
  // columns, keys included, each leaf row keeps (as PCTTHRESHOLD / INCLUDING
  // decide); the rest of every row lies in the overflow segment, the table
  // SYS_IOT_OVER_<object number>. 0: no overflow segment.
  std::uint32_t leafColumns = 0;
  std::vector<ColumnDef> columns{};
  std::vector<RowValues> rows{};    // rows as given...
  std::uint64_t generatedRows = 0;  // ...or this many from makeRow (heap tables)
  std::function<RowValues(std::uint64_t rowNo)> makeRow{};
  // ...or a heap table's blocks given piece by piece, for row shapes the
  // packer does not make (chained, migrated and deleted rows, built as
  // docs/format/row-pieces.md describes): called with the file number and the
  // block number of the segment's first data block (the pieces' addresses
  // depend on them; the file number is 0 in a bigfile tablespace, whose
  // addresses are plain block numbers), it returns each data block's rows in
  // slot order.
  // placedRows is the number of rows the table holds (TAB$.ROWCNT).
  std::function<std::vector<std::vector<RowLayout>>(std::uint32_t fileNo, std::uint32_t firstBlock)>
      placedBlocks{};
  std::uint64_t placedRows = 0;
  // Compressed blocks (docs/format/compression.md) of a heap table, written
  // after the placed blocks; their rows count in placedRows.
  std::vector<CompressedBlockLayout> compressedBlocks{};
  bool dropped = false;     // in the recycle bin: OBJ$ flags 128
  bool withSegment = true;  // false: described in the dictionary only
  std::int32_t objNo = 0;   // 0: the builder numbers it
  // The extents of the table's own segment (a heap table's; the primary-key
  // index of an index-organized one; clustered tables ignore both): blocks
  // per extent, and extent entries per extent-map block. 0 leaves each to the
  // builder, whose extents are large enough for the header to hold the whole
  // map. When the header holds fewer entries than there are extents, the
  // rest go to continuation blocks placed right after it.
  std::uint32_t extentBlocks = 0;
  std::uint32_t extentsPerMapBlock = 0;
  // A partitioned table (TAB$ PROPERTY 0x20, no segment of its own): its
  // partitions in partition order; the table's own rows are ignored.
  std::vector<PartitionDef> partitions{};
  // LOB columns stored as described (heap tables with rows as given, or
  // partitioned into simple partitions: a LOB fragment per partition); a LOB
  // column not named here holds its cells as the locators they are.
  std::vector<LobColumnDef> lobs{};
};

// A cluster: its member tables name it; the key is the first keyColumns
// stored columns of every member.
struct ClusterDef {
  std::string owner;
  std::string name;
  std::string tablespace = "SYSTEM";
  std::uint8_t keyColumns = 1;
  std::int32_t objNo = 0;
};

struct StoredCodeDef {
  std::string owner;
  std::string name;
  std::int32_t typeNo = objtype::kProcedure;  // 7, 8 or 12
  std::vector<std::string> lines{};           // line 1 first, each as stored
};

struct UserDef {
  std::string name;
  std::int32_t userNo = 0;
};

struct TablespaceDef {
  std::string name;
  std::int32_t tsNo = 0;
  bool assm = false;
  // A bigfile tablespace (TS$ FLAGS 0x100): exactly one datafile, RELFILE#
  // 1024, block addresses that are plain block numbers.
  bool bigfile = false;
};

struct DatafileDef {
  std::string fileName;
  std::uint32_t fileNo = 0;
  std::string tablespace;
  std::uint32_t blockCount = 0;  // 0: as many as the segments need
};

struct PropDef {
  std::string name;
  std::string value;
  std::string comment{};
};

struct DatabaseDef {
  std::uint32_t blockSize = 8192;
  bool bigEndian = false;
  bool systemAssm = false;  // space management of the SYSTEM tablespace (number 0)
  bool systemBigfile = false;  // SYSTEM as a bigfile tablespace: its one file, plain block numbers
  std::string systemFileName = "system01.dbf";
  std::uint32_t systemFileNo = 1;
  std::int32_t charsetId = kAl32Utf8;        // of the dictionary's own character columns
  std::int32_t firstObjNo = 70000;           // first number given to described objects
  std::vector<UserDef> users{};              // SYS (0) is added when missing
  std::vector<TablespaceDef> tablespaces{};  // SYSTEM is added
  std::vector<DatafileDef> datafiles{};      // user datafiles
  std::vector<ClusterDef> clusters{};
  std::vector<TableDef> tables{};
  std::vector<StoredCodeDef> code{};
  std::vector<PropDef> props{};
};

}  // namespace oragen
