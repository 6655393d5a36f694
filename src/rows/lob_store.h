// Where the row decoder gets the data of a LOB stored out of row: the engine
// hands it a store that knows the table's LOB segments. The decoder itself
// reads no block.
#pragma once

#include <cstdint>
#include <vector>

#include "datafile/byte_reader.h"

namespace kestrel {

enum class LobFetch {
  kWhole,      // the value's data, every byte of it
  kCut,        // the data up to the first chunk that could not be read
  kNotMapped,  // the column has no LOB segment the store knows: nothing read
};

class LobStore {
 public:
  virtual ~LobStore() = default;
  // Appends to out the data of the out-of-row value whose locator (the
  // column value) is locator, of the column with internal number intColNo.
  // Safe to call from several threads at once.
  virtual LobFetch fetch(std::int32_t intColNo, Bytes locator,
                         std::vector<std::uint8_t>& out) const = 0;
  // Whether the column's UTF-16 text is stored low byte first (LOB$
  // PROPERTY 0x200); fetch already turns such data around.
  virtual bool littleEndianText(std::int32_t /*intColNo*/) const { return false; }
};

}  // namespace kestrel
