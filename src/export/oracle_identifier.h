// Oracle quoted identifiers for generated statements (table script, dump file,
// database insert): a name read from a datafile can never end its quotes early.
#pragma once

#include <string>
#include <string_view>

namespace kestrel {

// Returns `name` with every byte that could break out of a quoted identifier or
// split the statement (double quote, NUL, CR, LF) replaced by '_'. Sets
// *replaced (when given) to whether any byte was replaced. Other bytes, multi-byte
// characters included, are kept as they are.
std::string SanitizeIdentifier(std::string_view name, bool* replaced = nullptr);

// Returns the sanitized name between double quotes: "NAME".
std::string QuoteIdentifier(std::string_view name, bool* replaced = nullptr);

}  // namespace kestrel
