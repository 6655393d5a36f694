// Where a walked row goes. The walkers choose the method from the workspace's
// flags (dump mode, dictionary mode); the sink decides what the method does
// (visible grid, hidden grid, dictionary arrays, dump file, a counter).
#pragma once

#include <cstdint>

#include "common/byte_buffer.h"
#include "datafile/byte_reader.h"
#include "dictionary/dictionary_records.h"
#include "rows/decoded_row.h"

namespace kestrel {

class RowSink {
 public:
  virtual ~RowSink() = default;

  // A decoded row of an ordinary table (the grid).
  virtual void addGridRow(const DecodedRow& row) = 0;
  // A decoded row of a dictionary table while the dictionary is loaded.
  virtual void storeDictionaryRow(std::int32_t objectNo, const DecodedRow& row) = 0;
  // A whole dump-file row record (dump mode): per column FE FF for NULL or a
  // 2-byte little-endian length and the bytes as stored, then 00 00.
  virtual void appendDumpRecord(Bytes record) = 0;
  // Where dump records may instead be built in place, each appended to the
  // end as it is made (none = each goes to appendDumpRecord).
  virtual ByteBuffer* dumpRecordBuffer() { return nullptr; }
};

}  // namespace kestrel
