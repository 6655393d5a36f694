// Date, timestamp and interval values. Fields are excess-coded bytes
// (century + 100, hour + 1, months + 60, ...) and big-endian 32-bit words read
// through ByteView; lengths are checked before any field is read.
#include "rows/datetime_values.h"

#include <cstdint>

#include "rows/number_text.h"
#include "rows/value_markers.h"

namespace kestrel {

namespace {

constexpr std::size_t kDateLength = 7;
constexpr std::size_t kFractionLength = 11;
constexpr std::size_t kTimestampTzLength = 13;
constexpr std::size_t kYearToMonthLength = 5;
constexpr std::size_t kDayToSecondLength = 11;
constexpr std::uint32_t kLargestNanoseconds = 999999999;
constexpr std::int64_t kExcess32 = std::int64_t{1} << 31;
constexpr std::int64_t kMinutesPerDay = 24 * 60;
constexpr std::uint8_t kRegionFlag = 0x80;

struct Date {
  std::int64_t year;  // as Oracle counts them: ..., -2, -1, 1, 2, ... (no year 0)
  std::int64_t month;
  std::int64_t day;
};

Date StoredDate(Bytes value) {
  return {(std::int64_t{value[0]} - 100) * 100 + (std::int64_t{value[1]} - 100), value[2],
          value[3]};
}

void AppendDate(std::string& out, const Date& date) {
  AppendDecimal(out, date.year);
  out += '-';
  AppendTwoDigitField(out, date.month);
  out += '-';
  AppendTwoDigitField(out, date.day);
}

void AppendTime(std::string& out, std::int64_t hour, std::int64_t minute, std::int64_t second) {
  AppendTwoDigitField(out, hour);
  out += ':';
  AppendTwoDigitField(out, minute);
  out += ':';
  AppendTwoDigitField(out, second);
}

constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Oracle's calendar is Julian up to 1582-10-04 and Gregorian from 1582-10-15,
// the day after. Both counts below take astronomical years (year 0 is 1 BC),
// months 1..12 and days 1..31, and count from the same day, so one day number
// names one day whichever calendar wrote it.

// The day in a year that starts on March 1, so a leap day is a year's last.
constexpr std::int64_t DayOfMarchYear(std::int64_t month, std::int64_t day) {
  return (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
}

// Month and day from a day of a March year (0..365).
constexpr void MonthAndDay(std::int64_t dayOfYear, std::int64_t& month, std::int64_t& day) {
  const std::int64_t shifted = (5 * dayOfYear + 2) / 153;
  day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  month = shifted < 10 ? shifted + 3 : shifted - 9;
}

// Gregorian: 400-year eras of 146097 days; day 0 is 1970-01-01.
constexpr std::int64_t GregorianDayNumber(std::int64_t year, std::int64_t month, std::int64_t day) {
  year -= month <= 2;
  const std::int64_t era = FloorDiv(year, 400);
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfEra =
      yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + DayOfMarchYear(month, day);
  return era * 146097 + dayOfEra - 719468;
}

// Julian: 4-year cycles of 1461 days, every fourth year a leap year.
constexpr std::int64_t JulianCycleDays(std::int64_t year, std::int64_t month, std::int64_t day) {
  year -= month <= 2;
  const std::int64_t cycle = FloorDiv(year, 4);
  return cycle * 1461 + (year - cycle * 4) * 365 + DayOfMarchYear(month, day);
}

// The Julian 1582-10-04 is the day before the Gregorian 1582-10-15.
constexpr std::int64_t kFirstGregorianDay = GregorianDayNumber(1582, 10, 15);
constexpr std::int64_t kJulianShift = kFirstGregorianDay - 1 - JulianCycleDays(1582, 10, 4);

constexpr std::int64_t DayNumber(std::int64_t year, std::int64_t month, std::int64_t day) {
  const bool gregorian = year != 1582 ? year > 1582 : month != 10 ? month > 10 : day >= 15;
  return gregorian ? GregorianDayNumber(year, month, day)
                   : JulianCycleDays(year, month, day) + kJulianShift;
}

constexpr Date DateOfDayNumber(std::int64_t days) {
  std::int64_t year = 0, dayOfYear = 0;
  if (days >= kFirstGregorianDay) {
    days += 719468;
    const std::int64_t era = FloorDiv(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    year = yearOfEra + era * 400;
  } else {
    days -= kJulianShift;
    const std::int64_t cycle = FloorDiv(days, 1461);
    const std::int64_t dayOfCycle = days - cycle * 1461;
    const std::int64_t yearOfCycle = (dayOfCycle - dayOfCycle / 1460) / 365;
    dayOfYear = dayOfCycle - 365 * yearOfCycle;
    year = yearOfCycle + cycle * 4;
  }
  Date date{0, 0, 0};
  MonthAndDay(dayOfYear, date.month, date.day);
  date.year = year + (date.month <= 2);
  return date;
}

static_assert(DayNumber(1582, 10, 15) - DayNumber(1582, 10, 4) == 1);
static_assert(DayNumber(1970, 1, 1) == 0);

// The date moved by a number of days; Oracle's years skip 0 (1 BC is -1).
// False, leaving moved alone, when the date is not a day of Oracle's calendar
// (month 13, February 30, 1582-10-10, year 0): such a date has no neighbours.
bool MoveDate(const Date& date, std::int64_t days, Date& moved) {
  if (date.year == 0 || date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) {
    return false;
  }
  const std::int64_t astronomical = date.year < 0 ? date.year + 1 : date.year;
  const std::int64_t dayNumber = DayNumber(astronomical, date.month, date.day);
  const Date same = DateOfDayNumber(dayNumber);
  if (same.year != astronomical || same.month != date.month || same.day != date.day) return false;
  moved = DateOfDayNumber(dayNumber + days);
  if (moved.year <= 0) moved.year -= 1;
  return true;
}

std::uint32_t Nanoseconds(Bytes value) {
  return *ByteView(value, ByteOrder::kBig).u32(kDateLength);
}

}  // namespace

void AppendDateText(std::string& out, Bytes value) {
  if (value.size() < kDateLength) return AppendTooShort(out, "DATE", kDateLength, value.size());
  AppendDate(out, StoredDate(value));
  out += ' ';
  AppendTime(out, value[4] - 1, value[5] - 1, value[6] - 1);
}

void AppendTimestampText(std::string& out, Bytes value, char decimalSeparator) {
  if (value.size() < kDateLength ||
      (value.size() > kDateLength && value.size() < kFractionLength)) {
    return AppendTooShort(out, "TIMESTAMP",
                          value.size() < kDateLength ? kDateLength : kFractionLength, value.size());
  }
  std::uint32_t nanoseconds = 0;
  if (value.size() >= kFractionLength) {
    nanoseconds = Nanoseconds(value);
    if (nanoseconds > kLargestNanoseconds) {
      return AppendBadValue(out, "TIMESTAMP fraction of a second is 1 second or more");
    }
  }
  AppendDateText(out, value);
  if (value.size() >= kFractionLength) AppendSixPlaceFraction(out, nanoseconds, decimalSeparator);
}

void AppendTimestampTzText(std::string& out, Bytes value, char decimalSeparator) {
  if (value.size() < kTimestampTzLength) {
    return AppendTooShort(out, "TIMESTAMP WITH TIME ZONE", kTimestampTzLength, value.size());
  }
  const std::uint32_t nanoseconds = Nanoseconds(value);
  if (nanoseconds > kLargestNanoseconds) {
    return AppendBadValue(out, "TIMESTAMP WITH TIME ZONE fraction of a second is 1 second or more");
  }
  // Bytes 11 and 12 hold either the offset (hours + 20, minutes + 60) or,
  // with the top bit of byte 11 set, a time-zone region id. A region's rules
  // are in Oracle's time-zone file, which a datafile does not carry, so such a
  // value shows its stored UTC time at +00:00: the right instant, never a
  // made-up offset.
  const bool region = (value[11] & kRegionFlag) != 0;
  const std::int64_t offsetMinutes = region ? 0 : (value[11] - 20) * 60 + (value[12] - 60);
  std::int64_t localMinutes = (value[4] - 1) * 60 + (value[5] - 1) + offsetMinutes;
  const std::int64_t dayShift = FloorDiv(localMinutes, kMinutesPerDay);
  localMinutes -= dayShift * kMinutesPerDay;

  Date date = StoredDate(value);
  if (dayShift != 0 && !MoveDate(date, dayShift, date)) {
    return AppendBadValue(out, "TIMESTAMP WITH TIME ZONE date out of range");
  }
  AppendDate(out, date);
  out += ' ';
  AppendTime(out, localMinutes / 60, localMinutes % 60, value[6] - 1);
  AppendSixPlaceFraction(out, nanoseconds, decimalSeparator);
  // The sign belongs to the whole offset, so -00:30 is not shown as +00:-30.
  out += offsetMinutes < 0 ? '-' : '+';
  const std::int64_t offsetMagnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  AppendTwoDigitField(out, offsetMagnitude / 60);
  out += ':';
  AppendTwoDigitField(out, offsetMagnitude % 60);
}

void AppendYearToMonthText(std::string& out, Bytes value) {
  if (value.size() < kYearToMonthLength) {
    return AppendTooShort(out, "INTERVAL YEAR TO MONTH", kYearToMonthLength, value.size());
  }
  const std::int64_t years = std::int64_t{*ByteView(value, ByteOrder::kBig).u32(0)} - kExcess32;
  const std::int64_t months = std::int64_t{value[4]} - 60;
  if ((years < 0 && months > 0) || (years > 0 && months < 0)) {
    out += "error";
    return;
  }
  const bool negative = years < 0 || months < 0;
  out += negative ? '-' : '+';
  AppendDecimal(out, negative ? -years : years);
  out += '-';
  AppendTwoDigitField(out, negative ? -months : months);
}

void AppendDayToSecondText(std::string& out, Bytes value, char decimalSeparator) {
  if (value.size() < kDayToSecondLength) {
    return AppendTooShort(out, "INTERVAL DAY TO SECOND", kDayToSecondLength, value.size());
  }
  const ByteView view(value, ByteOrder::kBig);
  std::int64_t days = std::int64_t{*view.u32(0)} - kExcess32;
  std::int64_t hours = std::int64_t{value[4]} - 60;
  std::int64_t minutes = std::int64_t{value[5]} - 60;
  std::int64_t seconds = std::int64_t{value[6]} - 60;
  std::int64_t nanoseconds = std::int64_t{*view.u32(7)} - kExcess32;
  // The first non-zero part carries the sign of the whole interval.
  bool negative = false;
  for (std::int64_t part : {days, hours, minutes, seconds, nanoseconds}) {
    if (part != 0) {
      negative = part < 0;
      break;
    }
  }
  if (negative) {
    days = -days;
    hours = -hours;
    minutes = -minutes;
    seconds = -seconds;
    nanoseconds = -nanoseconds;
  }
  const std::int64_t fraction = nanoseconds < 0 ? -nanoseconds : nanoseconds;
  if (fraction > kLargestNanoseconds) {
    return AppendBadValue(out, "INTERVAL DAY TO SECOND fraction of a second is 1 second or more");
  }
  out += negative ? '-' : '+';
  AppendDecimal(out, days);
  out += ' ';
  AppendTime(out, hours, minutes, seconds);
  AppendSixPlaceFraction(out, static_cast<std::uint32_t>(fraction), decimalSeparator);
}

DateTime StoredDateTime(std::int32_t typeNo, Bytes value) {
  DateTime out;
  if (value.size() < kDateLength) return out;
  Date date = StoredDate(value);
  std::int64_t hour = value[4] - 1, minute = value[5] - 1;
  out.second = value[6] - 1;
  if (value.size() >= kFractionLength && typeNo != 12) {
    out.hasFraction = true;
    out.nanosecond = Nanoseconds(value);
  }
  if (typeNo == 231) out.zone = DateTime::Zone::kLocal;
  if (typeNo == 181 && value.size() >= kTimestampTzLength) {
    if (value[11] & kRegionFlag) {
      out.zone = DateTime::Zone::kRegion;
      // The remaining 15 bits, as stored; how Oracle packs the id into
      // them is not known.
      out.regionId = ((value[11] & 0x7F) << 8) | value[12];
    } else {
      out.zone = DateTime::Zone::kOffset;
      out.offsetMinutes = (value[11] - 20) * 60 + (value[12] - 60);
      std::int64_t localMinutes = hour * 60 + minute + out.offsetMinutes;
      const std::int64_t dayShift = FloorDiv(localMinutes, kMinutesPerDay);
      localMinutes -= dayShift * kMinutesPerDay;
      if (dayShift != 0) MoveDate(date, dayShift, date);
      hour = localMinutes / 60;
      minute = localMinutes % 60;
    }
  }
  out.year = date.year;
  out.month = static_cast<int>(date.month);
  out.day = static_cast<int>(date.day);
  out.hour = static_cast<int>(hour);
  out.minute = static_cast<int>(minute);
  return out;
}

YearToMonth StoredYearToMonth(Bytes value) {
  if (value.size() < kYearToMonthLength) return {};
  return {std::int64_t{*ByteView(value, ByteOrder::kBig).u32(0)} - kExcess32, value[4] - 60};
}

DayToSecond StoredDayToSecond(Bytes value) {
  if (value.size() < kDayToSecondLength) return {};
  const ByteView view(value, ByteOrder::kBig);
  std::int64_t parts[5] = {std::int64_t{*view.u32(0)} - kExcess32, std::int64_t{value[4]} - 60,
                           std::int64_t{value[5]} - 60, std::int64_t{value[6]} - 60,
                           std::int64_t{*view.u32(7)} - kExcess32};
  DayToSecond out;
  for (std::int64_t part : parts) {
    if (part != 0) {
      out.negative = part < 0;
      break;
    }
  }
  if (out.negative) {
    for (std::int64_t& part : parts) part = -part;
  }
  out.days = parts[0];
  out.hours = static_cast<int>(parts[1]);
  out.minutes = static_cast<int>(parts[2]);
  out.seconds = static_cast<int>(parts[3]);
  out.nanoseconds = static_cast<std::uint32_t>(parts[4] < 0 ? -parts[4] : parts[4]);
  return out;
}

}  // namespace kestrel
