// The dictionary tables the builder writes into the SYSTEM datafile: their
// object numbers, the clusters that hold them, and their columns in the form
// COL$ describes them (names and stored order as Oracle lays them out).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "oragen/database_model.h"

namespace oragen::dict {

// Object numbers; the clusters' numbers are also their data object numbers.
inline constexpr std::int32_t kClusterObj = 2;  // C_OBJ#, the bootstrap cluster
inline constexpr std::int32_t kTab = 4;
inline constexpr std::int32_t kClusterTs = 6;     // C_TS#
inline constexpr std::int32_t kClusterUser = 10;  // C_USER#
inline constexpr std::int32_t kTs = 16;
inline constexpr std::int32_t kFile = 17;
inline constexpr std::int32_t kObj = 18;
inline constexpr std::int32_t kInd = 19;
inline constexpr std::int32_t kCol = 21;
inline constexpr std::int32_t kUser = 22;
inline constexpr std::int32_t kSource = 72;
inline constexpr std::int32_t kProps = 98;
// The partition tables, written only into a database with partitioned tables.
inline constexpr std::int32_t kTabPart = 576;
inline constexpr std::int32_t kTabComPart = 578;
inline constexpr std::int32_t kTabSubPart = 580;
// LOB$, written only into a database with LOB columns stored in LOB segments.
inline constexpr std::int32_t kLob = 151;
// LOBFRAG$, LOBCOMPPART$, INDPART$ and INDSUBPART$, written only with LOB
// columns of partitioned tables.
inline constexpr std::int32_t kLobFrag = 153;
inline constexpr std::int32_t kLobCompPart = 154;
inline constexpr std::int32_t kIndPart = 155;
inline constexpr std::int32_t kIndSubPart = 156;

// Table numbers inside the clusters (table 0 holds the key rows) and how
// many tables each cluster block lists.
inline constexpr std::size_t kTabTableNo = 1;
inline constexpr std::size_t kIndTableNo = 3;
inline constexpr std::size_t kColTableNo = 5;
inline constexpr std::size_t kClusterObjTables = 6;
inline constexpr std::size_t kTsTableNo = 2;
inline constexpr std::size_t kClusterTsTables = 3;
inline constexpr std::size_t kUserTableNo = 1;
inline constexpr std::size_t kClusterUserTables = 2;

struct DictionaryTable {
  std::int32_t objNo;
  const char* name;
  std::int32_t clusterObj;  // 0: a heap table
  std::size_t tableNo;      // inside the cluster
};

// Every dictionary table the builder writes, in the order of their segments.
const std::vector<DictionaryTable>& DictionaryTables();
// TABPART$, TABCOMPART$ and TABSUBPART$ (heap tables), in segment order.
const std::vector<DictionaryTable>& PartitionDictionaryTables();
// LOB$, LOBFRAG$, LOBCOMPPART$, INDPART$, INDSUBPART$ (heap tables).
const std::vector<DictionaryTable>& LobDictionaryTables();

// The columns of dictionary table objNo (COL# order, SEGCOL# set); character
// columns in charsetId. COL$ gets its 24 columns with SPARE6 stored 14th and
// DEFAULT$ (LONG) stored last.
std::vector<ColumnDef> DictionaryColumns(std::int32_t objNo, std::int32_t charsetId);

// Value helpers for dictionary rows.
ValueBytes Num(std::int64_t value);
ValueBytes Text(const std::string& text, std::int32_t charsetId);

}  // namespace oragen::dict
