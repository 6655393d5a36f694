// Oracle date-time masks and hexadecimal text read into ISO text and bytes.
#include "db/oracle_conversions.h"

#include <array>
#include <optional>
#include <vector>

#include "common/integer_text.h"

namespace kestrel {
namespace {

using Element = OracleDateMask::Element;
using MaskToken = OracleDateMask::Token;

// A mask word and its element. ParseMask tries these in kMaskWords order and takes the first one
// that matches.
struct MaskWord {
  std::string_view word;
  Element element;
};

// Longest words first, so "hh24" wins over "hh" and "tzh" is not read as text.
constexpr std::array<MaskWord, 10> kMaskWords{{
    {"yyyy", Element::kYear},   {"hh24", Element::kHour},     {"tzh", Element::kZoneHour},
    {"tzm", Element::kZoneMinute}, {"mm", Element::kMonth},   {"dd", Element::kDay},
    {"hh", Element::kHour},     {"mi", Element::kMinute},     {"ss", Element::kSecond},
    {"ff", Element::kFraction},
}};

// ASCII only, without the locale: a mask word is plain ASCII, and the call
// runs once per converted value.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only text is lowered, because every word in kMaskWords is already lower case, so "HH24" and
// "Hh24" both match "hh24". A text shorter than the word never matches.
bool StartsWithNoCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (AsciiLower(text[i]) != word[i]) return false;
  }
  return true;
}

// Splits the mask left to right. At each position the first kMaskWords entry that starts there
// wins. Failing that, a letter is an error and any other byte becomes a literal token.
// "DD.MM.YYYY" gives day, '.', month, '.', year, while "YYYY-Q" fails on 'Q'. An empty mask gives
// no tokens.
Result<std::vector<MaskToken>> ParseMask(std::string_view mask) {
  std::vector<MaskToken> tokens;
  std::size_t at = 0;
  while (at < mask.size()) {
    bool matched = false;
    for (const MaskWord& word : kMaskWords) {
      if (StartsWithNoCase(mask.substr(at), word.word)) {
        tokens.push_back({word.element});
        at += word.word.size();
        matched = true;
        break;
      }
    }
    if (matched) continue;
    if (AsciiLower(mask[at]) >= 'a' && AsciiLower(mask[at]) <= 'z') {
      return Status(StatusCode::kInvalidArgument,
                    "unsupported date format element in '" + std::string(mask) + "'");
    }
    tokens.push_back({Element::kLiteral, mask[at++]});
  }
  return tokens;
}

