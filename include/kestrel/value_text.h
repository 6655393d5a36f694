// Text made from values, by the face that needs it.
//
// The display text is what the window's grid and `kestrel-cli rows` show:
// "<NULL>" for NULL, every NUMBER digit, dates as "2014-12-31 23:59:59",
// RAW and BLOB as upper-case hexadecimal, and markers for what is not a value
// ("<bad value: ...>", "<LOB out of row>", "type not support114"). A display
// text cannot tell a NULL from a stored text "<NULL>"; the data fields below
// can.
#pragma once

#include <string>
#include <string_view>

#include <kestrel/value.h>

namespace kestrel {

// Appends the display text of value; NUMBER, binary floats and fractions of
// a second use decimalSeparator.
void AppendValueText(std::string& out, const Value& value, char decimalSeparator = '.');
std::string ValueText(const Value& value, char decimalSeparator = '.');

// Whether a data field carries the value: false for NULL and for what is not
// a value (undecodable bytes, an unsupported type, a LOB whose data was not
// read), which a data file leaves empty like a NULL (the read's report
// counts them). A LOB cut at a chunk carries the part that was read.
bool HasDataText(const Value& value);

// The value as a data field: empty for what HasDataText refuses, else the
// display text without markers ('.' as decimal separator).
void AppendDataText(std::string& out, const Value& value);

// CSV (RFC 4180): a field is quoted when it holds a comma, a double quote,
// CR or LF, with each double quote doubled. A NULL is an empty, unquoted
// field; a text is always itself, and an empty text is "" (quoted), so
// nothing is ambiguous.
void AppendCsvText(std::string& out, std::string_view text);
void AppendCsvField(std::string& out, const Value& value);

// Tab-separated: tab, LF, CR and backslash written as \t \n \r \\. A NULL is
// an empty field, like an empty text.
void AppendTsvText(std::string& out, std::string_view text);
// True when text holds none of those four characters (it goes out as it is).
bool IsPlainTsvText(std::string_view text);
void AppendTsvField(std::string& out, const Value& value);

}  // namespace kestrel
