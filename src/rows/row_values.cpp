// Length prefixes, stored values and row assembly for the row walkers.
#include "rows/row_values.h"

#include <cstring>
#include <string_view>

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

namespace {

bool IsBadValueText(const std::string& text) {
  static constexpr std::string_view kMarker = "<bad value: ";
  return text.size() > kMarker.size() && text[0] == '<' &&
         text.compare(0, kMarker.size(), kMarker) == 0;
}

}  // namespace

void RowAssembler::begin(const WalkContext& context) {
  dropUndelivered();
  dumpMode_ = context.dumpMode;
  checkDecoding_ = context.salvaging;
  undecodable_ = 0;
  columns_ = 0;
  if (dumpMode_) {
    std::vector<std::uint8_t>* buffer = context.sink ? context.sink->dumpRecordBuffer() : nullptr;
    out_ = buffer ? buffer : &record_;
    if (out_ == &record_) record_.clear();
    recordStart_ = out_->size();
    building_ = true;
  } else {
    row_.resize(context.columns.size());
  }
}

void RowAssembler::dropUndelivered() {
  if (building_) out_->resize(recordStart_);
  building_ = false;
}

void RowAssembler::addNull() {
  if (dumpMode_) {
    out_->push_back(0xFE);
    out_->push_back(0xFF);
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
    const std::size_t at = out_->size();
    out_->resize(at + 2 + value.size());
    std::uint8_t* bytes = out_->data() + at;
    bytes[0] = static_cast<std::uint8_t>(length & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(length >> 8);
    if (!value.empty()) std::memcpy(bytes + 2, value.data(), value.size());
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
  if (dumpMode_) {
    building_ = false;
    out_->push_back(0x00);
    out_->push_back(0x00);
    if (out_ == &record_ && context.sink) context.sink->appendDumpRecord(record_);
  } else if (!context.sink) {
    return;
  } else if (allowDictionary && context.dictionaryMode && context.dictionary &&
             IsDictionaryObject(*context.dictionary, objectNo)) {
    context.sink->storeDictionaryRow(objectNo, row_);
  } else {
    context.sink->addGridRow(row_);
  }
}

}  // namespace kestrel
