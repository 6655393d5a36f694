// Length prefixes, stored values and row assembly for the row walkers.
#include "rows/row_values.h"

#include <string_view>

namespace kestrel {

StoredValue ReadStoredValue(const ByteView& block, std::size_t position) {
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

namespace {

bool IsBadValueText(const std::string& text) {
  static constexpr std::string_view kMarker = "<bad value: ";
  return text.size() > kMarker.size() && text[0] == '<' &&
         text.compare(0, kMarker.size(), kMarker) == 0;
}

}  // namespace

void RowAssembler::begin(const WalkContext& context) {
  dumpMode_ = context.dumpMode;
  // A deleted row is checked like a salvaged one: a value that does not
  // decode means its bytes were written over.
  checkDecoding_ = context.salvaging || context.deletedRows;
  undecodable_ = 0;
  columns_ = 0;
  record_.clear();
  if (!dumpMode_) row_.resize(context.columns.size());
}

void RowAssembler::addNull() {
  if (dumpMode_) {
    record_.push_back(0xFE);
    record_.push_back(0xFF);
  } else {
    row_[columns_] = kNullText;
  }
  ++columns_;
}

void RowAssembler::addValue(const Trdsyscolumns& column, Bytes value, const DecodeContext& decode) {
  if (dumpMode_) {
    // Values are at most 65535 bytes (a 2-byte length prefix), so the
    // record's 2-byte length always holds them.
    const auto length = static_cast<std::uint16_t>(value.size());
    record_.push_back(static_cast<std::uint8_t>(length & 0xFF));
    record_.push_back(static_cast<std::uint8_t>(length >> 8));
    record_.insert(record_.end(), value.begin(), value.end());
    if (checkDecoding_) {
      probe_.clear();
      AppendColumnValue(probe_, column.typeNo, column.charsetId, value, decode);
      if (IsBadValueText(probe_)) ++undecodable_;
    }
  } else {
    // DecodeColumnValue's text, written into the reused string.
    std::string& text = row_[columns_];
    text.clear();
    AppendColumnValue(text, column.typeNo, column.charsetId, value, decode);
    if (IsBadValueText(text)) ++undecodable_;
  }
  ++columns_;
}

void RowAssembler::deliver(const WalkContext& context, std::int32_t objectNo,
                           bool allowDictionary) {
  if (!context.sink) return;
  if (dumpMode_) {
    record_.push_back(0x00);
    record_.push_back(0x00);
    context.sink->appendDumpRecord(record_);
  } else if (allowDictionary && context.dictionaryMode && context.dictionary &&
             IsDictionaryObject(*context.dictionary, objectNo)) {
    context.sink->storeDictionaryRow(objectNo, row_);
  } else {
    context.sink->addGridRow(row_);
  }
}

}  // namespace kestrel
