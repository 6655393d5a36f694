// Converts character data stored in an Oracle character set (by CHARSETID) to
// UTF-8 with iconv, using the character-set list (id|name|iconv name|) that is
// built into the program from data/charsets.txt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/byte_reader.h"

namespace kestrel {

class CharsetConverter {
 public:
  // Builds the id -> iconv name mapping from list text: one character set a
  // line, "id|name|iconv name|"; the iconv name may be empty. Blank lines,
  // lines starting with '#' and lines without a numeric id are ignored.
  explicit CharsetConverter(std::string_view listText);
  // The list built into the program (a copy of data/charsets.txt).
  static CharsetConverter BuiltIn();
  static std::string_view BuiltInListText();

  CharsetConverter(CharsetConverter&& other) noexcept;
  CharsetConverter& operator=(CharsetConverter&& other) noexcept;
  CharsetConverter(const CharsetConverter&) = delete;
  CharsetConverter& operator=(const CharsetConverter&) = delete;
  ~CharsetConverter();

  // Oracle's name and the iconv name of a character set; empty when the id is
  // not in the list (or, for the iconv name, when iconv has no equivalent).
  std::string_view name(std::int32_t charsetId) const;
  std::string_view iconvName(std::int32_t charsetId) const;
  // The id of the character set Oracle calls oracleName (as PROPS$ names the
  // database's); 0 when the list has no such name.
  std::int32_t idOf(std::string_view oracleName) const;

  // Appends text converted from the character set to UTF-8; each byte
  // sequence iconv rejects becomes U+FFFD. Text in a character set that is not
  // in the list, has no iconv name or that iconv cannot open is appended
  // unchanged. Keeps one iconv handle per character set, opened on first use,
  // so a converter must not be used by two threads at once.
  void AppendUtf8(std::int32_t charsetId, Bytes text, std::string& out) const;

  // The reverse: appends UTF-8 text in the character set's bytes. A character
  // the set cannot hold becomes '?' and is counted in the result. Text for a
  // character set without an iconv name (or that iconv cannot open) is
  // appended unchanged; so is UTF-8 that is not well formed.
  std::size_t AppendFromUtf8(std::int32_t charsetId, std::string_view utf8, std::string& out) const;

 private:
  struct Entry;
  const Entry* find(std::int32_t charsetId) const;
  void open(const Entry& entry) const;
  void openReverse(const Entry& entry) const;
  void convert(const Entry& entry, Bytes text, std::string& out) const;
  void closeAll();

  std::vector<Entry> entries_;
  std::vector<std::int32_t> indexById_;  // charset id -> index into entries_, -1 for none
};

}  // namespace kestrel
