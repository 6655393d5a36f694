// The dictionary's names in the database character set. The dictionary
// tables are read before PROPS$ says which set that is, so their character
// columns are read as stored bytes and decoded once the set is known.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "dictionary/dictionary_records.h"
#include "rows/charset_converter.h"

namespace kestrel {

// The built-in COL$ definition's set, the last resort when nothing else
// names the set the dictionary is stored in.
inline constexpr std::int32_t kBuiltInDictionaryCharset = 852;

// Makes the character columns of the database character set (form 1) read
// as stored bytes.
void KeepStoredBytes(std::vector<Trdsyscolumns>& columns);

// The set the dictionary's names are stored in: the one PROPS$ names
// (NLS_CHARACTERSET), else the set COL$ gives OBJ$'s NAME column, else 852.
std::int32_t DictionaryTextCharset(const Dictionary& dictionary, std::string_view nlsCharacterSet,
                                   const CharsetConverter& charsets);

// Decodes every name and text the dictionary holds as stored bytes (COL$,
// OBJ$, USER$, TS$ and PROPS$ texts) from charsetId to UTF-8, and records
// charsetId as the dictionary's text character set.
void DecodeDictionaryText(Dictionary& dictionary, std::int32_t charsetId,
                          const CharsetConverter& charsets);

}  // namespace kestrel
