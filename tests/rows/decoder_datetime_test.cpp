// DATE, TIMESTAMP, TIMESTAMP WITH TIME ZONE and INTERVAL values: stored
// examples, fraction rounding, the local date of a zoned timestamp across
// midnight in the Julian and Gregorian calendars, region-coded zones,
// interval signs, and round trips through the builder's encoders.
#include <gtest/gtest.h>

#include <string>

#include "oragen/values.h"
#include "tests/rows/decoder_hex.h"

namespace kestrel {
namespace {

using testing::DecodeBytes;
using testing::DecodeHex;

// Type codes for the datetime and interval decoders; 231 decodes the same bytes as 180 to the same
// text.
constexpr std::int32_t kDate = 12;
constexpr std::int32_t kTimestamp = 180;
constexpr std::int32_t kTimestampTz = 181;
constexpr std::int32_t kYearToMonth = 182;
constexpr std::int32_t kDayToSecond = 183;
constexpr std::int32_t kTimestampLtz = 231;

// One stored value: type code, bytes as spaced hex, and the exact text the decoder must give.
struct HexCase {
  std::int32_t type;
  const char* hex;
  const char* text;
};

// Decodes each case with one shared context, a default one unless given, and tags failures with
// the type and hex.
void ExpectTexts(const std::vector<HexCase>& cases, const DecodeContext& context = {}) {
  for (const HexCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.hex);
    EXPECT_EQ(DecodeHex(c.type, c.hex, context), c.text);
  }
}

TEST(DecoderDateTime, DatesAndTimestamps) {
  // DATE bytes hold century and year, each plus 100, then month and day, then hour, minute and
  // second, each plus 1. So 78 72 0C 1F 18 3C 3C is 2014-12-31 23:59:59. Bytes below 100 give BC
  // years: 35 58 is century -47 and year -12, so -4712. The four optional bytes after the seventh
  // are big-endian nanoseconds: 07 5B CD 15 is 123456789, printed as .123457.
  ExpectTexts({
      {kDate, "78 72 0C 1F 18 3C 3C", "2014-12-31 23:59:59"},
      {kDate, "64 69 01 01 01 01 01", "5-01-01 00:00:00"},
      {kDate, "35 58 01 01 01 01 01", "-4712-01-01 00:00:00"},
      {kTimestamp, "78 72 0C 1F 18 3C 3C 07 5B CD 15", "2014-12-31 23:59:59.123457"},
      {kTimestampLtz, "78 72 0C 1F 18 3C 3C 07 5B CD 15", "2014-12-31 23:59:59.123457"},
      {kTimestamp, "78 72 0C 1F 18 3C 3C", "2014-12-31 23:59:59"},
      {kTimestamp, "78 72 0C 1F 18 3C 3C 00 00 00 00", "2014-12-31 23:59:59.000000"},
      // Six-place rounding, and no carry into the seconds at the top.
      {kTimestamp, "78 72 0C 1F 18 3C 3C 00 00 01 F3", "2014-12-31 23:59:59.000000"},  // 499 ns
      {kTimestamp, "78 72 0C 1F 18 3C 3C 00 00 01 F4", "2014-12-31 23:59:59.000001"},  // 500 ns
      {kTimestamp, "78 72 0C 1F 18 3C 3C 00 0F 42 3F", "2014-12-31 23:59:59.001000"},  // 999999 ns
      {kTimestamp, "78 72 0C 1F 18 3C 3C 3B 9A C8 0B", "2014-12-31 23:59:59.999999"},  // 999999499
      {kTimestamp, "78 72 0C 1F 18 3C 3C 3B 9A C8 0C", "2014-12-31 23:59:59.999999"},  // 999999500
      {kTimestamp, "78 72 0C 1F 18 3C 3C 3B 9A C9 FF", "2014-12-31 23:59:59.999999"},  // 999999999
  });
  // The separator set in the context replaces the point before the fraction.
  DecodeContext comma;
  comma.decimalSeparator = ',';
  ExpectTexts({{kTimestamp, "78 72 0C 1F 18 3C 3C 07 5B CD 15", "2014-12-31 23:59:59,123457"}},
              comma);
}

TEST(DecoderDateTime, ZonedTimestampShowsLocalTime) {
  struct Case {
    const char* name;
    oragen::DateTime utc;
    int offsetMinutes;
    const char* text;
  };
  // Each case encodes a UTC time with an offset in minutes. The decoder adds the offset and must
  // roll the day, month and year with leap rules, e.g. 2014-12-31 20:00 UTC at +08:00 is
  // 2015-01-01 04:00.
  const Case cases[] = {
      {"same day", {2014, 12, 31, 15, 0, 0, 0}, 8 * 60, "2014-12-31 23:00:00.000000+08:00"},
      {"into the next year",
       {2014, 12, 31, 20, 0, 0, 0},
       8 * 60,
       "2015-01-01 04:00:00.000000+08:00"},
      {"back over a leap day",
       {2016, 3, 1, 2, 0, 0, 0},
       -5 * 60,
       "2016-02-29 21:00:00.000000-05:00"},
      {"back to February 28",
       {2015, 3, 1, 1, 0, 0, 0},
       -5 * 60,
       "2015-02-28 20:00:00.000000-05:00"},
      {"into a 400-year leap day",
       {2000, 2, 28, 22, 0, 0, 0},
       3 * 60,
       "2000-02-29 01:00:00.000000+03:00"},
      {"1900 has no leap day", {1900, 3, 1, 0, 30, 0, 0}, -60, "1900-02-28 23:30:00.000000-01:00"},
      {"back from AD 1 to 1 BC", {1, 1, 1, 0, 0, 0, 0}, -60, "-1-12-31 23:00:00.000000-01:00"},
      {"1 BC into AD 1", {-1, 12, 31, 23, 0, 0, 0}, 2 * 60, "1-01-01 01:00:00.000000+02:00"},
      {"minutes and seconds",
       {2020, 6, 30, 23, 45, 17, 123456789},
       5 * 60 + 30,
       "2020-07-01 05:15:17.123457+05:30"},
      {"negative half hours",
       {2020, 1, 1, 0, 10, 0, 0},
       -(9 * 60 + 30),
       "2019-12-31 14:40:00.000000-09:30"},
      {"minus half an hour", {2020, 1, 1, 12, 0, 0, 0}, -30, "2020-01-01 11:30:00.000000-00:30"},
      {"end of a 31-day month",
       {2021, 7, 31, 23, 0, 0, 0},
       14 * 60,
       "2021-08-01 13:00:00.000000+14:00"},
      {"start of a 30-day month",
       {2021, 5, 1, 3, 0, 0, 0},
       -12 * 60,
       "2021-04-30 15:00:00.000000-12:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeBytes(kTimestampTz, oragen::EncodeTimestampTz(c.utc, c.offsetMinutes)), c.text);
  }
  // The hour byte 10 is 15:00 UTC. The zone bytes hold hours plus 20 and minutes plus 60, so 1C 3C
  // is +08:00 and the local time is 23:00.
  ExpectTexts({{kTimestampTz, "78 72 0C 1F 10 01 01 00 00 00 00 1C 3C",
                "2014-12-31 23:00:00.000000+08:00"}});
}

// The stored time is UTC; the date moves in Oracle's calendar, which is
// Julian up to 1582-10-04 and Gregorian from the next day, 1582-10-15.
TEST(DecoderDateTime, ZonedTimestampMovesInJulianAndGregorianCalendar) {
  struct Case {
    const char* name;
    oragen::DateTime utc;
    int offsetMinutes;
    const char* text;
  };
  // Dates move in the Julian calendar up to 1582-10-04 and in the Gregorian from 1582-10-15, so
  // the ten days between do not exist: an hour back from 1582-10-15 00:30 lands on 10-04. Julian
  // years divisible by 4 are leap years, and so are 1 BC and 5 BC, since no year 0 lies between;
  // Gregorian 1700 is not. Moving from either end of the range leaves it, to -4713 and 10000.
  const Case cases[] = {
      {"back over the switch",
       {1582, 10, 15, 0, 30, 0, 0},
       -60,
       "1582-10-04 23:30:00.000000-01:00"},
      {"forward over the switch",
       {1582, 10, 4, 23, 0, 0, 0},
       120,
       "1582-10-15 01:00:00.000000+02:00"},
      {"Gregorian side of the switch",
       {1582, 10, 15, 23, 0, 0, 0},
       120,
       "1582-10-16 01:00:00.000000+02:00"},
      {"Julian side of the switch",
       {1582, 10, 4, 0, 30, 0, 0},
       -60,
       "1582-10-03 23:30:00.000000-01:00"},
      {"Julian leap day in 1500",
       {1500, 3, 1, 1, 0, 0, 0},
       -120,
       "1500-02-29 23:00:00.000000-02:00"},
      {"into a Julian leap day",
       {1500, 2, 28, 23, 0, 0, 0},
       120,
       "1500-02-29 01:00:00.000000+02:00"},
      {"out of a Julian leap day",
       {1500, 2, 29, 23, 0, 0, 0},
       120,
       "1500-03-01 01:00:00.000000+02:00"},
      {"Julian 1100 is a leap year",
       {1100, 3, 1, 0, 0, 0, 0},
       -60,
       "1100-02-29 23:00:00.000000-01:00"},
      {"Julian year end", {1499, 12, 31, 23, 0, 0, 0}, 60, "1500-01-01 00:00:00.000000+01:00"},
      {"back over a Julian year end",
       {1000, 1, 1, 0, 0, 0, 0},
       -60,
       "999-12-31 23:00:00.000000-01:00"},
      {"Gregorian 1600 is a leap year",
       {1600, 3, 1, 0, 0, 0, 0},
       -60,
       "1600-02-29 23:00:00.000000-01:00"},
      {"Gregorian 1700 is not", {1700, 3, 1, 0, 0, 0, 0}, -60, "1700-02-28 23:00:00.000000-01:00"},
      {"year end after the switch",
       {1582, 12, 31, 23, 0, 0, 0},
       60,
       "1583-01-01 00:00:00.000000+01:00"},
      {"1 BC is a Julian leap year", {-1, 3, 1, 0, 0, 0, 0}, -60, "-1-02-29 23:00:00.000000-01:00"},
      {"2 BC is not", {-2, 3, 1, 0, 0, 0, 0}, -60, "-2-02-28 23:00:00.000000-01:00"},
      {"5 BC is", {-5, 2, 28, 23, 0, 0, 0}, 60, "-5-02-29 00:00:00.000000+01:00"},
      {"first day of the range",
       {-4712, 1, 1, 0, 0, 0, 0},
       -60,
       "-4713-12-31 23:00:00.000000-01:00"},
      {"last day of the range",
       {9999, 12, 31, 23, 0, 0, 0},
       60,
       "10000-01-01 00:00:00.000000+01:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeBytes(kTimestampTz, oragen::EncodeTimestampTz(c.utc, c.offsetMinutes)), c.text);
  }
  // A stored date that is no day of the calendar has no day before or after
  // it: a marker when the offset moves it, shown as stored when it does not.
  const struct {
    oragen::DateTime utc;
    const char* sameDay;
  } noSuchDays[] = {
      {{1582, 10, 10, 23, 0, 0, 0}, "1582-10-10 22:00:00.000000-01:00"},  // dropped by the switch
      {{1700, 2, 29, 23, 0, 0, 0}, "1700-02-29 22:00:00.000000-01:00"},   // not a leap year
      {{2021, 4, 31, 23, 0, 0, 0}, "2021-04-31 22:00:00.000000-01:00"},
      {{-2, 2, 29, 23, 0, 0, 0}, "-2-02-29 22:00:00.000000-01:00"},
  };
  // +120 minutes from 23:00 UTC crosses midnight, so the next day is needed and the marker is
  // shown; -60 stays on the stored day and prints it as stored.
  for (const auto& c : noSuchDays) {
    SCOPED_TRACE(c.sameDay);
    EXPECT_EQ(DecodeBytes(kTimestampTz, oragen::EncodeTimestampTz(c.utc, 120)),
              "<bad value: TIMESTAMP WITH TIME ZONE date out of range>");
    EXPECT_EQ(DecodeBytes(kTimestampTz, oragen::EncodeTimestampTz(c.utc, -60)), c.sameDay);
  }
  // 78 72 02 1E is 2014-02-30 and 64 64 is year 0. At hour 23 (18) with +08:00 (1C), both move to
  // the next day and get the marker. Year 0 at 15:00 with +00:00 (14 3C) is shown as stored.
  ExpectTexts({{kTimestampTz, "78 72 02 1E 18 01 01 00 00 00 00 1C 3C",
                "<bad value: TIMESTAMP WITH TIME ZONE date out of range>"},  // 2014-02-30
               {kTimestampTz, "64 64 01 01 18 01 01 00 00 00 00 1C 3C",
                "<bad value: TIMESTAMP WITH TIME ZONE date out of range>"},  // year 0
               {kTimestampTz, "64 64 01 01 10 01 01 00 00 00 00 14 3C",
                "0-01-01 15:00:00.000000+00:00"}});  // year 0, not moved
}

// With the top bit of byte 11 set, bytes 11-12 are a time-zone region id;
// without the region's rules the value shows its UTC time at +00:00.
TEST(DecoderDateTime, ZonedTimestampWithRegionShowsUtc) {
  // A region value is shown as UTC at +00:00: 77 C7 0A 1E 05 is 1999-10-30 04:00. FF FF and 80 00
  // have the top bit set and count as regions too. 1D CD 65 00 is 500000000 ns, shown as .500000.
  ExpectTexts({
      // 1999-10-29 21:00:00 US/Pacific, as Oracle dumps it (region 0x899C).
      {kTimestampTz, "77 C7 0A 1E 05 01 01 00 00 00 00 89 9C", "1999-10-30 04:00:00.000000+00:00"},
      // PST8PDT (0x8364) two and a half hours into 2000 UTC: still 1999 in
      // the region, but the date shown is UTC's.
      {kTimestampTz, "78 64 01 01 03 1F 01 00 00 00 00 83 64", "2000-01-01 02:30:00.000000+00:00"},
      {kTimestampTz, "78 72 0C 1F 18 3C 3C 1D CD 65 00 FF FF", "2014-12-31 23:59:59.500000+00:00"},
      {kTimestampTz, "78 72 0C 1F 01 01 01 00 00 00 00 80 00", "2014-12-31 00:00:00.000000+00:00"},
      // A region value never moves its date, so a bad month shows as stored.
      {kTimestampTz, "78 72 0D 1F 18 01 01 00 00 00 00 89 9C", "2014-13-31 23:00:00.000000+00:00"},
  });
  // The same bytes with the top bit clear are an offset: 0x09 is -11 hours.
  ExpectTexts({{kTimestampTz, "77 C7 0A 1E 05 01 01 00 00 00 00 09 3C",
                "1999-10-29 17:00:00.000000-11:00"}});
}

TEST(DecoderDateTime, YearToMonthIntervals) {
  // Year-to-month bytes are the year plus 0x80000000 in four bytes and the month plus 60 in one:
  // 80 00 00 01 42 is +1 year and +6 months. The text carries one sign for the whole value, and a
  // year and month of opposite signs give the text error.
  ExpectTexts({
      {kYearToMonth, "80 00 00 01 42", "+1-06"},
      {kYearToMonth, "7F FF FF FF 36", "-1-06"},
      {kYearToMonth, "80 00 00 00 36", "-0-06"},  // minus six months
      {kYearToMonth, "80 00 00 00 3C", "+0-00"},
      {kYearToMonth, "7F FF FF FF 3C", "-1-00"},
      {kYearToMonth, "80 00 00 01 36", "error"},  // +1 year, -6 months
      {kYearToMonth, "7F FF FF FF 42", "error"},
  });
  // The encoder takes year and month with one shared sign; the text prints both magnitudes after a
  // single sign, up to nine-digit years.
  EXPECT_EQ(DecodeBytes(kYearToMonth, oragen::EncodeIntervalYearToMonth(123456789, 11)),
            "+123456789-11");
  EXPECT_EQ(DecodeBytes(kYearToMonth, oragen::EncodeIntervalYearToMonth(-999999999, -3)),
            "-999999999-03");
}

TEST(DecoderDateTime, DayToSecondIntervals) {
  // Day-to-second bytes are the days plus 0x80000000, the hour, minute and second each plus 60,
  // and then the nanoseconds plus 0x80000000. So 80 00 00 03 40 41 42 is 3 days 04:05:06, and 9D
  // CD 65 00 is 500000000 ns.
  ExpectTexts({
      {kDayToSecond, "80 00 00 03 40 41 42 9D CD 65 00", "+3 04:05:06.500000"},
      {kDayToSecond, "7F FF FF FD 38 37 36 62 32 9B 00", "-3 04:05:06.500000"},
  });
  struct Case {
    std::int64_t days;
    int hours, minutes, seconds;
    std::int64_t nanoseconds;
    const char* text;
  };
  // The encoder takes each field with its own sign; the text gives one sign for the whole value
  // and then magnitudes. As with timestamps, 999999999 ns shows .999999 rather than carrying into
  // the seconds.
  const Case cases[] = {
      {-3, 0, 0, 0, 0, "-3 00:00:00.000000"},  // leading part zero: sign of the whole
      {0, 0, -5, -6, -500000000, "-0 00:05:06.500000"},
      {0, 0, 0, 0, -1000, "-0 00:00:00.000001"},
      {0, 0, 0, 0, 0, "+0 00:00:00.000000"},
      {12, 23, 59, 59, 999999999, "+12 23:59:59.999999"},
      {999999999, 0, 0, 1, 0, "+999999999 00:00:01.000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DecodeBytes(kDayToSecond, oragen::EncodeIntervalDayToSecond(
                                            c.days, c.hours, c.minutes, c.seconds, c.nanoseconds)),
              c.text);
  }
}

TEST(DecoderDateTime, EncodersRoundTrip) {
  // The times span -4712-01-01 to 9999-12-31 on both sides of year 0. Their nanoseconds are whole
  // microseconds, so the six-place fraction is exact.
  const oragen::DateTime times[] = {
      {-4712, 1, 1, 0, 0, 0, 0},
      {-1, 12, 31, 23, 59, 59, 999999000},
      {1, 1, 1, 0, 0, 0, 1000},
      {1999, 12, 31, 23, 59, 59, 500000000},
      {2024, 2, 29, 12, 34, 56, 789012000},
      {9999, 12, 31, 23, 59, 59, 999999000},
  };
  for (const oragen::DateTime& t : times) {
    // The expected text is built with snprintf: the year signed and unpadded, the other fields two
    // digits, matching decoder output such as -1-12-31.
    char date[64];
    std::snprintf(date, sizeof date, "%d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    char fraction[16];
    // Dividing by 1000 gives microseconds, printed to six places: 789012000 becomes .789012.
    std::snprintf(fraction, sizeof fraction, ".%06u", t.nanoseconds / 1000);
    SCOPED_TRACE(date);
    EXPECT_EQ(DecodeBytes(kDate, oragen::EncodeDate(t)), date);
    // With false the timestamp carries no fraction bytes, so its text equals the DATE text; with
    // true the fraction is printed even when it is zero.
    EXPECT_EQ(DecodeBytes(kTimestamp, oragen::EncodeTimestamp(t, false)), date);
    EXPECT_EQ(DecodeBytes(kTimestamp, oragen::EncodeTimestamp(t, true)),
              std::string(date) + fraction);
    EXPECT_EQ(DecodeBytes(kTimestampTz, oragen::EncodeTimestampTz(t, 0)),
              std::string(date) + fraction + "+00:00");
  }
  // Year 0 does not exist in the calendar, so encoding it throws, though a stored year 0 still
  // decodes, as shown above.
  EXPECT_THROW(oragen::EncodeDate({0, 1, 1, 0, 0, 0, 0}), std::invalid_argument);
}

}  // namespace
}  // namespace kestrel
