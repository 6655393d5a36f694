// Oracle's codes for column types (COL$ TYPE#), named once for every layer
// that decodes, guesses, describes or writes a column's values.
#pragma once

#include <cstdint>

namespace kestrel::oracle_type {

inline constexpr std::int32_t kVarchar2 = 1;  // also NVARCHAR2 (charset form 2)
inline constexpr std::int32_t kNumber = 2;
inline constexpr std::int32_t kLong = 8;
inline constexpr std::int32_t kVarchar = 9;
inline constexpr std::int32_t kDate = 12;
inline constexpr std::int32_t kRaw = 23;
inline constexpr std::int32_t kLongRaw = 24;
inline constexpr std::int32_t kRowid = 69;
inline constexpr std::int32_t kChar = 96;  // also NCHAR
inline constexpr std::int32_t kBinaryFloat = 100;
inline constexpr std::int32_t kBinaryDouble = 101;
inline constexpr std::int32_t kClob = 112;  // also NCLOB
inline constexpr std::int32_t kBlob = 113;
inline constexpr std::int32_t kBfile = 114;
inline constexpr std::int32_t kCfile = 115;
inline constexpr std::int32_t kTime = 178;
inline constexpr std::int32_t kTimeTz = 179;
inline constexpr std::int32_t kTimestamp = 180;
inline constexpr std::int32_t kTimestampTz = 181;
inline constexpr std::int32_t kIntervalYearToMonth = 182;
inline constexpr std::int32_t kIntervalDayToSecond = 183;
inline constexpr std::int32_t kUrowid = 208;
inline constexpr std::int32_t kTimestampLtz = 231;

}  // namespace kestrel::oracle_type
