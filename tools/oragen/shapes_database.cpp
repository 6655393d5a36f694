#include "oragen/shapes_database.h"

#include <string>
#include <vector>

#include "oragen/values.h"

namespace oragen {
namespace {

ColumnDef Text(const std::string& name, std::int32_t length) {
  ColumnDef column{name, typecode::kVarchar2, length};
  column.charsetId = kAl32Utf8;
  column.charsetForm = 1;
  column.charLength = length;
  return column;
}

// One sale: its number, the region and the day it was made.
RowValues Sale(int id, const std::string& region, int month) {
  return {EncodeNumber(std::to_string(id)), EncodeCharacters(region, kAl32Utf8),
          EncodeDate({2026, month, 1 + id % 28, 9, id % 60, 0, 0})};
}

PartitionDef Partition(const std::string& name, std::vector<RowValues> rows,
                       const std::string& tablespace = {}) {
  PartitionDef partition;
  partition.name = name;
  partition.rows = std::move(rows);
  partition.tablespace = tablespace;
  return partition;
}

// SALES, range-partitioned by quarter: Q2 lies in the other tablespace, Q4
// has no segment yet.
TableDef RangeSales() {
  TableDef table{"SHAPES", "SALES", "SHAPES_A"};
  table.columns = {ColumnDef{"ID"}, Text("REGION", 20), ColumnDef{"SOLD", typecode::kDate, 7}};
  std::vector<RowValues> quarters[3];
  for (int id = 1; id <= 90; ++id) {
    const int month = 1 + (id - 1) * 9 / 90;
    quarters[(month - 1) / 3].push_back(Sale(id, id % 2 ? "北方" : "South", month));
  }
  PartitionDef q4 = Partition("Q4", {});
  q4.deferred = true;
  table.partitions = {Partition("Q1", quarters[0]), Partition("Q2", quarters[1], "SHAPES_B"),
                      Partition("Q3", quarters[2]), q4};
  return table;
}

// ORDERS, range by year then hash by customer: each year's subpartitions.
TableDef CompositeOrders() {
  TableDef table{"SHAPES", "ORDERS", "SHAPES_A"};
  table.columns = {ColumnDef{"ID"}, Text("CUSTOMER", 30)};
  int id = 0;
  for (const char* year : {"Y2025", "Y2026"}) {
    PartitionDef partition = Partition(year, {});
    for (const char* sub : {"H1", "H2"}) {
      std::vector<RowValues> rows;
      for (int k = 0; k < 12; ++k, ++id) {
        rows.push_back({EncodeNumber(std::to_string(id)),
                        EncodeCharacters("customer " + std::to_string(id), kAl32Utf8)});
      }
      partition.subpartitions.push_back(
          Partition(std::string(year) + "_" + sub, std::move(rows), sub[1] == '2' ? "SHAPES_B" : ""));
    }
    table.partitions.push_back(std::move(partition));
  }
  return table;
}

}  // namespace

DatabaseDef ShapesDatabase(std::uint32_t blockSize) {
  DatabaseDef db;
  db.blockSize = blockSize;
  db.users = {{"SHAPES", 100}};
  db.tablespaces = {{"SHAPES_A", 4, true}, {"SHAPES_B", 5, false}};
  db.datafiles = {{"shapes01.dbf", 4, "SHAPES_A"}, {"shapes02.dbf", 5, "SHAPES_B"}};
  db.props = {{"NLS_CHARACTERSET", "AL32UTF8"}, {"NLS_NCHAR_CHARACTERSET", "AL16UTF16"}};
  db.tables = {RangeSales(), CompositeOrders()};
  return db;
}

WrittenDatabase WriteShapesDatabase(const std::string& dir, std::uint32_t blockSize) {
  WrittenDatabase written{BuildDatabase(ShapesDatabase(blockSize)), {}};
  written.paths = written.database.writeTo(dir);
  return written;
}

}  // namespace oragen
