// Dictionary records: number conversion, the built-in COL$ definition, the
// column order of LoadColumnDefinitions and storing decoded rows.
#include "dictionary/dictionary_records.h"
#include "engine/dictionary_rows.h"
#include "value_rows.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrel {
namespace {

using test_util::TextRow;

// Each failure gives -10: the "<NULL>" marker, an empty string, a decimal or exponent, a leading
// space, and numbers out of range. 2147483648 fits only the 64-bit conversion.
TEST(TextToInt, MissingAndOutOfRangeNumbersAreMinusTen) {
  struct Case {
    const char* text;
    std::int32_t asInt;
    std::int64_t asInt64;
  };
  const Case cases[] = {
      {"<NULL>", -10, -10},
      {"", -10, -10},
      {"42", 42, 42},
      {"-7", -7, -7},
      {"2147483647", 2147483647, 2147483647},
      {"2147483648", -10, 2147483648LL},
      {"1E-5", -10, -10},
      {"12.5", -10, -10},
      {" 3", -10, -10},
      {"99999999999999999999", -10, -10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToInt(c.text), c.asInt);
    EXPECT_EQ(TextToInt64(c.text), c.asInt64);
  }
}

TEST(BuiltInColDollar, StoredOrderPutsDefaultLastAndSpare6AtFourteen) {
  // With an empty dictionary, COL$ still gets its built-in definition. The list is in column
  // order, but DEFAULT$ in position 14 has segcol 24, while SPARE6 in position 24 has segcol 14.
  const auto& columns = LoadColumnDefinitions(Dictionary{}, kObjCol);
  ASSERT_EQ(columns.size(), 24u);
  EXPECT_EQ(columns[13].name, "DEFAULT$");
  EXPECT_EQ(columns[13].segColNo, 24);
  EXPECT_EQ(columns[13].typeNo, 8);
  EXPECT_EQ(columns[23].name, "SPARE6");
  EXPECT_EQ(columns[23].segColNo, 14);
  EXPECT_EQ(columns[5].name, "NAME");
  EXPECT_EQ(columns[5].charsetId, 852);
  // Every built-in column has colNo equal to its position plus one, an equal intColNo, and object
  // number 21.
  for (std::size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(columns[i].colNo, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(columns[i].intColNo, columns[i].colNo);
    EXPECT_EQ(columns[i].objNo, 21);
  }
}

// Sets only the fields that filtering and the segcol sort read; every other field keeps its
// default.
Trdsyscolumns Column(std::int32_t objNo, std::int32_t segColNo, const std::string& name) {
  Trdsyscolumns column;
  column.objNo = objNo;
  column.segColNo = segColNo;
  column.name = name;
  return column;
}

// Joins the names into one string so that an order can be checked as, for example, "ABC".
std::string Names(const std::vector<Trdsyscolumns>& columns) {
  std::string names;
  for (const auto& column : columns) names += column.name;
  return names;
}

TEST(LoadColumnDefinitions, TakesTheObjectsColumnsSortedBySegcol) {
  Dictionary dictionary;
  dictionary.sysColumns = {Column(70, 3, "C"), Column(71, 1, "X"), Column(70, 1, "A"),
                           Column(70, 2, "B")};
  // Object 71's column is left out, and the three columns of object 70 are sorted by segcol 1, 2,
  // 3. An unknown object gives an empty list.
  EXPECT_EQ(Names(LoadColumnDefinitions(dictionary, 70)), "ABC");
  EXPECT_TRUE(LoadColumnDefinitions(dictionary, 99).empty());
}

TEST(SortColumnsBySegcol, IsTheUnstableSelectionSort) {
  // A and B share key 1; the exchange of A with C moves A behind B.
  std::vector<Trdsyscolumns> columns = {Column(1, 1, "A"), Column(1, 1, "B"), Column(1, 0, "C")};
  // Trace: [A1, B1, C0]. The first pass finds minimum C and swaps it with A, giving [C, B, A]. In
  // the second pass B and A tie, B is found first and stays, so the result is CBA.
  SortColumnsBySegcol(columns);
  EXPECT_EQ(Names(columns), "CBA");
}

TEST(StoreDictionaryRow, FillsEachRecordFromItsValuePositions) {
  Dictionary d;
  d.propsObject = 98;
  // Holds all 24 COL$ values. Any value not set reads as the null marker, so precision becomes
  // -10.
  std::vector<std::string> col(24, "<NULL>");
  col[0] = "70";
  col[2] = "3";
  col[5] = std::string(300, 'N');
  col[6] = "2";
  col[16] = "852";
  col[21] = std::string(1000, 's');
  StoreDictionaryRow(d, kObjCol, TextRow(col));
  ASSERT_EQ(d.sysColumns.size(), 1u);
  EXPECT_EQ(d.sysColumns[0].objNo, 70);
  EXPECT_EQ(d.sysColumns[0].segColNo, 3);
  // The 300-character name is cut to 255 characters, but the 1000-character spare4 is kept whole.
  EXPECT_EQ(d.sysColumns[0].name, std::string(255, 'N'));
  EXPECT_EQ(d.sysColumns[0].precisionNo, -10);
  EXPECT_EQ(d.sysColumns[0].spare4.size(), 1000u);

  // Each value is read from a fixed position: the base object first, then the index object and
  // data object, header file and block at positions 5 and 6, and the type at position 13. The
  // empty strings fill positions that are not checked.
  StoreDictionaryRow(d, kObjInd, TextRow({"70", "71", "72", "<NULL>", "4", "330", "", "", "", "", "", "", "4"}));
  ASSERT_EQ(d.sysIndexes.size(), 1u);
  EXPECT_EQ(d.sysIndexes[0].objNo, 71);
  EXPECT_EQ(d.sysIndexes[0].dataObjNo, 72);
  EXPECT_EQ(d.sysIndexes[0].baseObjNo, 70);
  EXPECT_EQ(d.sysIndexes[0].headerFile, 4);
  EXPECT_EQ(d.sysIndexes[0].headerBlock, 330);
  EXPECT_EQ(d.sysIndexes[0].typeNo, 4);

  // A row shorter than its record: the missing values read as "<NULL>".
  StoreDictionaryRow(d, kObjTs, TextRow({"5", " \tUSERS \r"}));
  ASSERT_EQ(d.sysTablespaces.size(), 1u);
  // The name is trimmed of spaces, tab and carriage return, and the missing flags value gives -10.
  EXPECT_EQ(d.sysTablespaces[0].name, "USERS");
  EXPECT_EQ(d.sysTablespaces[0].flags, -10);

  StoreDictionaryRow(d, kObjTab, TextRow({"70", "<NULL>", "1", "4", "130", "0", "2"}));
  // A null data object number gives -10. The header block is read from position 5 and the cluster
  // table number from position 7.
  EXPECT_EQ(d.sysTables.at(0).dataObjNo, -10);
  EXPECT_EQ(d.sysTables.at(0).headerBlock, 130);
  EXPECT_EQ(d.sysTables.at(0).clusterTableNo, 2);

  // Object 98 is stored as a props row only because propsObject was set to 98 above. Both name and
  // value are trimmed.
  StoreDictionaryRow(d, 98, TextRow({" NLS_CHARACTERSET ", "ZHS16GBK  "}));
  ASSERT_EQ(d.sysProps.size(), 1u);
  EXPECT_EQ(d.sysProps[0].name, "NLS_CHARACTERSET");
  EXPECT_EQ(d.sysProps[0].value, "ZHS16GBK");

  StoreDictionaryRow(d, 5000, TextRow({"1", "2"}));  // not a dictionary table: stored nowhere
  EXPECT_TRUE(d.sysObjects.empty());
  EXPECT_TRUE(d.sysUsers.empty());
}

TEST(StoreDictionaryRow, CutsShortStringsAtCharactersNotBytes) {
  Dictionary d;
  // The name is 254 'a' plus two 3-byte characters, 256 characters in all. Cutting at 255
  // characters keeps the first of the two whole, which leaves 257 bytes.
  StoreDictionaryRow(d, kObjUser, TextRow({"1", std::string(254, 'a') + "名字"}));
  EXPECT_EQ(d.sysUsers.at(0).name, std::string(254, 'a') + "名");
}

TEST(IsDictionaryObject, NamesTheSevenTablesAndPropsOnceFound) {
  Dictionary d;
  // The seven fixed table numbers always count, 0 never does, and 98 counts only once propsObject
  // names it.
  for (int objNo : {4, 16, 17, 18, 19, 21, 22}) EXPECT_TRUE(IsDictionaryObject(d, objNo));
  EXPECT_FALSE(IsDictionaryObject(d, 0));
  EXPECT_FALSE(IsDictionaryObject(d, 98));
  d.propsObject = 98;
  EXPECT_TRUE(IsDictionaryObject(d, 98));
}

}  // namespace
}  // namespace kestrel
