// The partition tables of the dictionary (TABPART$, TABSUBPART$, TABCOMPART$):
// found by name in OBJ$ like PROPS$, their columns taken by name from COL$,
// so their stored order may differ between versions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/dictionary_records.h"
#include "engine/table_rows.h"

namespace kestrel {

// The partition tables, in the order they are read.
struct PartitionTable {
  const char* name;
  std::vector<TrdPartition> Dictionary::*rows;
};
const std::vector<PartitionTable>& PartitionTables();

// The object number of SYS.name as OBJ$ lists it (a table), 0 when none.
std::int32_t SysTableObject(const Dictionary& dictionary, const std::string& name);

// Takes a partition table's decoded rows into target; each value is found by
// its column name in columns (the table's definitions in stored order). A
// column the table lacks reads as missing.
class PartitionRowSink : public RowBatchSink {
 public:
  PartitionRowSink(const std::vector<Trdsyscolumns>& columns, std::vector<TrdPartition>& target);
  std::unique_ptr<RunOutput> startRun() const override { return std::make_unique<KeptRows>(); }
  bool takeRun(RunOutput& run) override;

 private:
  std::vector<TrdPartition>& target_;
  // Positions of OBJ#, DATAOBJ#, BO# or POBJ#, PART# or SUBPART#, TS#,
  // FILE#, BLOCK#, FLAGS; -1 when absent.
  std::vector<int> positions_;
};

}  // namespace kestrel
