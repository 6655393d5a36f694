// A row as the row walkers deliver it: one typed value per column
// definition, in the order the columns are decoded.
#pragma once

#include <vector>

#include <kestrel/value.h>

namespace kestrel {

using DecodedRow = std::vector<Value>;

// The display text of NULL.
inline constexpr const char* kNullText = "<NULL>";

}  // namespace kestrel