// Reads 1..maxDigits digits at `at`.
std::optional<int> ReadDigits(std::string_view text, std::size_t& at, std::size_t maxDigits,
                              std::string* digits = nullptr) {
  // Greedy up to maxDigits: with 2, "123" yields 12 and leaves at on '3'. No digit yields nullopt
  // with at unchanged. *digits keeps leading zeros that the int drops.
  std::size_t start = at;
  int value = 0;
  while (at < text.size() && at - start < maxDigits && IsDigit(text[at])) {
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  if (at == start) return std::nullopt;
  if (digits != nullptr) *digits = std::string(text.substr(start, at - start));
  return value;
}

bool IsLeapYear(int year) {
  // Proleptic Gregorian; year -1 is 1 BC, a leap year like 4 BC … (year + 1) % 4.
  int y = year < 0 ? year + 1 : year;
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// kDays is indexed by month - 1, so month must already be 1..12. toIso's || chain tests those
// bounds before this call.
int DaysInMonth(int year, int month) {
  constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The defaults stand for elements the mask lacks, so "HH24:MI" alone gives year 1, month 1, day 1.
// The fraction stays text so its zeros and up to nine digits survive.
struct Fields {
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  std::string fraction;
  bool hasZone = false;
  int zoneSign = 1, zoneHour = 0, zoneMinute = 0;
};



Status Mismatch(std::string_view text, std::string_view mask) {
  return Status(StatusCode::kInvalidArgument,
                "'" + std::string(text) + "' does not match the format '" + std::string(mask) + "'");
}

}  // namespace

OracleDateMask::OracleDateMask(std::string mask, std::vector<Token> tokens)
    : mask_(std::move(mask)), tokens_(std::move(tokens)) {}

Result<OracleDateMask> OracleDateMask::Parse(std::string_view mask) {
  Result<std::vector<MaskToken>> tokens = ParseMask(mask);
  if (!tokens.ok()) return tokens.status();
  return OracleDateMask(std::string(mask), std::move(tokens.value()));
}

Result<std::string> OracleDateTimeToIso(std::string_view text, std::string_view mask) {
  Result<OracleDateMask> parsed = OracleDateMask::Parse(mask);
  if (!parsed.ok()) return parsed.status();
  return parsed.value().toIso(text);
}

// One cursor walks the text token by token, and each element stores its digits in f. The whole
// text must then be used up and every field checked before the ISO text is built. For example,
// mask "MM/DD" with text "2/30" matches every token, but day 30 exceeds DaysInMonth(1, 2) = 28, so
// the range error is returned.
Result<std::string> OracleDateMask::toIso(std::string_view text) const {
  const std::string_view mask = mask_;
  Fields f;
  std::size_t at = 0;
  for (const MaskToken& token : tokens_) {
    if (at == text.size()) {
      // Oracle accepts a text that stops before the mask's fraction or time
      // zone (a TIMESTAMP stored without fraction); the date and time must be whole.
      if (token.element == Element::kLiteral || token.element == Element::kFraction ||
          token.element == Element::kZoneHour || token.element == Element::kZoneMinute) {
        continue;
      }
      return Mismatch(text, mask);
    }
    std::optional<int> value;
    switch (token.element) {
      case Element::kLiteral:
        // As Oracle does without the FX modifier, a blank of the mask matches
        // any number of blanks, none included ("…ss.ff TZH" reads "….5+08:00").
        if (token.literal == ' ') {
          while (at < text.size() && text[at] == ' ') ++at;
          continue;
        }
        if (text[at] != token.literal) return Mismatch(text, mask);
        ++at;
        continue;
      case Element::kYear: {
        // The '-' is the year's sign, so "YYYY" reads "-4712" as -4712. This applies only when no
        // literal before the year has already taken the dash.
        bool negative = text[at] == '-';
        if (negative) ++at;
        value = ReadDigits(text, at, 4);
        if (value) f.year = negative ? -*value : *value;
        break;
      }
      case Element::kMonth: value = ReadDigits(text, at, 2); if (value) f.month = *value; break;
      case Element::kDay: value = ReadDigits(text, at, 2); if (value) f.day = *value; break;
      case Element::kHour: value = ReadDigits(text, at, 2); if (value) f.hour = *value; break;
      case Element::kMinute: value = ReadDigits(text, at, 2); if (value) f.minute = *value; break;
      case Element::kSecond: value = ReadDigits(text, at, 2); if (value) f.second = *value; break;
      // ".050" is kept as "050", not as 50.
      case Element::kFraction: value = ReadDigits(text, at, 9, &f.fraction); break;
      case Element::kZoneHour: {
        // The sign is optional and defaults to '+'. hasZone is set only by a TZH token, so TZM
        // without TZH reads minutes but writes no zone.
        if (text[at] == '+' || text[at] == '-') f.zoneSign = text[at++] == '-' ? -1 : 1;
        value = ReadDigits(text, at, 2);
        if (value) f.zoneHour = *value;
        f.hasZone = true;
        break;
      }
      case Element::kZoneMinute: value = ReadDigits(text, at, 2); if (value) f.zoneMinute = *value; break;
    }
    // An element with no digit at its place fails the whole text.
    if (!value) return Mismatch(text, mask);
  }
  // Leftover text is a mismatch, so "12:30x" against "HH24:MI" fails.
  if (at != text.size()) return Mismatch(text, mask);
  // Year 0 does not exist (-1 is 1 BC), and -4712 is the lowest year taken. The hour has only an
  // upper bound, so "HH" and "HH24" both read 0..23.
  if (f.year == 0 || f.year < -4712 || f.month < 1 || f.month > 12 || f.day < 1 ||
      f.day > DaysInMonth(f.year, f.month) || f.hour > 23 || f.minute > 59 || f.second > 59 ||
      f.zoneHour > 14 || f.zoneMinute > 59) {
    return Status(StatusCode::kInvalidArgument,
                  "'" + std::string(text) + "' is not a valid date and time");
  }
  std::string iso;
  iso.reserve(40);
  AppendDateTimeFields(iso, f.year, f.month, f.day, f.hour, f.minute, f.second);
  if (!f.fraction.empty()) iso += "." + f.fraction;
  if (f.hasZone) {
    iso += f.zoneSign < 0 ? '-' : '+';
    AppendZeroPadded(iso, f.zoneHour, 2);
    iso += ':';
    AppendZeroPadded(iso, f.zoneMinute, 2);
  }
  return iso;
}

// Pairs of nibbles become bytes. With an odd count, haveHigh starts true with high 0, so "ABC"
// gives 0x0A, 0xBC. An empty text gives no bytes.
Result<std::string> OracleHexToRaw(std::string_view hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string bytes;
  bytes.reserve(hex.size() / 2 + 1);
  int high = 0;
  bool haveHigh = hex.size() % 2 == 1;  // odd count: a leading zero nibble
  for (std::size_t at = 0; at < hex.size(); ++at) {
    int n = nibble(hex[at]);
    if (n < 0) {
      return Status(StatusCode::kInvalidArgument, "hextoraw: '" + std::string(hex) +
                                                      "' is not hexadecimal text");
    }
    if (!haveHigh) {
      high = n;
      haveHigh = true;
    } else {
      bytes.push_back(static_cast<char>(high * 16 + n));
      haveHigh = false;
    }
  }
  return bytes;
}

}  // namespace kestrel
