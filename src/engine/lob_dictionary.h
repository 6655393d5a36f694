// LOB$, the dictionary table that ties each LOB column to its LOB segment and
// LOB index: found by name in OBJ$ like the partition tables, its columns
// taken by name from COL$. And what a table read needs of it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dictionary/dictionary_records.h"
#include "engine/table_rows.h"

namespace kestrel {

// Takes LOB$'s decoded rows into target, each value found by its column name
// in columns (the table's definitions in stored order). A column the table
// lacks reads as missing.
class LobRowSink : public RowBatchSink {
 public:
  LobRowSink(const std::vector<Trdsyscolumns>& columns, std::vector<TrdLob>& target);
  std::unique_ptr<RunOutput> startRun() const override { return std::make_unique<KeptRows>(); }
  bool takeRun(RunOutput& run) override;

 private:
  std::vector<TrdLob>& target_;
  std::vector<int> positions_;  // of each field of TrdLob in the row; -1 when absent
};

// The LOB columns of table objNo with their segments, as TableToRead keeps
// them (header files made absolute through FILE$, data objects from OBJ$,
// the index's segment header from IND$). Columns whose LOB$ row names no
// segment (creation deferred) are left out.
std::vector<TableLob> TableLobsOf(const Dictionary& dictionary, std::int32_t objNo);

}  // namespace kestrel
