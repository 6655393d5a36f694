// Guessing a column's type from its stored values alone, for data whose
// dictionary rows are lost: each non-null value is tested against the byte
// rules of each type a guess can give, and the type most values pass wins
// (docs/format/guessing.md).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "datafile/byte_order.h"
#include "datafile/byte_reader.h"
#include "dictionary/oracle_types.h"

namespace kestrel {

// How text bytes are judged: as UTF-8 (AL32UTF8), as a single-byte set, or as
// big-endian UTF-16 (AL16UTF16, the national character set of NVARCHAR2).
enum class TextKind { kUtf8, kSingleByte, kUtf16 };

// Each is true when value is a clean stored value of that type.
bool IsCleanNumber(Bytes value);
bool IsCleanDate(Bytes value);
bool IsCleanTimestamp(Bytes value);    // 11 bytes, or 7 when the fraction is 0
bool IsCleanTimestampTz(Bytes value);  // 13 bytes: UTC, fraction, offset or region
bool IsCleanYearToMonth(Bytes value);  // 5 bytes
bool IsCleanDayToSecond(Bytes value);  // 11 bytes
// 4 and 8 bytes in Oracle's sortable form, reversed in a big-endian set:
// zero, an infinity, the quiet NaN, or a normal number of a usual magnitude.
bool IsCleanBinaryFloat(Bytes value, ByteOrder order);
bool IsCleanBinaryDouble(Bytes value, ByteOrder order);
// kUtf16: even length, every unit a printable character of the common
// scripts (surrogates only in pairs), never a control or private-use code.
bool IsCleanText(Bytes value, TextKind kind);
// True when value is well-formed UTF-8 with at least one multi-byte sequence.
bool HasUtf8Sequences(Bytes value);
// The LOB type a clean LOB locator names (CLOB or BLOB, TYPE# 112 or 113);
// nullopt when value is no locator a LOB column could hold.
std::optional<std::int32_t> CleanLobLocatorType(Bytes value);

// Counts over one column's values; fed value by value, then decided.
class ColumnTally {
 public:
  // order: the datafiles' byte order, which binary floats are stored in.
  explicit ColumnTally(ByteOrder order = ByteOrder::kLittle) : order_(order) {}

  void addNull() { ++nulls_; }
  void add(Bytes value);

  std::int64_t values() const { return values_; }
  std::int64_t nulls() const { return nulls_; }

  struct Guess {
    std::int32_t typeNo = oracle_type::kRaw;
    // VARCHAR2 only; kUtf16 makes it an NVARCHAR2.
    TextKind text = TextKind::kSingleByte;
    double confidence = 0;   // share of non-null values that decode cleanly, 0..1
    std::int32_t length = 0;  // longest value in bytes (at least 1)
    // TIMESTAMP, WITH TIME ZONE, INTERVAL DAY TO SECOND: fractional-second
    // digits, 6 or 9.
    std::int32_t scale = 0;
    // Intervals: leading digits of the years or days, 2..9.
    std::int32_t precision = 0;
  };
  // The type with the largest share of clean values when more than half the
  // values pass it; ties go to the more particular type, in the order
  // TIMESTAMP WITH TIME ZONE, INTERVAL DAY TO SECOND, TIMESTAMP, INTERVAL
  // YEAR TO MONTH, DATE, CLOB/BLOB, NUMBER, VARCHAR2, NVARCHAR2,
  // BINARY_DOUBLE, BINARY_FLOAT. The fixed-size types (WITH TIME ZONE,
  // intervals, binary floats) are only candidates when every value has their
  // size. Else RAW, which every value passes.
  Guess decide() const;

 private:
  ByteOrder order_;
  std::int64_t values_ = 0;
  std::int64_t nulls_ = 0;
  std::int64_t numbers_ = 0;
  std::int64_t dates_ = 0;       // 7 bytes, clean
  std::int64_t timestamps_ = 0;  // 7 or 11 bytes, clean
  std::int64_t elevenBytes_ = 0; // clean timestamps with a fraction
  std::int64_t utf8Text_ = 0;
  std::int64_t singleByteText_ = 0;
  std::int64_t utf8Sequences_ = 0;
  std::int64_t utf16Text_ = 0;
  std::int64_t timestampTzs_ = 0;
  std::int64_t yearToMonths_ = 0;
  std::int64_t dayToSeconds_ = 0;
  std::int64_t floats_ = 0;
  std::int64_t doubles_ = 0;
  std::int64_t clobs_ = 0;
  std::int64_t blobs_ = 0;
  // Values of each fixed size: 4, 5, 8, 11 and 13 bytes.
  std::int64_t sized4_ = 0;
  std::int64_t sized5_ = 0;
  std::int64_t sized8_ = 0;
  std::int64_t sized11_ = 0;
  std::int64_t sized13_ = 0;
  bool finerTimestamp_ = false;  // a clean TIMESTAMP fraction finer than microseconds
  bool finerTimestampTz_ = false;
  bool finerDayToSecond_ = false;
  std::int64_t mostYears_ = 0;  // largest |years| of a clean YEAR TO MONTH
  std::int64_t mostDays_ = 0;   // largest |days| of a clean DAY TO SECOND
  std::int32_t longest_ = 0;
};

// The type's name as people read it: "NUMBER", "VARCHAR2", "NVARCHAR2"
// (VARCHAR2 with charsetForm 2), "TIMESTAMP WITH TIME ZONE", "CLOB", … (else
// "TYPE#n").
std::string GuessedTypeName(std::int32_t typeNo, std::int32_t charsetForm = 1);

}  // namespace kestrel
