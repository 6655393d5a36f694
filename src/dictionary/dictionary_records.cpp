/*
 * Turns dictionary text into numbers, decides which object numbers feed the dictionary store, and
 * supplies the column definitions that row decoding works from. COL$ is always described by a
 * fixed built-in list rather than by loaded rows. Every other object's definitions are filtered
 * from the loaded sysColumns and put into stored-row order by segColNo.
 */
#include "dictionary/dictionary_records.h"

#include <limits>

#include "common/integer_text.h"

namespace kestrel {
namespace {

template <typename Int>
Int TextToNumber(const std::string& text) {
  // An empty ParseDecimal result becomes kMissingNumber (-10), so a stored value of -10 and a
  // missing one look the same to callers.
  return ParseDecimal<Int>(text).value_or(kMissingNumber);
}

// Builds one built-in COL$ entry with intColNo equal to colNo; fields not passed (offset,
// precision, scale, defaults, the other spares) keep their zero or empty defaults.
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
      // Any other number counts only once PROPS$ has been found; while propsObject is still 0,
      // object 0 is not taken for PROPS$.
      return dictionary.propsObject != 0 && objNo == dictionary.propsObject;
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
  // Built once, on the first call, and returned by reference; LoadColumnDefinitions copies it
  // before changing character sets, so the shared list never changes.
  return columns;
}

// Each pass finds the first entry with the smallest segColNo among i..end and swaps it into i.
// Example: segColNo 3,1,2; pass 0 swaps 3 and 1 (1,3,2), pass 1 swaps 3 and 2 (1,2,3). Quadratic
// in the number of columns.
void SortColumnsBySegcol(std::vector<Trdsyscolumns>& columns) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    std::size_t smallest = i;
    for (std::size_t j = i + 1; j < columns.size(); ++j) {
      // Strict less-than keeps the earliest of equal keys as the one moved forward.
      if (columns[j].segColNo < columns[smallest].segColNo) smallest = j;
    }
    if (smallest != i) std::swap(columns[i], columns[smallest]);
  }
}

std::vector<Trdsyscolumns> LoadColumnDefinitions(const Dictionary& dictionary, std::int32_t objNo) {
  if (objNo == kObjCol) {
    std::vector<Trdsyscolumns> columns = BuiltInColDollarColumns();
    // While textCharsetId is 0 the built-in ids stay; once known, every entry with charsetForm 1
    // (NAME, DEFAULT$, SPARE4, SPARE5) takes it.
    if (dictionary.textCharsetId != 0) {
      for (Trdsyscolumns& column : columns) {
        if (column.charsetForm == 1) column.charsetId = dictionary.textCharsetId;
      }
    }
    // The built-in list is returned unsorted, in creation order, so DEFAULT$ (segColNo 24) stays
    // at index 13.
    return columns;
  }
  std::vector<Trdsyscolumns> columns;
  // Linear scan of all loaded COL$ rows; the result is empty when objNo has none.
  for (const Trdsyscolumns& column : dictionary.sysColumns) {
    if (column.objNo == objNo) columns.push_back(column);
  }
  SortColumnsBySegcol(columns);
  return columns;
}

}  // namespace kestrel
