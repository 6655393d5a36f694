// A column list given by the user instead of a table's own definitions:
// "TYPE#[:CHARSETID][@SEGCOL#],...".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dictionary/dictionary_records.h"

namespace kestrel {

// SEGCOL# defaults to the place in the list (from 1), CHARSETID to 0.
// nullopt with error set for anything malformed.
std::optional<std::vector<Trdsyscolumns>> ParseColumnList(const std::string& text,
                                                          std::string& error);

}  // namespace kestrel
