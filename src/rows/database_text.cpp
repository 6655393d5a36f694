/*
 * Converts text between a character set's stored bytes and UTF-8. Reading goes through
 * AppendColumnValue as a VARCHAR2 value. Writing picks, by set id, between copying, CESU-8
 * encoding and the converter.
 */
#include "rows/database_text.h"

#include "rows/column_decoder.h"
#include "rows/unicode_text.h"

namespace kestrel {
namespace {

constexpr std::int32_t kTypeVarchar2 = 1;
constexpr std::int32_t kCharsetUtf8 = 871;  // CESU-8
constexpr std::int32_t kCharsetUtfe = 872;
constexpr std::int32_t kCharsetAl32Utf8 = 873;

}  // namespace

std::string StoredTextAsUtf8(std::int32_t charsetId, Bytes stored,
                             const CharsetConverter& charsets) {
  DecodeContext context;
  context.charsets = &charsets;
  std::string text;
  AppendColumnValue(text, kTypeVarchar2, charsetId, stored, context);
  return text;
}

std::string Utf8AsStoredText(std::int32_t charsetId, std::string_view utf8,
                             const CharsetConverter& charsets, std::size_t* unmapped) {
  std::string stored;
  // Stays 0 unless the converter is used.
  std::size_t lost = 0;
  switch (charsetId) {
    case kCharsetUtfe:
    case kCharsetAl32Utf8:
      stored.assign(utf8);
      break;
    case kCharsetUtf8:
      AppendUtf8AsCesu8(stored, utf8);
      break;
    default:
      lost = charsets.AppendFromUtf8(charsetId, utf8, stored);
  }
  // Added, not assigned, so one counter can total the unmapped characters of many calls.
  if (unmapped) *unmapped += lost;
  return stored;
}

}  // namespace kestrel
