// Oracle's TO_DATE, TO_TIMESTAMP, TO_TIMESTAMP_TZ and HEXTORAW for the masks
// and texts the data export binds, as pure functions that give ISO text and bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

namespace kestrel {

// Reads `text` by the Oracle format mask `mask` (case-insensitive elements
// YYYY, MM, DD, HH24, MI, SS, FF, TZH, TZM; every other mask byte must appear
// as it stands) and gives "YYYY-MM-DD HH:MM:SS", then ".F…" when the mask and
// the text have a fraction, then "+HH:MM" when they have a time zone. The year
// is padded to four digits and keeps its sign (-4712 for 4712 BC). As Oracle
// does, the text may stop before the mask's fraction and time zone; every
// other element must be there (an empty text is an error). Fields out of
// range (month 13, 31 April, hour 24, offset beyond ±14:59) are errors.
Result<std::string> OracleDateTimeToIso(std::string_view text, std::string_view mask);

// A format mask read once, for reading many texts by it: toIso(text) gives
// what OracleDateTimeToIso(text, mask) gives.
class OracleDateMask {
 public:
  // Fails for a mask with a letter that is no element above.
  static Result<OracleDateMask> Parse(std::string_view mask);
  Result<std::string> toIso(std::string_view text) const;

  // A mask element, or one byte the text must hold as it stands.
  enum class Element { kYear, kMonth, kDay, kHour, kMinute, kSecond, kFraction, kZoneHour,
                       kZoneMinute, kLiteral };
  struct Token {
    Element element;
    char literal = 0;
  };

 private:
  OracleDateMask(std::string mask, std::vector<Token> tokens);
  std::string mask_;  // for messages
  std::vector<Token> tokens_;
};

// Hexadecimal digits (either case) to bytes; an odd count is read with a
// leading zero, as Oracle does. Any other character is an error.
Result<std::string> OracleHexToRaw(std::string_view hex);

}  // namespace kestrel
