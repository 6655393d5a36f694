#include "dictionary/dictionary_records.h"

#include <limits>

#include "common/integer_text.h"

namespace kestrel {
namespace {

constexpr std::size_t kShortStringCharacters = 255;

template <typename Int>
Int TextToNumber(const std::string& text) {
  return ParseDecimal<Int>(text).value_or(kMissingNumber);
}

// Reads the values of one decoded row by position; a position the row does
// not have reads as "<NULL>".
class RowValues {
 public:
  explicit RowValues(const DecodedRow& row) : row_(row) {}

  const std::string& text(std::size_t k) const { return k < row_.size() ? row_[k] : null_; }
  std::int32_t number(std::size_t k) const { return TextToInt(text(k)); }
  // At most 255 characters, never splitting a UTF-8 sequence.
  std::string shortString(std::size_t k) const {
    const std::string& value = text(k);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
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
  const DecodedRow& row_;
  const std::string null_ = kNullText;
};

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

Trdsyscolumns BuiltInColumn(std::int32_t colNo, const char* name, std::int32_t segColNo,
                            std::int32_t segColLength, std::int32_t typeNo, std::int32_t length,
                            std::int32_t nullFlag, std::int32_t charsetId, std::int32_t charsetForm,
                            std::int32_t spare3) {
  Trdsyscolumns c;
  c.objNo = kObjCol;
  c.colNo = colNo;
  c.intColNo = colNo;
  c.name = name;
  c.segColNo = segColNo;
  c.segColLength = segColLength;
  c.typeNo = typeNo;
  c.length = length;
  c.nullFlag = nullFlag;
  c.charsetId = charsetId;
  c.charsetForm = charsetForm;
  c.spare3 = spare3;
  return c;
}

}  // namespace

std::int32_t TextToInt(const std::string& text) { return TextToNumber<std::int32_t>(text); }
std::int64_t TextToInt64(const std::string& text) { return TextToNumber<std::int64_t>(text); }

bool IsDictionaryObject(const Dictionary& dictionary, std::int32_t objNo) {
  switch (objNo) {
    case kObjTab:
    case kObjTs:
    case kObjFile:
    case kObjObj:
    case kObjInd:
    case kObjCol:
    case kObjUser:
      return true;
    default:
      return dictionary.propsObject != 0 && objNo == dictionary.propsObject;
  }
}

void StoreDictionaryRow(Dictionary& d, std::int32_t objNo, const DecodedRow& values) {
  const RowValues v(values);
  switch (objNo) {
    case kObjCol:
      d.sysColumns.push_back(ColumnFromRow(v));
      break;
    case kObjTab:
      d.sysTables.push_back({v.number(0), v.number(1), v.number(3), v.number(4), v.number(6),
                             v.number(29), v.number(2), v.number(5)});
      break;
    case kObjObj:
      d.sysObjects.push_back(
          {v.number(0), v.number(1), v.number(2), v.shortString(3), v.number(6), v.number(13),
           v.text(5) == kNullText ? std::string() : v.shortString(5)});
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
  if (d.propsObject != 0 && objNo == d.propsObject) {
    d.sysProps.push_back({v.trimmed(0), v.trimmed(1)});
  }
}

const std::vector<Trdsyscolumns>& BuiltInColDollarColumns() {
  // COL$ as stored: the LONG column DEFAULT$ last (position 24), SPARE6 at 14.
  static const std::vector<Trdsyscolumns> columns = {
      BuiltInColumn(1, "OBJ#", 1, 22, 2, 22, 1, 0, 0, 0),
      BuiltInColumn(2, "COL#", 2, 22, 2, 22, 1, 0, 0, 0),
      BuiltInColumn(3, "SEGCOL#", 3, 22, 2, 22, 1, 0, 0, 0),
      BuiltInColumn(4, "SEGCOLLENGTH", 4, 22, 2, 22, 1, 0, 0, 0),
      BuiltInColumn(5, "OFFSET", 5, 22, 2, 22, 1, 0, 0, 0),
      BuiltInColumn(6, "NAME", 6, 30, 1, 30, 1, 852, 1, 30),
      BuiltInColumn(7, "TYPE#", 7, 22, 2, 22, 1, 0, 0, 0),
      BuiltInColumn(8, "LENGTH", 8, 22, 2, 22, 1, 0, 0, 0),
      BuiltInColumn(9, "FIXEDSTORAGE", 9, 22, 2, 22, 1, 0, 0, 0),
      BuiltInColumn(10, "PRECISION#", 10, 22, 2, 22, 0, 0, 0, 0),
      BuiltInColumn(11, "SCALE", 11, 22, 2, 22, 0, 0, 0, 0),
      BuiltInColumn(12, "NULL$", 12, 22, 2, 22, 1, 0, 0, 0),
      BuiltInColumn(13, "DEFLENGTH", 13, 22, 2, 22, 0, 0, 0, 0),
      BuiltInColumn(14, "DEFAULT$", 24, 0, 8, 0, 0, 852, 1, 0),
      BuiltInColumn(15, "INTCOL#", 15, 22, 2, 22, 1, 0, 0, 0),
      BuiltInColumn(16, "PROPERTY", 16, 22, 2, 22, 1, 0, 0, 0),
      BuiltInColumn(17, "CHARSETID", 17, 22, 2, 22, 0, 0, 0, 0),
      BuiltInColumn(18, "CHARSETFORM", 18, 22, 2, 22, 0, 0, 0, 0),
      BuiltInColumn(19, "SPARE1", 19, 22, 2, 22, 0, 0, 0, 0),
      BuiltInColumn(20, "SPARE2", 20, 22, 2, 22, 0, 0, 0, 0),
      BuiltInColumn(21, "SPARE3", 21, 22, 2, 22, 0, 0, 0, 0),
      BuiltInColumn(22, "SPARE4", 22, 1000, 1, 1000, 0, 852, 1, 1000),
      BuiltInColumn(23, "SPARE5", 23, 1000, 1, 1000, 0, 852, 1, 1000),
      BuiltInColumn(24, "SPARE6", 14, 7, 12, 7, 0, 0, 0, 0),
  };
  return columns;
}

void SortColumnsBySegcol(std::vector<Trdsyscolumns>& columns) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    std::size_t smallest = i;
    for (std::size_t j = i + 1; j < columns.size(); ++j) {
      if (columns[j].segColNo < columns[smallest].segColNo) smallest = j;
    }
    if (smallest != i) std::swap(columns[i], columns[smallest]);
  }
}

std::vector<Trdsyscolumns> LoadColumnDefinitions(const Dictionary& dictionary, std::int32_t objNo) {
  if (objNo == kObjCol) {
    std::vector<Trdsyscolumns> columns = BuiltInColDollarColumns();
    if (dictionary.textCharsetId != 0) {
      for (Trdsyscolumns& column : columns) {
        if (column.charsetForm == 1) column.charsetId = dictionary.textCharsetId;
      }
    }
    return columns;
  }
  std::vector<Trdsyscolumns> columns;
  for (const Trdsyscolumns& column : dictionary.sysColumns) {
    if (column.objNo == objNo) columns.push_back(column);
  }
  SortColumnsBySegcol(columns);
  return columns;
}

}  // namespace kestrel
