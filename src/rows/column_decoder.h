// Turns the stored bytes of one column value into its display text, chosen by
// the column's Oracle type code and, for character data, its character set.
// Never fails and never reads beyond the value's own bytes.
#pragma once

#include <cstdint>
#include <string>

#include "datafile/byte_order.h"
#include "datafile/byte_reader.h"

namespace kestrel {

class CharsetConverter;

struct DecodeContext {
  ByteOrder order = ByteOrder::kLittle;   // the datafiles' byte order (binary floats)
  char decimalSeparator = '.';            // the numeric locale's decimal point
  const CharsetConverter* charsets = nullptr;  // character data to UTF-8; none = pass through
};

// The display text of one non-NULL value of a column of type typeNo whose
// character data is in character set charsetId.
std::string DecodeColumnValue(std::int32_t typeNo, std::int32_t charsetId, Bytes value,
                              const DecodeContext& context);

// Type codes whose values are never decoded (LOBs, ROWIDs, object types, ...):
// the row walkers give them as NULL.
bool IsNeverDecodedType(std::int32_t typeNo);

}  // namespace kestrel
