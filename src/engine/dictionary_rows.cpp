/*
 * Turns the rows decoded from the dictionary tables into dictionary records. StoreDictionaryRow
 * wraps each row in RowValues, which reads values by position, then appends one record to the
 * array chosen by objNo. PROPS$ has no fixed object number: it is matched through d.propsObject.
 * DictionaryNumber applies the same number rule to a single position.
 */
#include "engine/dictionary_rows.h"

#include <limits>
#include <string>

#include <kestrel/value_text.h>

namespace kestrel {
namespace {

// The limit counts characters, meaning UTF-8 sequence starts, not bytes.
constexpr std::size_t kShortStringCharacters = 255;

// Reads the values of one decoded row by position; a position the row does
// not have reads as NULL. Dictionary text is kept as the grid would show it,
// so a NULL reads as "<NULL>".
class RowValues {
 public:
  explicit RowValues(const DecodedRow& row) : row_(row) {}

  bool isNull(std::size_t k) const { return k >= row_.size() || row_[k].isNull(); }
  std::string text(std::size_t k) const {
    if (isNull(k)) return kNullText;
    const Value& value = row_[k];
    // Text values come back as their stored bytes unchanged; any other kind is formatted by
    // ValueText.
    if (value.kind() == ValueKind::kText) return std::string(value.text());
    return ValueText(value);
  }
  // kMissingNumber for NULL or anything but an integer that fits.
  std::int32_t number(std::size_t k) const {
    if (isNull(k)) return kMissingNumber;
    const Value& value = row_[k];
    // A value that is not a number is read through its text form.
    if (value.kind() != ValueKind::kNumber) return TextToInt(text(k));
    std::int64_t n = 0;
    // The range check keeps the cast below from truncating: 3000000000 gives kMissingNumber, not a
    // wrapped negative.
    if (!value.number().toInt64(n) || n < std::numeric_limits<std::int32_t>::min() ||
        n > std::numeric_limits<std::int32_t>::max()) {
      return kMissingNumber;
    }
    return static_cast<std::int32_t>(n);
  }
  // At most 255 characters, never splitting a UTF-8 sequence.
  std::string shortString(std::size_t k) const {
    std::string value = text(k);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
      // Bytes of the form 10xxxxxx continue a sequence, and every other byte starts a character.
      // The cut falls at the byte where character 256 begins, so a two-byte character that is the
      // 255th is kept whole.
      const bool startsCharacter = (static_cast<unsigned char>(value[i]) & 0xC0) != 0x80;
      if (startsCharacter && ++characters > kShortStringCharacters) return value.substr(0, i);
    }
    return value;
  }
  // A short string without leading and trailing blanks and control characters.
  std::string trimmed(std::size_t k) const {
    const std::string value = shortString(k);
    std::size_t first = 0, last = value.size();
    while (first < last && static_cast<unsigned char>(value[first]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(value[last - 1]) <= ' ') --last;
    return value.substr(first, last - first);
  }

 private:
  // Only a reference is held, so a RowValues must not outlive the row it reads.
  const DecodedRow& row_;
};

// COL$ positions 0 to 23 go to the fields in row order. SPARE4 and SPARE5 keep their full text;
// the other texts are capped at 255 characters.
Trdsyscolumns ColumnFromRow(const RowValues& v) {
  Trdsyscolumns c;
  c.objNo = v.number(0);
  c.colNo = v.number(1);
  c.segColNo = v.number(2);
  c.segColLength = v.number(3);
  c.offset = v.number(4);
  c.name = v.shortString(5);
  c.typeNo = v.number(6);
  c.length = v.number(7);
  c.fixedStorage = v.number(8);
  c.precisionNo = v.number(9);
  c.scale = v.number(10);
  c.nullFlag = v.number(11);
  c.defLength = v.number(12);
  c.defaultText = v.shortString(13);
  c.intColNo = v.number(14);
  c.property = v.number(15);
  c.charsetId = v.number(16);
  c.charsetForm = v.number(17);
  c.spare1 = v.number(18);
  c.spare2 = v.number(19);
  c.spare3 = v.number(20);
  c.spare4 = v.text(21);
  c.spare5 = v.text(22);
  c.spare6 = v.shortString(23);
  return c;
}

}  // namespace

void StoreDictionaryRow(Dictionary& d, std::int32_t objNo, const DecodedRow& values) {
  const RowValues v(values);
  switch (objNo) {
    case kObjCol:
      d.sysColumns.push_back(ColumnFromRow(v));
      break;
    case kObjTab:
      // Aggregate initialization fills TrdTAB in field order, so these positions follow the
      // record's order rather than the row's: position 29 comes sixth, and 2 and 5 come last.
      d.sysTables.push_back({v.number(0), v.number(1), v.number(3), v.number(4), v.number(6),
                             v.number(29), v.number(2), v.number(5)});
      break;
    case kObjObj:
      d.sysObjects.push_back(
          {v.number(0), v.number(1), v.number(2), v.shortString(3), v.number(6), v.number(13),
           v.isNull(5) ? std::string() : v.shortString(5)});
      break;
    case kObjUser:
      d.sysUsers.push_back({v.number(0), v.shortString(1)});
      break;
    case kObjInd:
      // Value 0, the indexed table, goes to the third field.
      d.sysIndexes.push_back({v.number(1), v.number(2), v.number(0), v.number(4), v.number(5),
                              v.number(12), v.number(3)});
      break;
    case kObjFile:
      d.sysFiles.push_back({v.number(0), v.number(3), v.number(4), v.number(2)});
      break;
    case kObjTs:
      d.sysTablespaces.push_back({v.number(0), v.trimmed(1), v.number(22)});
      break;
    default:
      break;
  }
  // A zero propsObject means the PROPS$ object is not known yet, so no row is stored as a
  // property.
  if (d.propsObject != 0 && objNo == d.propsObject) {
    d.sysProps.push_back({v.trimmed(0), v.trimmed(1)});
  }
}

std::int32_t DictionaryNumber(const DecodedRow& row, int position) {
  // A negative position reads as missing before the cast to size_t is made.
  if (position < 0) return kMissingNumber;
  return RowValues(row).number(static_cast<std::size_t>(position));
}

}  // namespace kestrel
