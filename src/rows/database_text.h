// Text in the database character set, both ways: stored bytes to the
// program's UTF-8, and UTF-8 back to the bytes the database would hold (for
// names that a dump file must carry in the set its header names).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "datafile/byte_reader.h"
#include "rows/charset_converter.h"

namespace kestrel {

// Stored character data of a VARCHAR2 column in charsetId as UTF-8, exactly
// as the row decoder shows it.
std::string StoredTextAsUtf8(std::int32_t charsetId, Bytes stored,
                             const CharsetConverter& charsets);

// UTF-8 text in charsetId's bytes: AL32UTF8 and UTFE unchanged, UTF8 as
// CESU-8, any other set through iconv. A character the set cannot hold is
// written '?' and counted in *unmapped (when given).
std::string Utf8AsStoredText(std::int32_t charsetId, std::string_view utf8,
                             const CharsetConverter& charsets, std::size_t* unmapped = nullptr);

}  // namespace kestrel
