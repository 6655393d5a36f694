// Turns the stored bytes of one column value into its display text, chosen by
// the column's Oracle type code and, for character data, its character set.
// Never fails and never reads beyond the value's own bytes.
#pragma once

#include <cstdint>
#include <string>

#include <kestrel/value.h>
#include <kestrel/value_text.h>

#include "datafile/byte_order.h"
#include "datafile/byte_reader.h"

namespace kestrel {

class CharsetConverter;
class LobStore;

// A character-set id no character set has: character data "in" it is kept as
// the stored bytes. The dictionary's own text is read this way until PROPS$
// has named the database character set it is stored in.
inline constexpr std::int32_t kStoredBytesCharset = -1;

struct DecodeContext {
  ByteOrder order = ByteOrder::kLittle;        // the datafiles' byte order (binary floats)
  char decimalSeparator = '.';                 // the numeric locale's decimal point
  const CharsetConverter* charsets = nullptr;  // character data to UTF-8; none = pass through
  // Out-of-row LOB data; none = such a LOB shows "<LOB out of row>".
  const LobStore* lobs = nullptr;
};

// Decodes one non-NULL stored value of a column of type typeNo whose
// character data is in character set charsetId into out (reusing its
// buffers): character data converted to UTF-8, the fixed-layout types kept as
// their stored bytes once judged sound, LOB data taken from the row or, for
// a column with internal number intColNo whose LOB segment context.lobs
// knows, from that segment. Bytes that are no value of their type give an
// undecodable value whose reason is the text the marker below shows. Never
// fails and never reads beyond the value's own bytes.
void DecodeValue(Value& out, std::int32_t typeNo, std::int32_t charsetId, Bytes value,
                 const DecodeContext& context, std::int32_t intColNo = 0);

// The display text of one non-NULL value of a column of type typeNo whose
// character data is in character set charsetId. The forms, by TYPE#:
//   1, 96 (VARCHAR2, CHAR and their N forms): UTF-8 text. 871/872/873 (UTF8,
//     UTFE, AL32UTF8): the bytes before the first zero byte, checked, ill-formed
//     parts as U+FFFD; in 871 (CESU-8) a surrogate pair is the one character
//     beyond U+FFFF and a lone surrogate one U+FFFD. 2000 (AL16UTF16):
//     big-endian UTF-16 before the first zero character (at most 4001),
//     leading and trailing blanks and control characters removed. 2002
//     (AL16UTF16LE): the text before the first zero character, converted.
//     Others: the bytes before the first zero byte converted with
//     context.charsets, unchanged when the set is unknown or no converter is
//     given. Blanks stay ("AB   ").
//   2 (NUMBER, FLOAT): every stored digit, exactly, as number text: plain for
//     10^-4 <= |value| < 10^38 ("10.3", "987654321098765432"), scientific
//     outside ("1E-5", "6.6609081364859131697993E42").
//   12 DATE: "2014-12-31 23:59:59"; 180, 231 TIMESTAMP (WITH LOCAL TIME ZONE):
//     the same plus ".123457" when the value holds nanoseconds; 181 TIMESTAMP
//     WITH TIME ZONE: local time (the date moves across midnight in Oracle's
//     Julian/Gregorian calendar), fraction, offset "+08:00"; with a time-zone
//     region instead of an offset, the stored UTC time at "+00:00"; 182
//     INTERVAL YEAR TO MONTH: "+1-06", "-0-06", "error" for parts of opposite
//     sign; 183 INTERVAL DAY TO SECOND: "-3 04:05:06.500000", the
//     sign being that of the whole interval.
//   8 LONG: as VARCHAR2. 23 RAW, 24 LONG RAW: upper-case hexadecimal. 100,
//     101 BINARY_FLOAT/DOUBLE: number text (scientific from 10^15 up and
//     below 10^-4; a float at 15 digits, a double at its shortest round-trip
//     digits), "NAN", "INF", "-INF"; bytes reversed
//     first when context.order is kBig.
//   112 CLOB and NCLOB, 113 BLOB (a LOB locator, docs/format/lobs.md): the
//     data stored inline after the locator, as text (UTF-16 big-endian when
//     LobTextIsUtf16(charsetId), else in the column's set, every character
//     kept) or as upper-case hexadecimal (BLOB); "<LOB out of row>" when the
//     data lives in the LOB segment (the row walkers ask context.lobs for it
//     first, see RowAssembler); "<bad value: LOB locator needs 20 bytes,
//     got 12>" and the like for a locator cut short.
//   Types IsNeverDecodedType accepts: "<NULL>". Any other: "type not support"
//     followed by TYPE# ("type not support114").
// Fractions of a second round to six places, except that 999999500 ns and more
// show as .999999 (never carried into the seconds).
// Malformed values show a marker instead of a value: a value shorter than its
// type's fixed length ("<bad value: DATE needs 7 bytes, got 3>"; TIMESTAMP
// takes 7 or 11 bytes, WITH TIME ZONE 13, the intervals 5 and 11,
// BINARY_FLOAT 4, BINARY_DOUBLE 8; longer values use their first bytes), an
// empty NUMBER ("<bad value: NUMBER has no bytes>"), a NUMBER digit byte
// outside 1..100 (positive) or 2..101 (negative), and a fraction of a second
// of 10^9 ns or more ("<bad value: TIMESTAMP fraction of a second is 1 second
// or more>"). Values may be of any length.
std::string DecodeColumnValue(std::int32_t typeNo, std::int32_t charsetId, Bytes value,
                              const DecodeContext& context);

// As DecodeColumnValue, appending the text to out, so a caller that reuses
// one string allocates nothing per value once it has grown.
void AppendColumnValue(std::string& out, std::int32_t typeNo, std::int32_t charsetId, Bytes value,
                       const DecodeContext& context);

// The data of a LOB as its value holds it: CLOB and NCLOB text as UTF-8,
// BLOB bytes as they are. Text is UTF-16 big-endian when the column's set is
// varying-width or the locator says its data is 2 bytes a character
// (bytesPerCharacter 2), even when the set is not known.
void AppendLobContent(std::string& out, std::int32_t typeNo, std::int32_t charsetId, Bytes data,
                      const DecodeContext& context, std::uint16_t bytesPerCharacter = 0);

// The data of a LOB (inline or read from its segment) as text: UTF-16
// big-endian when LobTextIsUtf16(charsetId), else the column's set, every
// character kept (CLOB, NCLOB); upper-case hexadecimal (BLOB).
void AppendLobData(std::string& out, std::int32_t typeNo, std::int32_t charsetId, Bytes data,
                   const DecodeContext& context);

// CLOB, NCLOB (112) and BLOB (113).
bool IsLobType(std::int32_t typeNo);

// Type codes whose values are never decoded (ROWIDs, object types, ...):
// the row walkers give them as NULL.
bool IsNeverDecodedType(std::int32_t typeNo);

// Whether the row walkers give a column of type typeNo as NULL without reading
// its value: the never-decoded types. (A dump record holds a LOB as NULL too,
// but the walk reads it first, to count the value it cannot carry.)
bool IsWalkedAsNull(std::int32_t typeNo, bool dumpRecords);

}  // namespace kestrel
