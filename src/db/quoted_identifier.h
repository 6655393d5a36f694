// Table names the sessions put into statements of their own (counting a
// table's rows): only a quoted identifier is ever taken, so a name can never
// end its quotes early or add to the statement.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

// The name inside a quoted identifier ("EMP" → EMP, "A""B" → A"B); nullopt
// for text that is not one quoted identifier (no quotes around it, an
// unpaired quote inside, nothing between the quotes).
std::optional<std::string> UnquoteIdentifier(std::string_view quoted);

}  // namespace kestrel
