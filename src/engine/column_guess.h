// Guessing a column's type from its stored values alone, for data whose
// dictionary rows are lost: each non-null value is tested against the byte
// rules of NUMBER, DATE, TIMESTAMP and character text, and the type most
// values pass wins (docs/format/guessing.md).
#pragma once

#include <cstdint>
#include <string>

#include "datafile/byte_reader.h"
#include "dictionary/oracle_types.h"

namespace kestrel {

// How text bytes are judged: as UTF-8 (AL32UTF8), or as a single-byte set.
enum class TextKind { kUtf8, kSingleByte };

// Each is true when value is a clean stored value of that type.
bool IsCleanNumber(Bytes value);
bool IsCleanDate(Bytes value);
bool IsCleanTimestamp(Bytes value);  // 11 bytes, or 7 when the fraction is 0
bool IsCleanText(Bytes value, TextKind kind);
// True when value is well-formed UTF-8 with at least one multi-byte sequence.
bool HasUtf8Sequences(Bytes value);

// Counts over one column's values; fed value by value, then decided.
class ColumnTally {
 public:
  void addNull() { ++nulls_; }
  void add(Bytes value);

  std::int64_t values() const { return values_; }
  std::int64_t nulls() const { return nulls_; }

  struct Guess {
    std::int32_t typeNo = oracle_type::kRaw;  // or VARCHAR2, NUMBER, DATE, TIMESTAMP
    TextKind text = TextKind::kSingleByte;  // VARCHAR2 only
    double confidence = 0;   // share of non-null values that decode cleanly, 0..1
    std::int32_t length = 0;  // longest value in bytes (at least 1)
    std::int32_t scale = 0;   // TIMESTAMP: fractional-second digits, 6 or 9
  };
  // The type with the largest share of clean values (ties go to the more
  // particular type: TIMESTAMP, DATE, NUMBER, VARCHAR2) when more than half
  // the values pass it; else RAW, which every value passes.
  Guess decide() const;

 private:
  std::int64_t values_ = 0;
  std::int64_t nulls_ = 0;
  std::int64_t numbers_ = 0;
  std::int64_t dates_ = 0;       // 7 bytes, clean
  std::int64_t timestamps_ = 0;  // 7 or 11 bytes, clean
  std::int64_t elevenBytes_ = 0; // clean timestamps with a fraction
  std::int64_t utf8Text_ = 0;
  std::int64_t singleByteText_ = 0;
  std::int64_t utf8Sequences_ = 0;
  bool finerThanMicroseconds_ = false;
  std::int32_t longest_ = 0;
};

// "NUMBER", "DATE", "TIMESTAMP", "VARCHAR2", "RAW" (else "TYPE#n").
std::string GuessedTypeName(std::int32_t typeNo);

}  // namespace kestrel
