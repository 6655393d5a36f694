// Value and Number: typed views of the stored bytes a value keeps.
#include <kestrel/value.h>

#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "rows/datetime_values.h"
#include "rows/number_text.h"

namespace kestrel {

namespace {

constexpr std::uint8_t kNegativeTerminator = 102;
constexpr int kNumberPlainExponent = 38;

}  // namespace

// Decodes the stored number into significant decimal digits and an exponent, so the value is
// 0.digits × 10^exponent. Example: bytes C2 02 0B are positive with exponent100 = 194 - 193 = 1,
// and their digit pairs are 1 and 10, so digits_ is "0110" and exponent_ is 4. The leading zero is
// stripped, giving exponent 3, and the trailing zero is stripped, giving digits "11". That is
// 0.11e3 = 110.
Number::Number(std::span<const std::uint8_t> stored) {
  if (stored.size() < 2) return;  // one byte is zero
  negative_ = stored[0] < 0x80;
  const int exponent100 = negative_ ? 62 - stored[0] : stored[0] - 193;
  std::size_t end = stored.size();
  // A negative number may end with this extra byte, which is no digit pair and is left out of the
  // digits.
  if (negative_ && stored[end - 1] == kNegativeTerminator) --end;
  digits_.reserve(2 * (end - 1));
  for (std::size_t k = 1; k < end; ++k) {
    // Negative digit pairs are stored as 101 minus the pair, positive ones as the pair plus 1.
    const int digit = negative_ ? 101 - stored[k] : stored[k] - 1;
    digits_ += static_cast<char>('0' + digit / 10);
    digits_ += static_cast<char>('0' + digit % 10);
  }
  exponent_ = 2 * exponent100 + 2;
  const std::size_t first = digits_.find_first_not_of('0');
  // All digits zero gives one canonical zero: no digits, not negative, exponent 0.
  if (first == std::string::npos) {
    digits_.clear();
    negative_ = false;
    exponent_ = 0;
    return;
  }
  exponent_ -= static_cast<int>(first);
  digits_ = digits_.substr(first, digits_.find_last_not_of('0') + 1 - first);
}

bool Number::isInteger() const {
  // A number is whole when no digit falls after the decimal point. Digits "11" with exponent 3
  // (110) qualify; with exponent 1 (1.1) they do not.
  return isZero() || static_cast<int>(digits_.size()) <= exponent_;
}

bool Number::toInt64(std::int64_t& out) const {
  if (!isInteger()) return false;
  if (isZero()) {
    out = 0;
    return true;
  }
  // More than 19 integer digits is beyond any int64, so this is refused before any digit is
  // summed.
  if (exponent_ > 19) return false;
  std::uint64_t magnitude = 0;
  // Positions past the stored digits are the trailing zeros that the constructor stripped.
  for (int k = 0; k < exponent_; ++k) {
    const std::uint64_t digit =
        k < static_cast<int>(digits_.size()) ? static_cast<std::uint64_t>(digits_[k] - '0') : 0;
    // The check comes before the multiply, so magnitude never wraps.
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  constexpr std::uint64_t kLargest = std::numeric_limits<std::int64_t>::max();
  if (negative_) {
    // A negative magnitude may be one larger than the int64 maximum, which is exactly the int64
    // minimum.
    if (magnitude > kLargest + 1) return false;
    out = magnitude == kLargest + 1 ? std::numeric_limits<std::int64_t>::min()
                                    : -static_cast<std::int64_t>(magnitude);
  } else {
    if (magnitude > kLargest) return false;
    out = static_cast<std::int64_t>(magnitude);
  }
  return true;
}

double Number::toDouble() const {
  if (isZero()) return 0.0;
  // Builds "0.DIGITSeEXP" (for example "-0.11e3") for from_chars; when it cannot parse the text,
  // value keeps its 0.
  std::string text = negative_ ? "-0." : "0.";
  text += digits_;
  text += 'e';
  text += std::to_string(exponent_);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::string Number::text(char decimalSeparator) const {
  std::string out;
  AppendDecimalDigitsText(out, negative_, digits_, exponent_, kNumberPlainExponent,
                          decimalSeparator);
  return out;
}

DateTime Value::dateTime() const { return StoredDateTime(type_, bytesOf(data_)); }
YearToMonth Value::yearToMonth() const { return StoredYearToMonth(bytesOf(data_)); }
DayToSecond Value::dayToSecond() const { return StoredDayToSecond(bytesOf(data_)); }

double Value::binaryNumber() const {
  // Big-endian IEEE bits with the sign bit set for positive numbers and all
  // bits inverted for negative ones, so the bytes sort like the numbers.
  const auto bytes = bytesOf(data_);
  std::uint64_t bits = 0;
  for (std::uint8_t b : bytes) bits = (bits << 8) | b;
  // Only a 4-byte value of the float kind is read as a float. Example: stored BF800000 has the top
  // bit set, and clearing it gives 3F800000, which is 1.0f.
  if (kind_ == ValueKind::kBinaryFloat && bytes.size() == 4) {
    auto word = static_cast<std::uint32_t>(bits);
    word = (word & 0x80000000u) ? (word & 0x7FFFFFFFu) : ~word;
    return static_cast<double>(std::bit_cast<float>(word));
  }
  // Any other length than 8 gives 0.0.
  if (bytes.size() != 8) return 0.0;
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  bits = (bits & kSign) ? (bits & ~kSign) : ~bits;
  return std::bit_cast<double>(bits);
}

// Resets the flags that every setter shares; data_ and stored_ are left for the caller. stored_ is
// not cleared, and storedDiffers_ false marks it as not in use.
void Value::begin(ValueKind kind, std::int32_t type) {
  kind_ = kind;
  type_ = type;
  storedDiffers_ = false;
  lobState_ = LobState::kWhole;
  lobText_ = false;
}

void Value::setNull() {
  begin(ValueKind::kNull, 0);
  data_.clear();
}

void Value::setStored(ValueKind kind, std::int32_t type, std::span<const std::uint8_t> stored) {
  begin(kind, type);
  data_.assign(reinterpret_cast<const char*>(stored.data()), stored.size());
}

std::string& Value::startText(std::int32_t type) {
  begin(ValueKind::kText, type);
  data_.clear();
  return data_;
}

// Called after the caller has filled the string returned by startText; stored_ is kept only when
// the converted text differs from the stored bytes.
void Value::finishText(std::span<const std::uint8_t> stored) {
  // Most text converts to itself; only a text that changed keeps a copy of
  // its stored bytes.
  if (stored.size() == data_.size() &&
      (stored.empty() || std::memcmp(stored.data(), data_.data(), stored.size()) == 0)) {
    return;
  }
  stored_.assign(reinterpret_cast<const char*>(stored.data()), stored.size());
  storedDiffers_ = true;
}

std::string& Value::startLob(std::int32_t type, LobState state, bool isText) {
  begin(ValueKind::kLob, type);
  lobState_ = state;
  lobText_ = isText;
  data_.clear();
  return data_;
}

// The reason goes into data_ and the raw bytes into stored_, so both stay available.
void Value::setUndecodable(std::int32_t type, std::string_view reason,
                           std::span<const std::uint8_t> stored) {
  begin(ValueKind::kUndecodable, type);
  data_.assign(reason);
  stored_.assign(reinterpret_cast<const char*>(stored.data()), stored.size());
  storedDiffers_ = true;
}

void Value::setUnsupported(std::int32_t type) {
  begin(ValueKind::kUnsupported, type);
  data_.clear();
}

// Only the reason is kept; a lost value has no stored bytes.
void Value::setLost(std::int32_t type, std::string_view reason) {
  begin(ValueKind::kLost, type);
  data_.assign(reason);
}

}  // namespace kestrel
