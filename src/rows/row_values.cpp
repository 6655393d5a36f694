// Length prefixes, stored values and row assembly for the row walkers.
#include "rows/row_values.h"

#include <algorithm>
#include <cstring>


namespace kestrel {

std::size_t RecordColumnPositions(const ByteView& block, std::size_t start,
                                  std::span<std::size_t> out) {
  std::size_t position = start;
  for (std::size_t& slot : out) {
    const auto prefix = position < block.size() ? block.u8(position) : std::nullopt;
    if (!prefix) position = block.size();
    slot = position;
    if (!prefix) continue;
    if (*prefix == kNullPrefix) {
      position += 1;
    } else if (*prefix == kLongPrefix) {
      const auto length = block.u16(position + 1);
      position = length ? position + 3 + *length : block.size();
    } else {
      position += 1 + std::size_t{*prefix};
    }
  }
  return position < block.size() ? position : block.size();
}

void RowAssembler::begin(const WalkContext& context) {
  dropUndelivered();
  dumpRecords_ = context.dumpRecords;
  // A deleted row is checked like a salvaged one: a value that does not
  // decode means its bytes were written over.
  checkDecoding_ = context.salvaging || context.deletedRows;
  undecodable_ = 0;
  lobsOutOfRow_ = 0;
  lobsCut_ = 0;
  lobsNotWritten_ = 0;
  lost_ = 0;
  columns_ = 0;
  if (dumpRecords_) {
    ByteBuffer* buffer = context.sink ? context.sink->dumpRecordBuffer() : nullptr;
    out_ = buffer ? buffer : &record_;
    if (out_ == &record_) record_.clear();
    recordStart_ = out_->size();
    building_ = true;
  } else {
    row_.resize(context.columns.size());
  }
}

void RowAssembler::dropUndelivered() {
  if (building_) out_->truncate(recordStart_);
  building_ = false;
}

namespace {

// A dump record's NULL, and the 00 00 that ends a record.
constexpr std::uint8_t kRecordNull[2] = {0xFE, 0xFF};
constexpr std::uint8_t kRecordEnd[2] = {0x00, 0x00};
// Values up to this long are copied as a whole 16 bytes when the block has
// them: a fixed-size copy costs a couple of instructions.
constexpr std::size_t kShortValue = 16;

// A value of a dump record: its 2-byte little-endian length, then its bytes.
// Values are at most 65535 bytes (a 2-byte length prefix in the block), so
// the length always fits.
std::uint8_t* PutRecordValue(std::uint8_t* out, Bytes value) {
  out[0] = static_cast<std::uint8_t>(value.size() & 0xFF);
  out[1] = static_cast<std::uint8_t>(value.size() >> 8);
  if (!value.empty()) std::memcpy(out + 2, value.data(), value.size());
  return out + 2 + value.size();
}

}  // namespace

bool RowAssembler::addStoredColumns(const ByteView& block, std::size_t position, std::size_t cc,
                                    std::size_t columns) {
  // Every value takes its bytes in the block plus at most 2 (a 1-byte
  // prefix becomes a 2-byte length; a NULL's 1 byte becomes 2), and the
  // values lie inside the block from position on.
  // 16 bytes more let a short value be copied as one fixed 16-byte move.
  const std::size_t rest = position < block.size() ? block.size() - position : 0;
  std::uint8_t* const start = out_->room(rest + 2 * columns + kShortValue);
  const std::uint8_t* const image = block.span().data();
  std::uint8_t* out = start;
  const std::size_t stored = std::min(cc, columns);
  for (std::size_t k = 0; k < stored; ++k) {
    const StoredValue value = ReadStoredValue(block, position);
    switch (value.kind) {
      case StoredValueKind::kPastBlock:
        return false;
      case StoredValueKind::kNull:
        std::memcpy(out, kRecordNull, 2);
        out += 2;
        position += 1;
        break;
      case StoredValueKind::kValue: {
        const std::size_t length = value.bytes.size();
        const auto at = static_cast<std::size_t>(value.bytes.data() - image);
        if (length <= kShortValue && block.has(at, kShortValue)) {
          out[0] = static_cast<std::uint8_t>(length);
          out[1] = 0;
          // Bytes past the value are overwritten by what follows or left unused.
          std::memcpy(out + 2, value.bytes.data(), kShortValue);
          out += 2 + length;
        } else {
          out = PutRecordValue(out, value.bytes);
        }
        position = at + length;
        break;
      }
    }
  }
  for (std::size_t k = stored; k < columns; ++k) {
    std::memcpy(out, kRecordNull, 2);
    out += 2;
  }
  out_->used(static_cast<std::size_t>(out - start));
  columns_ += columns;
  return true;
}

void RowAssembler::addNull() {
  if (dumpRecords_) {
    out_->append(kRecordNull);
  } else {
    row_[columns_].setNull();
  }
  ++columns_;
}

void RowAssembler::addLost(const Trdsyscolumns& column, std::string_view reason) {
  ++lost_;
  if (dumpRecords_) {
    // A dump record has no other way to say it: NULL, counted as lost.
    out_->append(kRecordNull);
  } else {
    row_[columns_].setLost(column.typeNo, reason);
  }
  ++columns_;
}

void RowAssembler::addValue(const Trdsyscolumns& column, Bytes value, const DecodeContext& decode) {
  if (dumpRecords_ && IsLobType(column.typeNo)) {
    // The export file carries LOB data apart from the row records, in a form
    // not written here: the value is NULL in the record, and counted.
    ++lobsNotWritten_;
    out_->append(kRecordNull);
    ++columns_;
    return;
  }
  if (dumpRecords_) {
    std::uint8_t* const start = out_->room(2 + value.size());
    out_->used(static_cast<std::size_t>(PutRecordValue(start, value) - start));
    if (checkDecoding_) {
      DecodeValue(probe_, column.typeNo, column.charsetId, value, decode);
      if (probe_.kind() == ValueKind::kUndecodable) ++undecodable_;
    }
  } else {
    Value& decoded = row_[columns_];
    DecodeValue(decoded, column.typeNo, column.charsetId, value, decode, column.intColNo);
    if (decoded.kind() == ValueKind::kUndecodable) {
      ++undecodable_;
    } else if (decoded.kind() == ValueKind::kLob) {
      if (decoded.lobState() == LobState::kOutOfRow) ++lobsOutOfRow_;
      if (decoded.lobState() == LobState::kCut) ++lobsCut_;
    }
  }
  ++columns_;
}

void RowAssembler::deliver(const WalkContext& context, std::int32_t objectNo,
                           bool allowDictionary) {
  if (dumpRecords_) {
    building_ = false;
    out_->append(kRecordEnd);
    if (out_ == &record_ && context.sink) context.sink->appendDumpRecord(record_.bytes());
  } else if (!context.sink) {
    return;
  } else if (allowDictionary && context.dictionaryRows && context.dictionary &&
             IsDictionaryObject(*context.dictionary, objectNo)) {
    context.sink->storeDictionaryRow(objectNo, row_);
  } else {
    context.sink->addGridRow(row_);
  }
}

}  // namespace kestrel
