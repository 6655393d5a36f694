// The dump file's fixed bytes and table section as pure functions: the header
// template at every offset, the character-set ID places, the trailer, the
// INSERT statement, the column descriptors and the LOB list, and names that
// try to break out of their quotes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dump_reader.h"
#include "export/dump_header.h"
#include "export/dump_table_section.h"

namespace kestrel {
namespace {

// Gives the bytes of a string without any terminator, for the ASCII rows of the layout such as the
// version line and the session settings.
std::vector<std::uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }
std::vector<std::uint8_t> Repeat(std::uint8_t value, std::size_t n) { return std::vector<std::uint8_t>(n, value); }

// The same 55-byte block appears twice in the template, at 2053 and at 2155. Each copy follows a
// 64 and four zero bytes, and each ends exactly where the next pair of character-set IDs begins
// (2053 + 55 = 2108).
const std::vector<std::uint8_t> kNls = {
    0x60, 0x01, 0x24, 0x0F, 0x05, 0x0B, 0x0C, 0x03, 0x0C, 0x0C, 0x05, 0x04, 0x05, 0x0D,
    0x06, 0x09, 0x07, 0x08, 0x05, 0x05, 0x05, 0x05, 0x05, 0x0F, 0x05, 0x05, 0x05, 0x05,
    0x05, 0x0A, 0x05, 0x05, 0x05, 0x05, 0x05, 0x04, 0x05, 0x06, 0x07, 0x08, 0x08, 0x23,
    0x47, 0x23, 0x23, 0x08, 0x11, 0x23, 0x08, 0x11, 0x41, 0xB0, 0x23, 0x00, 0x83};

// One row of the layout: the bytes that must start at offset in the header.
struct Piece {
  std::size_t offset;
  std::vector<std::uint8_t> bytes;
};

// The template as its layout table lists it, row by row.
const std::vector<Piece> kTemplateTable = {
    {0, {0x03}},
    {1, {0x03, 0x54}},
    {3, Text("EXPORT:V10.02.01\n")},
    {20, Text("DEXPU\n")},
    {26, Text("RTABLES\n")},
    {34, Text("2048\n")},
    {39, Text("0\n")},
    {41, Text("20\n")},
    {44, Text("0\n")},
    {46, {0x03, 0x54}},
    {48, {0x03, 0x54}},
    {50, {0x07, 0xD0}},
    {52, {0x00, 0x01}},
    {54, Repeat(0, 9)},
    {63, {0x0E, 0x00}},
    {65, Repeat(0x20, 36)},
    {101, {0xD0, 0xC7, 0xC6, 0xDA, 0xCB, 0xC4, 0x20, 0x38, 0xD4, 0xC2, 0x20, 0x32, 0x38, 0x20,
           0x31, 0x30, 0x3A, 0x31, 0x38, 0x3A, 0x32, 0x37, 0x20, 0x32, 0x30, 0x31, 0x34}},
    {128, {0x63, 0x3A, 0x5C, 0x74, 0x65, 0x73, 0x74, 0x64, 0x6D, 0x70, 0x2E, 0x44, 0x4D, 0x50}},
    {142, Repeat(0, 1906)},
    {2048, {0x64}},
    {2049, Repeat(0, 4)},
    {2053, kNls},
    {2108, {0x03, 0x54}},
    {2110, {0x07, 0xD0}},
    {2112, {0x03}},
    {2113, Repeat(0, 37)},
    {2150, {0x64}},
    {2151, Repeat(0, 4)},
    {2155, kNls},
    {2210, {0x03, 0x54, 0x03, 0x54}},
    {2214, {0x03}},
    {2215, Repeat(0, 37)},
    {2252, {0x06, 0x00}},
    {2254, Text("+00:00")},
    {2260, {0x00, 0x00}},
    {2262, {0x04, 0x00}},
    {2264, Text("BYTE")},
    {2268, {0x06, 0x00}},
    {2270, Text("UNUSED")},
    {2276, {0x01, 0x00}},
    {2278, Text("2")},
    {2279, {0x0B, 0x00}},
    {2281, Text("INTERPRETED")},
    {2292, {0x0B, 0x00}},
    {2294, Text("DISABLE:ALL")},
    {2305, {0x00, 0x00}},
    {2307, {0x0A}},
    {2308, Text("METRICST")},
    {2316, {0x0A}},
    {2317, {0x54, 0x41, 0x42, 0x4C, 0x45, 0x20, 0x22}},
};

// Concatenates the rows in order. The check flags any gap or overlap between a row's stated offset
// and where the previous rows ended. The last row starts at 2317 and is 7 bytes long, so the image
// is 2324 bytes. It ends in TABLE and an opening quote, so the table name is written directly
// after the header.
std::vector<std::uint8_t> TableTemplate() {
  std::vector<std::uint8_t> image;
  for (const Piece& piece : kTemplateTable) {
    EXPECT_EQ(image.size(), piece.offset) << "the table's rows must be contiguous";
    image.insert(image.end(), piece.bytes.begin(), piece.bytes.end());
  }
  return image;
}

// ASSERT rather than EXPECT stops at the first differing offset, so a shifted row reports one
// offset instead of a cascade of mismatches.
TEST(DumpHeader, TemplateMatchesTheLayoutAtEveryOffset) {
  const std::vector<std::uint8_t> expected = TableTemplate();
  ASSERT_EQ(expected.size(), kDumpHeaderSize);
  const DumpHeaderBytes& actual = DumpHeaderTemplate();
  for (std::size_t i = 0; i < kDumpHeaderSize; ++i) {
    ASSERT_EQ(actual[i], expected[i]) << "offset " << i;
  }
}

TEST(DumpHeader, IdsGoOnlyToTheirSixPlaces) {
  // ZHS16GBK (852 = 03 54) and AL16UTF16 (2000 = 07 D0) give the template itself.
  EXPECT_EQ(DumpHeader(852, 2000), DumpHeaderTemplate());
  // Builds the expected header by patching only the six ID places in the layout. Each ID is
  // written big-endian, so 873 gives 03 69 and 0x1234 gives 12 34.
  std::vector<std::uint8_t> expected = TableTemplate();
  for (std::size_t at : {1, 46, 48, 2108}) expected[at] = 0x03, expected[at + 1] = 0x69;
  for (std::size_t at : {50, 2110}) expected[at] = 0x12, expected[at + 1] = 0x34;
  const DumpHeaderBytes header = DumpHeader(873, 0x1234);
  EXPECT_EQ(std::vector<std::uint8_t>(header.begin(), header.end()), expected);
  // The two IDs at 2210 are not replaced.
  EXPECT_EQ(DumpHeader(0, 0)[2210], 0x03);
  EXPECT_EQ(DumpHeader(0, 0)[2213], 0x54);
}

// The trailer is 92 bytes: the FF FF marker, the ten bytes of the two EXIT lines, then 80 zero
// bytes. The reader checks for this same shape.
TEST(DumpHeader, Trailer) {
  std::vector<std::uint8_t> expected = {0xFF, 0xFF};
  for (const char c : std::string("EXIT\nEXIT\n")) expected.push_back(static_cast<std::uint8_t>(c));
  // Pads with zero bytes up to the full 92.
  expected.resize(92, 0x00);
  const auto& trailer = DumpTrailer();
  EXPECT_EQ(std::vector<std::uint8_t>(trailer.begin(), trailer.end()), expected);
}

// Builds a dictionary column for the section builders. The character-set ID and form default to 0,
// as for types that carry neither.
Trdsyscolumns Column(const std::string& name, std::int32_t type, std::int32_t length,
                     std::int32_t charsetId = 0, std::int32_t form = 0) {
  Trdsyscolumns column;
  column.name = name;
  column.typeNo = type;
  column.length = length;
  column.charsetId = charsetId;
  column.charsetForm = form;
  return column;
}

// The table name is upper-cased, column names are trimmed of spaces and tabs, and the binds are
// numbered from :1 in column order.
TEST(DumpTableSection, InsertStatement) {
  const std::vector<Trdsyscolumns> emp = {Column("EMPNO", 2, 22), Column("ENAME", 1, 10, 873, 1)};
  EXPECT_EQ(DumpInsertStatement("EMP", emp), "INSERT INTO \"EMP\" (\"EMPNO\", \"ENAME\") VALUES (:1, :2)");
  // A lower-case name is upper case in the statement; column names are trimmed.
  const std::vector<Trdsyscolumns> lower = {Column(" id\t", 2, 22)};
  EXPECT_EQ(DumpInsertStatement("emp", lower), "INSERT INTO \"EMP\" (\"ID\") VALUES (:1)");
}

// Each descriptor is the type and then the length, as little-endian 16-bit values. Types 1, 112
// and 96 add the character-set ID and form, while 113 and 8 do not. NV's length of 40 becomes 28
// 00 and ID 2000 becomes D0 07. The CLOB's 4000 is written as 20 (0x14), and 113 also gets 20.
TEST(DumpTableSection, DescriptorsAndLobList) {
  const std::vector<Trdsyscolumns> columns = {
      Column("N", 2, 22),
      Column("NV", 1, 40, 2000, 2),       // NVARCHAR2(20)
      Column("c_lob", 112, 4000, 873, 1),  // CLOB: length 20
      Column("B", 113, 4000),
      Column("L", 8, 0),
      Column("NC", 96, 10, 2000, 2),
  };
  const std::vector<std::uint8_t> expected = {
      0x02, 0x00, 0x16, 0x00,                          //
      0x01, 0x00, 0x28, 0x00, 0xD0, 0x07, 0x02, 0x00,  //
      0x70, 0x00, 0x14, 0x00, 0x69, 0x03, 0x01, 0x00,  //
      0x71, 0x00, 0x14, 0x00,                          //
      0x08, 0x00, 0x00, 0x00,                          //
      0x60, 0x00, 0x0A, 0x00, 0xD0, 0x07, 0x02, 0x00};
  EXPECT_EQ(DumpColumnDescriptors(columns), expected);
  // The LOB list starts by repeating the column count (06 00). Each LOB column then gets four zero
  // bytes, a big-endian name length and the upper-cased name: "c_lob" gives 00 05 C_LOB and "B"
  // gives 00 01 B. The list ends in 00 00.
  const std::vector<std::uint8_t> lobs = {0x06, 0x00, 0, 0, 0, 0, 0x00, 0x05, 'C', '_', 'L', 'O', 'B',
                                          0,    0,    0, 0, 0x00, 0x01, 'B', 0x00, 0x00};
  EXPECT_EQ(DumpLobList(columns), lobs);
  // A table with no LOB column gets four zero bytes in place of the list.
  EXPECT_EQ(DumpLobList({Column("N", 2, 22)}), std::vector<std::uint8_t>(4, 0x00));
}

// Places the section between the header template and the trailer, as a dump file lays them out, so
// the reader sees a complete file holding no records.
TEST(DumpTableSection, WholeSectionParsesBack) {
  const std::vector<Trdsyscolumns> columns = {Column("EMPNO", 2, 22), Column("ENAME", 1, 10, 873, 1)};
  const std::string create = "CREATE TABLE \"EMP\" (\"EMPNO\" NUMBER, \"ENAME\" VARCHAR2(10) )";
  std::vector<std::uint8_t> file(DumpHeaderTemplate().begin(), DumpHeaderTemplate().end());
  // The spaces around " EMP " test that the name is trimmed in every place the section writes it.
  const auto section = DumpTableSection(" EMP ", create, columns);
  file.insert(file.end(), section.begin(), section.end());
  file.insert(file.end(), DumpTrailer().begin(), DumpTrailer().end());
  std::string error;
  const auto parsed = dump_test::ParseDump(file, error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->tableName, "EMP");  // trimmed on the TABLE line
  EXPECT_EQ(parsed->createTable, create);
  // The INSERT names the table as the TABLE line and CREATE TABLE do.
  EXPECT_EQ(parsed->insert, "INSERT INTO \"EMP\" (\"EMPNO\", \"ENAME\") VALUES (:1, :2)");
  EXPECT_EQ(parsed->columns.size(), 2u);
  EXPECT_TRUE(parsed->trailer);
  EXPECT_TRUE(parsed->rows.empty());
}

// Each case puts one hostile name among otherwise plain ones, so exactly one name is reported as
// replaced. With two columns the statement must hold 2 + 2 * 2 = 6 quotes.
TEST(DumpTableSection, NamesCannotBreakOutOfTheirQuotes) {
  struct Case {
    const char* name;
    std::string table;
    std::string column;
  };
  const Case cases[] = {
      {"quote in table", "EMP\" (X) --", "ID"},
      {"NUL in column", "EMP", std::string("I\0D", 3)},
      {"line end in column", "EMP", "ID\n\"X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Trdsyscolumns> columns = {Column(c.column, 2, 22), Column("N", 2, 22)};
    DumpSectionNotes notes;
    const std::string insert = DumpInsertStatement(c.table, columns, &notes);
    EXPECT_EQ(notes.replacedNames.size(), 1u);
    // Exactly the quotes the statement itself writes: two for the table, two
    // per column, and no byte that could end a line or the string.
    EXPECT_EQ(std::count(insert.begin(), insert.end(), '"'), 2 + 2 * 2);
    EXPECT_EQ(insert.find('\0'), std::string::npos);
    EXPECT_EQ(insert.find('\n'), std::string::npos);
    EXPECT_NE(insert.find("VALUES (:1, :2)"), std::string::npos);
  }
}

}  // namespace
}  // namespace kestrel
