// Statements, column descriptors and the LOB list of a dump file's table section.
#include "export/dump_table_section.h"

#include <algorithm>

#include "dictionary/oracle_types.h"
#include "export/oracle_identifier.h"
#include "export/table_script.h"

namespace kestrel {
namespace {

// CLOB and BLOB type numbers only: these get length 20 in their descriptor and an entry in the LOB
// list.
bool IsLob(const Trdsyscolumns& column) {
  return column.typeNo == oracle_type::kClob || column.typeNo == oracle_type::kBlob;
}

// Types whose descriptor carries two extra fields, the column's charset ID and form.
bool CarriesCharset(std::int32_t typeNo) {
  return typeNo == oracle_type::kVarchar2 || typeNo == oracle_type::kVarchar ||
         typeNo == oracle_type::kChar || typeNo == oracle_type::kClob;
}

// Writes only the low 16 bits, low byte first: 0x0102 gives 02 01; higher bits are dropped.
void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// The same 16 bits high byte first: 0x0102 gives 01 02.
void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

void PutText(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Without an encoder the text goes out as its UTF-8 bytes.
void PutText(std::vector<std::uint8_t>& out, std::string_view text, const DumpTextEncoder& encode) {
  if (!encode) return PutText(out, text);
  PutText(out, encode(text));
}

// The name with its quote-breaking bytes replaced, noted when any was.
std::string SafeName(std::string_view name, DumpSectionNotes* notes) {
  // Records the name as it was given, before replacement, so the caller can report which names
  // changed.
  bool replaced = false;
  std::string safe = SanitizeIdentifier(name, &replaced);
  if (replaced && notes) notes->replacedNames.emplace_back(name);
  return safe;
}

// Capped at 0xFFFF to fit the 16-bit count field; descriptors are still written for every column.
std::uint32_t ColumnCount(const std::vector<Trdsyscolumns>& columns) {
  // Oracle tables have at most 1000 columns; the count field has 16 bits.
  return static_cast<std::uint32_t>(std::min<std::size_t>(columns.size(), 0xFFFF));
}

}  // namespace

std::string DumpInsertStatement(std::string_view tableName,
                                const std::vector<Trdsyscolumns>& columns,
                                DumpSectionNotes* notes) {
  // Names and placeholders are built separately: table emp with columns a, b ends as INSERT INTO
  // "EMP" ("A", "B") VALUES (:1, :2).
  std::string statement = "insert into \"" + SafeName(tableName, notes) + "\" (\"";
  for (std::size_t k = 0; k < columns.size(); ++k) {
    if (k > 0) statement += "\", \"";
    statement += SafeName(columns[k].name, notes);
  }
  statement += "\") values (";
  for (std::size_t k = 0; k < columns.size(); ++k) {
    if (k > 0) statement += ", ";
    statement += ":" + std::to_string(k + 1);
  }
  statement += ")";
  // Upper-casing the whole statement at once covers the keywords and every quoted name.
  return UpperAscii(std::move(statement));
}

std::vector<std::uint8_t> DumpColumnDescriptors(const std::vector<Trdsyscolumns>& columns) {
  std::vector<std::uint8_t> out;
  out.reserve(columns.size() * 8);
  for (const Trdsyscolumns& column : columns) {
    PutLittleEndian(out, static_cast<std::uint32_t>(column.typeNo));
    // A LOB column's stored length is replaced by 20; others keep column.length.
    PutLittleEndian(out, IsLob(column) ? 20u : static_cast<std::uint32_t>(column.length));
    if (CarriesCharset(column.typeNo)) {
      PutLittleEndian(out, static_cast<std::uint32_t>(column.charsetId));
      PutLittleEndian(out, static_cast<std::uint32_t>(column.charsetForm));
    }
  }
  return out;
}

std::vector<std::uint8_t> DumpLobList(const std::vector<Trdsyscolumns>& columns,
                                      const DumpTextEncoder& encode) {
  std::vector<std::uint8_t> out;
  // With no LOB column the list is four zero bytes and nothing else.
  if (std::none_of(columns.begin(), columns.end(), IsLob)) {
    out.assign(4, 0x00);
    return out;
  }
  // The count written is every column, not just the LOB ones.
  PutLittleEndian(out, ColumnCount(columns));
  for (const Trdsyscolumns& column : columns) {
    if (!IsLob(column)) continue;
    // The name is encoded before its length is taken, so the length counts the bytes written, not
    // UTF-8 bytes.
    std::string name = UpperAscii(SanitizeIdentifier(column.name));
    if (encode) name = encode(name);
    // Cut to fit the 16-bit big-endian length field.
    if (name.size() > 0xFFFF) name.resize(0xFFFF);
    out.insert(out.end(), 4, 0x00);
    PutBigEndian(out, static_cast<std::uint32_t>(name.size()));
    PutText(out, name);
  }
  out.insert(out.end(), 2, 0x00);
  return out;
}

std::vector<std::uint8_t> DumpTableSection(std::string_view tableName, std::string_view createTable,
                                           const std::vector<Trdsyscolumns>& columns,
                                           DumpSectionNotes* notes, const DumpTextEncoder& encode) {
  std::vector<std::uint8_t> out;
  // Completes the header's last line, TABLE "...
  PutText(out, SafeName(tableName, nullptr), encode);
  // Null notes above keep the table name from being recorded twice, since DumpInsertStatement
  // records it as well.
  PutText(out, "\"\n");
  PutText(out, createTable, encode);
  PutText(out, "  \n");
  PutText(out, DumpInsertStatement(tableName, columns, notes), encode);
  out.push_back(0x0A);
  PutLittleEndian(out, ColumnCount(columns));
  const std::vector<std::uint8_t> descriptors = DumpColumnDescriptors(columns);
  out.insert(out.end(), descriptors.begin(), descriptors.end());
  const std::vector<std::uint8_t> lobs = DumpLobList(columns, encode);
  out.insert(out.end(), lobs.begin(), lobs.end());
  return out;
}

}  // namespace kestrel
