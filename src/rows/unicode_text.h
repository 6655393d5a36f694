// UTF-8 and CESU-8 checking and UTF-16 conversion for character data stored in Unicode
// character sets. Invalid input becomes U+FFFD; nothing is read past the span.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "datafile/byte_reader.h"

namespace kestrel {

// Appends the code point as UTF-8 (code points above U+10FFFF as U+FFFD).
void AppendCodePoint(std::string& out, std::uint32_t codePoint);

// Appends bytes that should be UTF-8: well-formed sequences unchanged, each
// maximal ill-formed subpart (overlong forms, surrogates, values past U+10FFFF,
// stray or missing continuation bytes) replaced by one U+FFFD.
void AppendCheckedUtf8(std::string& out, Bytes bytes);

// As AppendCheckedUtf8 for CESU-8, Oracle's UTF8 character set, which stores
// a character beyond U+FFFF as its two UTF-16 surrogates, three bytes each
// (ED A0 BD ED B8 80 is U+1F600): a high surrogate directly followed by a low
// one becomes that one character (four UTF-8 bytes); any other encoded
// surrogate becomes one U+FFFD. Four-byte UTF-8 sequences are kept as well.
void AppendCesu8AsUtf8(std::string& out, Bytes bytes);

// The reverse of AppendCesu8AsUtf8 for well-formed UTF-8: each four-byte
// sequence (a character beyond U+FFFF) becomes its two surrogates, three
// bytes each; everything else is copied unchanged.
void AppendUtf8AsCesu8(std::string& out, std::string_view utf8);

// Swaps the two bytes of each 16-bit unit of data (an odd last byte stays):
// UTF-16 stored low byte first becomes the big-endian form the decoders read.
void SwapUtf16Units(std::span<std::uint8_t> data);

// Appends big-endian UTF-16 as UTF-8, stopping at the first zero code unit or
// after maxUnits units; an odd last byte is ignored and unpaired surrogates
// become U+FFFD.
void AppendUtf16BeAsUtf8(std::string& out, Bytes bytes, std::size_t maxUnits);

// Appends every unit of big-endian UTF-16 as UTF-8, zero units included (LOB
// text has no terminator); unpaired surrogates and an odd last byte become
// U+FFFD.
void AppendWholeUtf16BeAsUtf8(std::string& out, Bytes bytes);

}  // namespace kestrel
