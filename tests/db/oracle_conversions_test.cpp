// TO_DATE / TO_TIMESTAMP / TO_TIMESTAMP_TZ masks and HEXTORAW, as the export binds them.
#include "db/oracle_conversions.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

// The masks are spelled the way the export's INSERT text spells them, in mixed case ("HH24" beside
// "mi"); the last case in the next test shows an all-upper-case mask reading the same.
constexpr const char* kDate = "yyyy-mm-dd HH24:mi:ss";
constexpr const char* kTimestamp = "yyyy-mm-dd HH24:mi:ss.ff";
constexpr const char* kTimestampTz = "yyyy-mm-dd HH24:mi:ss.ff TZH:TZM";

// The ISO text pads the year to four digits ("5" becomes "0005"), keeps a negative year's sign,
// and keeps a fraction only when the text has one. A zone comes out right after the fraction with
// no blank, so " -05:30" ends as "-05:30".
TEST(OracleDateTimeToIso, ReadsTheExportTextForms) {
  struct Case {
    const char* text;
    const char* mask;
    const char* iso;
  };
  const Case cases[] = {
      {"2014-12-31 23:59:59", kDate, "2014-12-31 23:59:59"},
      {"5-01-01 00:00:00", kDate, "0005-01-01 00:00:00"},  // years without leading zeros
      {"-4712-01-01 00:00:00", kDate, "-4712-01-01 00:00:00"},
      {"2000-02-29 12:00:00", kDate, "2000-02-29 12:00:00"},
      {"2014-12-31 23:59:59.123457", kTimestamp, "2014-12-31 23:59:59.123457"},
      {"2014-12-31 23:59:59", kTimestamp, "2014-12-31 23:59:59"},  // stored without fraction
      {"2014-12-31 23:59:59.000000 -05:30", kTimestampTz, "2014-12-31 23:59:59.000000-05:30"},
      {"2014-12-31 01:02:03.500000 +08:00", kTimestampTz, "2014-12-31 01:02:03.500000+08:00"},
      // The grid's own form: no blank before the zone (the mask's blank is optional).
      {"2021-07-01 12:00:00.500000+08:00", kTimestampTz, "2021-07-01 12:00:00.500000+08:00"},
      {"2014-12-31 01:02:03", "YYYY-MM-DD HH24:MI:SS", "2014-12-31 01:02:03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Result<std::string> iso = OracleDateTimeToIso(c.text, c.mask);
    // ASSERT rather than EXPECT: value() must not be read from a failed result.
    ASSERT_TRUE(iso.ok()) << iso.status().message();
    EXPECT_EQ(iso.value(), c.iso);
  }
}

// Each text breaks one rule. There are impossible calendar dates (month 13, April 31, and
// 1900-02-29, since 1900 is not a leap year), hour 24 and minute 60. Year 0 is refused, as are
// wrong separators, a "T", trailing words, and texts that stop before the mask ends.
TEST(OracleDateTimeToIso, RefusesTextsTheMaskDoesNotFit) {
  const char* const texts[] = {
      "2014-13-01 00:00:00", "2014-04-31 00:00:00", "1900-02-29 00:00:00",
      "2014-12-31 24:00:00", "2014-12-31 23:60:00", "0-01-01 00:00:00",
      "2014/12/31 00:00:00", "2014-12-31 00:00:00 junk", "abc", "2014-12-31T00:00:00",
      "", "2014", "2014-12-31 23:59",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(OracleDateTimeToIso(text, kDate).ok());
  }
  EXPECT_FALSE(OracleDateTimeToIso("2014-01-01 00:00:00", "yyyy-mon-dd").ok());
  // A zone hour of +15 is out of range, so the whole text is refused.
  EXPECT_FALSE(OracleDateTimeToIso("2014-01-01 00:00:00.0 +15:00", kTimestampTz).ok());
}

// Two hex digits make one byte, in either case. With an odd count the first digit stands alone:
// "abc" gives 0x0a then 0xbc. Empty text gives empty bytes, and any non-hex character, a blank
// included, fails.
TEST(OracleHexToRaw, ReadsHexDigitsOfEitherCase) {
  EXPECT_EQ(OracleHexToRaw("00ff7Fa0").value(), std::string("\x00\xff\x7f\xa0", 4));
  EXPECT_EQ(OracleHexToRaw("abc").value(), std::string("\x0a\xbc", 2));
  EXPECT_EQ(OracleHexToRaw("").value(), "");
  EXPECT_FALSE(OracleHexToRaw("0g").ok());
  EXPECT_FALSE(OracleHexToRaw("12 34").ok());
}

}  // namespace
}  // namespace kestrel
