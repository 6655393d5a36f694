// ODBC parameter binding shared by the session's single execute and its
// batches: the precision and scale a decimal text binds with, and the
// column-wise parameter arrays that send many rows of a batch in one execute.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "db/database_session.h"

namespace kestrel {

// Texts longer than this are bound as long text: Oracle's VARCHAR2 ends at
// 4000 bytes, and drivers take the long type for anything beyond.
inline constexpr std::size_t kLongTextBytes = 4000;
// Bytes longer than this are bound as long binary data: Oracle's RAW ends at
// 2000 bytes. The server stores either in its binary type (bytea, BLOB).
inline constexpr std::size_t kLongBinaryBytes = 2000;
inline SQLSMALLINT BinarySqlType(std::size_t bytes) {
  return bytes > kLongBinaryBytes ? SQL_LONGVARBINARY : SQL_VARBINARY;
}

// Precision (significant places from the first to the last digit the value
// spans, at least 1) and scale (places after the point) of a decimal text
// such as "-12.5", "0.0001" or "6.66E42".
struct DecimalShape {
  SQLULEN precision = 1;
  SQLSMALLINT scale = 0;
};
DecimalShape ShapeOfDecimal(std::string_view text);

// One "?" marker's array: `rows` elements of `elementBytes` each in `buffer`,
// with one length-or-NULL indicator per element, and the C and SQL types,
// column size and decimal digits SQLBindParameter takes.
struct OdbcParameterArray {
  SQLSMALLINT cType = SQL_C_CHAR;
  SQLSMALLINT sqlType = SQL_VARCHAR;
  SQLULEN columnSize = 1;
  SQLSMALLINT decimalDigits = 0;
  SQLLEN elementBytes = 1;
  std::vector<char> buffer;
  std::vector<SQLLEN> indicators;
};

// Fills one array per marker with rows[first], rows[first + 1], … and gives
// how many rows it took (at least one while rows remain, at most maxRows).
// valueColumn[m] is the index in each row of marker m's value, or -1 for a
// marker that binds NULL. A marker binds all its rows with one type, so the
// rows taken stop before a row whose value is of another kind than the ones
// before it (text, double, exact decimal, bytes; whole integers go in as
// decimals beside decimals), and before the arrays would pass maxBytes.
// Values are bound as the single execute binds them: texts and bytes with
// their byte length, decimals as text typed NUMERIC with the largest
// precision and scale of the array.
std::size_t FillOdbcParameterArrays(const std::vector<std::vector<DbValue>>& rows,
                                    std::size_t first, std::size_t maxRows, std::size_t maxBytes,
                                    const std::vector<int>& valueColumn,
                                    std::vector<OdbcParameterArray>* arrays);

}  // namespace kestrel
