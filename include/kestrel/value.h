// One column value of a row read from a datafile, knowing what it is: NULL,
// an exact number, text, bytes, a date or timestamp, an interval, a binary
// float, a LOB, or stored bytes that do not decode (with the reason). Nothing
// here is display text: the faces make text (see kestrel/value_text.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestrel {

enum class ValueKind : std::uint8_t {
  kNull,
  kNumber,       // NUMBER, FLOAT: every stored base-100 digit
  kText,         // VARCHAR2, CHAR, NVARCHAR2, NCHAR, LONG: UTF-8
  kBytes,        // RAW, LONG RAW
  kDateTime,     // DATE, TIMESTAMP, TIMESTAMP WITH (LOCAL) TIME ZONE
  kYearToMonth,  // INTERVAL YEAR TO MONTH
  kDayToSecond,  // INTERVAL DAY TO SECOND
  kBinaryFloat,  // BINARY_FLOAT
  kBinaryDouble,  // BINARY_DOUBLE
  kLob,          // CLOB, NCLOB (text), BLOB (bytes)
  kUndecodable,  // stored bytes that are no value of their type: reason() says why
  kUnsupported,  // a type whose values are not decoded: oracleType() says which
  // A value the row holds but that could not be read: the piece of the row
  // that holds it (or the rest of it) cannot be reached. reason() says where
  // the row broke and why. Never shown or written as NULL or as a shorter value.
  kLost,
};

// An exact decimal number as NUMBER stores it: 0.d1d2...dn x 10^exponent.
class Number {
 public:
  // The stored bytes of a NUMBER whose digits are all valid (a Value of kind
  // kNumber guarantees it).
  explicit Number(std::span<const std::uint8_t> stored);

  bool negative() const { return negative_; }
  bool isZero() const { return digits_.empty(); }
  // The decimal digits without leading or trailing zeros ("" for zero) and
  // the exponent: value = 0.<digits> x 10^exponent().
  const std::string& digits() const { return digits_; }
  int exponent() const { return exponent_; }
  bool isInteger() const;
  // The value when it is an integer that fits; false otherwise.
  bool toInt64(std::int64_t& out) const;
  // The nearest double (digits beyond 17 are lost here, nowhere else).
  double toDouble() const;
  // Every digit, with '.' as separator: plain for 10^-4 <= |value| < 10^38
  // ("-12.5", "987654321098765432"), scientific outside ("1E-5", "1E125").
  std::string text(char decimalSeparator = '.') const;

 private:
  bool negative_ = false;
  std::string digits_;
  int exponent_ = 0;
};

// A date or a point in time. Years are Oracle's: there is no year 0, and
// 1 BC is -1.
struct DateTime {
  enum class Zone : std::uint8_t {
    kNone,    // DATE, TIMESTAMP: no zone stored
    kOffset,  // WITH TIME ZONE and an offset: the fields are local time at the offset
    kRegion,  // WITH TIME ZONE and a region id: the fields are UTC (the region's
              // rules are in a file the datafiles do not hold)
    kLocal,   // WITH LOCAL TIME ZONE: stored in the database's time zone
  };
  std::int64_t year = 1;
  int month = 1, day = 1, hour = 0, minute = 0, second = 0;
  std::uint32_t nanosecond = 0;
  bool hasFraction = false;  // a TIMESTAMP stored with its fraction of a second
  Zone zone = Zone::kNone;
  int offsetMinutes = 0;  // kOffset
  int regionId = 0;       // kRegion: the 15 bits after the flag bit, as stored
};

struct YearToMonth {
  std::int64_t years = 0;
  int months = 0;  // same sign as years when both are non-zero in a sound value
};

// The sign applies to the whole interval; every field is non-negative.
struct DayToSecond {
  bool negative = false;
  std::int64_t days = 0;
  int hours = 0, minutes = 0, seconds = 0;
  std::uint32_t nanoseconds = 0;
};

enum class LobState : std::uint8_t {
  kWhole,     // every byte of the data: in the row, or read from the LOB segment
  kOutOfRow,  // the data lives in the LOB segment and was not read
  kCut,       // read from the LOB segment up to a chunk that could not be read
};

class Value {
 public:
  Value() = default;  // NULL

  ValueKind kind() const { return kind_; }
  bool isNull() const { return kind_ == ValueKind::kNull; }
  // Oracle's TYPE# of the column the value was read from (0 for NULL).
  std::int32_t oracleType() const { return type_; }

  // kNumber.
  Number number() const { return Number(bytesOf(data_)); }
  // kText and text LOBs: UTF-8. kUndecodable: the reason.
  std::string_view text() const { return data_; }
  // kBytes and BLOBs: the bytes. kUndecodable: the bytes as stored.
  std::span<const std::uint8_t> bytes() const {
    return bytesOf(kind_ == ValueKind::kUndecodable ? stored_ : data_);
  }
  // The value's bytes as the block stores them (text before its character
  // set was converted, a NUMBER's base-100 form, a LOB's locator).
  std::span<const std::uint8_t> storedBytes() const {
    return bytesOf(storedDiffers_ ? stored_ : data_);
  }
  // kDateTime.
  DateTime dateTime() const;
  // kYearToMonth, kDayToSecond.
  YearToMonth yearToMonth() const;
  DayToSecond dayToSecond() const;
  // kBinaryFloat, kBinaryDouble (NaN and the infinities kept).
  double binaryNumber() const;
  // kLob.
  LobState lobState() const { return lobState_; }
  bool lobIsText() const { return lobText_; }
  // kUndecodable: what is wrong ("DATE needs 7 bytes, got 3"). kLost: where
  // the row broke and why.
  std::string_view reason() const { return data_; }

  // For the row reader, which fills values in place so a reused row costs no
  // allocation once its strings have grown.
  void setNull();
  // Kinds whose bytes are the stored form (number, dates, intervals, binary
  // floats in big-endian order, RAW): data is those bytes.
  void setStored(ValueKind kind, std::int32_t type, std::span<const std::uint8_t> stored);
  // Text decoded into text(); stored is what the block held.
  std::string& startText(std::int32_t type);
  void finishText(std::span<const std::uint8_t> stored);
  std::string& startLob(std::int32_t type, LobState state, bool isText);
  void setUndecodable(std::int32_t type, std::string_view reason,
                      std::span<const std::uint8_t> stored);
  void setUnsupported(std::int32_t type);
  void setLost(std::int32_t type, std::string_view reason);

  friend bool operator==(const Value& a, const Value& b) {
    return a.kind_ == b.kind_ && a.type_ == b.type_ && a.data_ == b.data_ &&
           a.lobState_ == b.lobState_ && a.lobText_ == b.lobText_;
  }

 private:
  static std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
  }
  void begin(ValueKind kind, std::int32_t type);

  ValueKind kind_ = ValueKind::kNull;
  LobState lobState_ = LobState::kWhole;
  bool lobText_ = false;
  bool storedDiffers_ = false;
  std::int32_t type_ = 0;
  std::string data_;
  std::string stored_;
};

}  // namespace kestrel
