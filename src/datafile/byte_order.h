// Byte order of the integers stored in a set of datafiles. It is fixed once,
// from byte 4 of the SYSTEM datafile's header block, and passed down from there.
#pragma once

namespace kestrel {

enum class ByteOrder { kLittle, kBig };

inline ByteOrder ByteOrderFromSwapFlag(bool byteSwap) {
  return byteSwap ? ByteOrder::kBig : ByteOrder::kLittle;
}

}  // namespace kestrel
