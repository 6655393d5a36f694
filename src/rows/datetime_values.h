// Display texts of the stored date, timestamp and interval types. Each
// function checks the value's length itself and never reads past the value.
#pragma once

#include <string>

#include <kestrel/value.h>

#include "datafile/byte_reader.h"

namespace kestrel {

// DATE (7 bytes): "Y-MM-DD HH:MM:SS", the year without leading zeros and
// negative before the common era ("-4712-01-01 00:00:00").
void AppendDateText(std::string& out, Bytes value);

// TIMESTAMP and TIMESTAMP WITH LOCAL TIME ZONE: the date text, plus the
// six-place fraction when the value holds nanoseconds (11 bytes). 7 bytes is a
// timestamp without fraction; 8 to 10 bytes are malformed.
void AppendTimestampText(std::string& out, Bytes value, char decimalSeparator);

// TIMESTAMP WITH TIME ZONE (13 bytes: UTC date and time, nanoseconds, offset
// hour + 20, offset minute + 60): the local date and time (UTC plus offset,
// moving the date across midnight in Oracle's calendar: Julian before
// 1582-10-15, Gregorian from then on), the six-place fraction and the signed
// offset: "2015-01-01 04:00:00.000000+08:00". When byte 11 has its top bit set,
// bytes 11-12 are a time-zone region id whose rules we do not have: the UTC
// date and time are shown as they are, at "+00:00". A stored date that is no
// day of the calendar (February 30, 1582-10-10) gives a marker when the offset
// would move it.
void AppendTimestampTzText(std::string& out, Bytes value, char decimalSeparator);

// INTERVAL YEAR TO MONTH (5 bytes): "+1-06", "-1-06", "-0-06"; "error" when
// years and months are non-zero with opposite signs.
void AppendYearToMonthText(std::string& out, Bytes value);

// INTERVAL DAY TO SECOND (11 bytes): "+3 04:05:06.500000"; the sign is that of
// the whole interval, so minus three days is "-3 00:00:00.000000".
void AppendDayToSecondText(std::string& out, Bytes value, char decimalSeparator);

// The fields of a sound stored value (one whose display text above carries
// no bad-value marker) of DATE (12), TIMESTAMP (180), WITH TIME ZONE (181,
// local time at the offset, moved across midnight as the text is) and WITH
// LOCAL TIME ZONE (231).
DateTime StoredDateTime(std::int32_t typeNo, Bytes value);
YearToMonth StoredYearToMonth(Bytes value);
DayToSecond StoredDayToSecond(Bytes value);

}  // namespace kestrel
