// LOB$, the dictionary table that ties each LOB column to its LOB segment and
// LOB index: found by name in OBJ$ like the partition tables, its columns
// taken by name from COL$. And what a table read needs of it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dictionary/dictionary_records.h"
#include "engine/table_rows.h"

namespace kestrel {

// The dictionary tables of LOB segments, read in this order: LOB$, then
// LOBFRAG$, LOBCOMPPART$, INDPART$ and INDSUBPART$ for partitioned tables'
// LOB columns (subpartitions' fragments hang under LOBCOMPPART$ rows).
struct LobDictionaryTable {
  const char* name;
  std::vector<const char*> fields;  // the columns taken, by name
  // Empties the table's array in the dictionary.
  std::function<void(Dictionary&)> clear;
  // Adds one row, its fields' numbers in the order of fields.
  std::function<void(Dictionary&, const std::vector<std::int32_t>&)> add;
};
const std::vector<LobDictionaryTable>& LobDictionaryTables();

// Takes a table's decoded rows into the dictionary through table.add, each
// field found by its column name in columns (the table's definitions in
// stored order). A column the table lacks reads as missing.
class LobRowSink : public RowBatchSink {
 public:
  LobRowSink(const std::vector<Trdsyscolumns>& columns, const LobDictionaryTable& table,
             Dictionary& target);
  std::unique_ptr<RunOutput> startRun() const override { return std::make_unique<KeptRows>(); }
  bool takeRun(RunOutput& run) override;

 private:
  const LobDictionaryTable& table_;
  Dictionary& target_;
  std::vector<int> positions_;  // of each field in the row; -1 when absent
};

// The LOB columns of table objNo with their segments, as TableToRead keeps
// them (header files made absolute through FILE$, data objects from OBJ$,
// the index's segment header from IND$). A partitioned table's column gets
// one TableLob per LOB fragment (LOBFRAG$, the index's from INDPART$ or
// INDSUBPART$), a composite table's per subpartition.
// Columns whose LOB$ row names no segment and no fragment are left out.
std::vector<TableLob> TableLobsOf(const Dictionary& dictionary, std::int32_t objNo);

}  // namespace kestrel
