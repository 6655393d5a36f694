// Stored column values inside a block image: stepping over length prefixes,
// reading one value, and assembling a walked row into the form its sink takes
// (typed values, or a dump-file row record built from the raw bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/byte_buffer.h"
#include "datafile/byte_reader.h"
#include "rows/row_walker.h"

namespace kestrel {

// Length prefixes: FF = NULL, FE = a 2-byte length follows (file byte order),
// anything else is the length itself.
inline constexpr std::uint8_t kNullPrefix = 0xFF;
inline constexpr std::uint8_t kLongPrefix = 0xFE;

enum class StoredValueKind {
  kValue,
  kNull,
  kPastBlock,  // prefix or bytes reach past the block: the walker gives up the block
};

struct StoredValue {
  StoredValueKind kind = StoredValueKind::kNull;
  Bytes bytes;  // the value as stored (kValue only); a sub-span of the block
};

// The value whose length prefix is at position. Never reads outside block.
inline StoredValue ReadStoredValue(const ByteView& block, std::size_t position) {
  const auto prefix = block.u8(position);
  if (!prefix) return {StoredValueKind::kPastBlock, {}};
  if (*prefix == kNullPrefix) return {StoredValueKind::kNull, {}};
  std::size_t length = *prefix;
  std::size_t start = position + 1;
  if (*prefix == kLongPrefix) {
    const auto longLength = block.u16(position + 1);
    if (!longLength) return {StoredValueKind::kPastBlock, {}};
    length = *longLength;
    start = position + 3;
  }
  // A value must start inside the block and end inside it; either failure
  // means the row directory led us into garbage.
  if (start >= block.size()) return {StoredValueKind::kPastBlock, {}};
  const auto bytes = block.bytes(start, length);
  if (!bytes) return {StoredValueKind::kPastBlock, {}};
  return {StoredValueKind::kValue, *bytes};
}

// Records in out the prefix positions of out.size() consecutive columns
// starting at start. Once a prefix lies outside the block, that column and all
// later ones get the block size as position (reading them gives kPastBlock).
// Returns the position just after the last column (the block size when the
// walk left the block).
std::size_t RecordColumnPositions(const ByteView& block, std::size_t start,
                                  std::span<std::size_t> out);

// Builds one row for its sink: in dump mode a row record of raw bytes, else
// typed values. Reused from row to row so a row costs no allocation once its
// values' buffers have grown. A dump record is built straight into the sink's
// record buffer when it has one.
class RowAssembler {
 public:
  // Starts a row; a row begun before and not delivered is dropped.
  void begin(const WalkContext& context);
  void addNull();
  // A value the row holds but that could not be read (see ValueKind::kLost).
  void addLost(const Trdsyscolumns& column, std::string_view reason);
  void addValue(const Trdsyscolumns& column, Bytes value, const DecodeContext& decode);
  // Dump mode, for a row whose stored columns are the table's columns in
  // order: all `columns` values at once, the first of the cc stored from
  // position on copied as they stand and the rest NULL. False when a value
  // reaches past the block (the row is then left undelivered).
  bool addStoredColumns(const ByteView& block, std::size_t position, std::size_t cc,
                        std::size_t columns);
  // Hands the row to the sink: dump record in dump mode; the dictionary store
  // when allowed, in dictionary mode, for a dictionary object; else the grid.
  void deliver(const WalkContext& context, std::int32_t objectNo, bool allowDictionary);
  // Drops the row begun last if it was not delivered (its bytes may already
  // stand in the sink's record buffer). Called before the sink changes.
  void dropUndelivered();
  // Values of the row begun last that do not decode
  // (in dump mode only counted while salvaging, when each value is decoded
  // to see whether it is whole).
  std::int64_t undecodableValues() const { return undecodable_; }
  // LOB values of that row whose data was not read (out of row).
  std::int64_t lobsOutOfRow() const { return lobsOutOfRow_; }
  // LOB values of that row read from their segment but cut short.
  std::int64_t lobsCut() const { return lobsCut_; }
  // LOB values a dump record cannot carry, written as NULL.
  std::int64_t lobsNotWritten() const { return lobsNotWritten_; }
  // Values of that row lost with a piece of it.
  std::int64_t lostValues() const { return lost_; }

 private:
  bool dumpRecords_ = false;
  bool checkDecoding_ = false;
  std::int64_t undecodable_ = 0;
  std::int64_t lobsOutOfRow_ = 0;
  std::int64_t lobsCut_ = 0;
  std::int64_t lobsNotWritten_ = 0;
  std::int64_t lost_ = 0;
  Value probe_;  // a dump-mode value decoded only to check it
  std::size_t columns_ = 0;
  DecodedRow row_;
  ByteBuffer record_;
  // Dump mode: where the record is built (record_ or the sink's buffer), and
  // where in it the row begun last starts while it is not yet delivered.
  ByteBuffer* out_ = &record_;
  std::size_t recordStart_ = 0;
  bool building_ = false;
};

}  // namespace kestrel
