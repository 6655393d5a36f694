/*
 * Unpacks stored RDBA bytes into a value, file part and block part in a given byte order, and
 * copies or reverses raw fields of block images.
 */
#include "datafile/rdba.h"

#include <algorithm>

#include "datafile/byte_reader.h"

namespace kestrel {

std::uint32_t RdbaValue(const RdbaBytes& stored, ByteOrder order) {
  // The dereference cannot fail: four stored bytes always satisfy a 4-byte read at offset 0.
  return *ByteView(stored, order).u32(0);
}

std::int32_t RdbaFile(const RdbaBytes& stored, ByteOrder order) {
  return RdbaFileOf(RdbaValue(stored, order));
}

std::int32_t RdbaBlock(const RdbaBytes& stored, ByteOrder order) {
  return RdbaBlockOf(RdbaValue(stored, order));
}

void SwapBytes(std::span<std::uint8_t> field) { std::reverse(field.begin(), field.end()); }

bool CopyBytes(std::span<const std::uint8_t> block, std::span<std::uint8_t> dest,
               std::size_t offset) {
  auto source = ByteView(block, ByteOrder::kLittle).bytes(offset, dest.size());
  if (!source) return false;
  std::copy(source->begin(), source->end(), dest.begin());
  return true;
}

}  // namespace kestrel
