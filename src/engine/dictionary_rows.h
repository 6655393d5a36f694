// Filling the dictionary's records from the rows the row walker decoded from
// its tables (COL$, TAB$, OBJ$, USER$, IND$, FILE$, TS$, PROPS$): value k of a
// row goes to the record field of its position.
#pragma once

#include <cstdint>

#include "dictionary/dictionary_records.h"
#include "rows/decoded_row.h"

namespace kestrel {

// Appends a decoded row of dictionary object objNo to its array (and, when
// objNo is PROPS$, to sysProps). Values the row lacks read as NULL; a NULL
// text reads as "<NULL>", a NULL number as kMissingNumber.
void StoreDictionaryRow(Dictionary& dictionary, std::int32_t objNo, const DecodedRow& values);

// A dictionary number: kMissingNumber for NULL, a value outside the row,
// and anything but an integer that fits 32 bits.
std::int32_t DictionaryNumber(const DecodedRow& row, int position);

}  // namespace kestrel
