// The character-set table: the scrambled line form both ways, the file built
// from data/charsets.txt, its search and the ID look-up the dump header uses.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "datafile/datafile_fixture.h"
#include "export/charset_table.h"
#include "export/scramble.h"

namespace kestrel {
namespace {

using datafile_test::TempDir;

TEST(Scramble, RoundTripsEveryTextWithoutZeroBytes) {
  std::string allBytes;
  for (int b = 1; b <= 254; ++b) allBytes.push_back(static_cast<char>(b));
  const std::vector<std::string> texts = {"873|AL32UTF8|UTF-8|", "2000|AL16UTF16|UTF-16BE|", "x",
                                          allBytes, std::string(300, '\xFE')};
  for (const std::string& key : std::vector<std::string>{"Kstrl", "K", "a much longer key"}) {
    for (const std::string& text : texts) {
      for (int seed : {0, 1, 127, 254, 255}) {
        SCOPED_TRACE(key + " seed " + std::to_string(seed) + " text of " +
                     std::to_string(text.size()));
        const std::string scrambled = ScrambleLine(text, key, static_cast<std::uint8_t>(seed));
        EXPECT_EQ(scrambled.size(), 2 * (text.size() + 1));
        EXPECT_EQ(UnscrambleLine(scrambled, key), text);
      }
    }
  }
  // The one byte the chain cannot carry besides 00: FF right after a chain value of FF.
  EXPECT_NE(UnscrambleLine(ScrambleLine("\xFF", "", 0xFF), ""), "\xFF");
}

TEST(Scramble, UnscrambleRules) {
  // prev = 0x10; the key "A" (0x41) cycles; x > prev gives x - prev, else x + 255 - prev.
  const std::string key = "A";
  // 0x10 ^ ... : cur 0x61 -> x = 0x61 ^ 0x41 = 0x20 > 0x10 -> 0x10 ('\x10').
  EXPECT_EQ(UnscrambleLine("1061", key), std::string("\x10"));
  // cur 0x41 -> x = 0 <= 0x10 -> 0 + 255 - 0x10 = 0xEF.
  EXPECT_EQ(UnscrambleLine("1041", key), std::string("\xEF"));
  // Lower-case digits read the same; a trailing single digit is ignored.
  EXPECT_EQ(UnscrambleLine("10a1", key), UnscrambleLine("10A1", key));
  EXPECT_EQ(UnscrambleLine("10A1F", key), UnscrambleLine("10A1", key));
  // The key's characters are used in order from the first, starting over.
  const std::string text = "ABCDEFGHIJK";
  EXPECT_EQ(UnscrambleLine(ScrambleLine(text, "xyz", 9), "xyz"), text);
  EXPECT_NE(UnscrambleLine(ScrambleLine(text, "xyz", 9), "yzx"), text);
  // Not a scrambled line.
  EXPECT_EQ(UnscrambleLine("1", key), std::nullopt);
  EXPECT_EQ(UnscrambleLine("10G1", key), std::nullopt);
}

Workspace TestWorkspace(const TempDir& dir, const std::string& key = "Kstrl") {
  Settings settings;
  settings.charsetKey = key;
  return Workspace(EventLog(dir.file("log")), settings);
}

TEST(CharsetTable, BuiltFileHoldsTheListInOrder) {
  TempDir dir;
  Workspace ws = TestWorkspace(dir);
  ASSERT_TRUE(LoadCharsetTable(ws, {dir.file("missing"), KESTREL_CHARSET_FILE}).ok());
  std::ifstream plain(KESTREL_CHARSETS_TXT);
  std::vector<std::string> expected;
  for (std::string line; std::getline(plain, line);) {
    if (!line.empty()) expected.push_back(line);
  }
  EXPECT_EQ(ws.charsetTable, expected);
  EXPECT_EQ(CharsetIdOf(ws.charsetTable, "AL32UTF8"), 873);
  EXPECT_EQ(CharsetIdOf(ws.charsetTable, "AL16UTF16"), 2000);
  EXPECT_EQ(CharsetIdOf(ws.charsetTable, "ZHS16GBK"), 852);
  EXPECT_EQ(CharsetIdOf(ws.charsetTable, "UTF8"), 871);
  // Case counts; unknown names and an empty name are 0.
  EXPECT_EQ(CharsetIdOf(ws.charsetTable, "al32utf8"), 0);
  EXPECT_EQ(CharsetIdOf(ws.charsetTable, "NOSUCHSET"), 0);
  EXPECT_EQ(CharsetIdOf(ws.charsetTable, ""), 0);
}

TEST(CharsetTable, SearchOrderMissingFileAndWrongKey) {
  TempDir dir;
  {
    std::ofstream first(dir.file("first"));
    first << ScrambleLine("1|ONE|", "Kstrl", 7) << "\r\n\r\n" << "not hex\n";
    std::ofstream second(dir.file("second"));
    second << ScrambleLine("2|TWO|", "Kstrl", 7) << "\n";
  }
  Workspace ws = TestWorkspace(dir);
  ASSERT_TRUE(LoadCharsetTable(ws, {dir.file("none"), dir.file("first"), dir.file("second")}).ok());
  EXPECT_EQ(ws.charsetTable, std::vector<std::string>{"1|ONE|"});  // CR LF and a bad line dropped

  const Status missing = LoadCharsetTable(ws, {dir.file("none")});
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.message().find(dir.file("none")), std::string::npos);
  EXPECT_TRUE(ws.charsetTable.empty());

  Workspace other = TestWorkspace(dir, "Other");
  ASSERT_TRUE(LoadCharsetTable(other, {dir.file("first")}).ok());
  EXPECT_EQ(CharsetIdOf(other.charsetTable, "ONE"), 0);
}

TEST(CharsetTable, IdLookupRules) {
  const std::vector<std::string> table = {
      "852|ZHS16GBK|GBK|", "x|AL32UTF8|", "873|AL32UTF8|", "900|ZHS16GBK|",  // later wins
      "70000|BIG|",  // low 16 bits: 70000 - 65536
      "5|NOBAR",     // field 2 has no "|" after it: empty
  };
  EXPECT_EQ(CharsetIdOf(table, "ZHS16GBK"), 900);
  EXPECT_EQ(CharsetIdOf(table, "AL32UTF8"), 873);
  EXPECT_EQ(CharsetIdOf(table, "BIG"), 70000 - 65536);
  EXPECT_EQ(CharsetIdOf(table, "NOBAR"), 0);
  EXPECT_EQ(CharsetLineField("1|A|B|", 1), "1");
  EXPECT_EQ(CharsetLineField("1|A|B|", 3), "B");
  EXPECT_EQ(CharsetLineField("1|A|B", 3), "");
}

}  // namespace
}  // namespace kestrel
