// The character-set table: the scrambled line form both ways, the file built
// from data/charsets.txt, its search, the files it cannot use (told to the
// user) and the ID look-up the dump header uses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <fstream>
#include <string>
#include <vector>

#include "datafile/datafile_fixture.h"
#include "shell/charset_table.h"
#include "export/scramble.h"
#include "i18n/message_table.h"
#include "i18n/test_temp_dir.h"
#include "shell/main_form_actions.h"
#include "shell/scripted_interaction.h"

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

TEST(CharsetTable, SearchOrderAndMissingFile) {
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

}

// A `cha` that is there but cannot be used is told to the user, and the
// search goes on to the next place.
TEST(CharsetTable, UnusableFilesAreReportedAndPassedOver) {
  TempDir dir;
  test_util::WriteBytes(dir.file("good"), ScrambleLine("2|TWO|", "Kstrl", 7) + "\n");
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* said;  // in the problem's text
    std::string key = "Kstrl";
  };
  const Case cases[] = {
      {"wrong key", [](const std::string& p) {
         test_util::WriteBytes(p, ScrambleLine("1|ONE|", "Kstrl", 7) + "\n");
       }, "KESTREL_CHARSET_KEY", "Other"},
      {"empty", [](const std::string& p) { test_util::WriteBytes(p, ""); }, "is empty"},
      {"blank lines only", [](const std::string& p) { test_util::WriteBytes(p, "\r\n  \n"); },
       "is empty"},
      {"not scrambled", [](const std::string& p) { test_util::WriteBytes(p, "852|ZHS16GBK|\n"); },
       "KESTREL_CHARSET_KEY"},
      {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "folder"},
      {"pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "not a regular file"},
      {"unreadable", [](const std::string& p) {
         test_util::WriteBytes(p, ScrambleLine("1|ONE|", "Kstrl", 7) + "\n");
         ::chmod(p.c_str(), 0);
       }, "cannot be opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "unreadable" && ::geteuid() == 0) continue;  // root reads it
    const std::string bad = dir.file(std::string(c.name) + "-cha");
    c.make(bad);
    {
      // The key applies to every candidate: the good file needs the right one.
      Workspace ws = TestWorkspace(dir, c.key);
      std::vector<std::string> problems;
      const Status loaded = LoadCharsetTable(ws, {dir.file("none"), bad}, &problems);
      EXPECT_FALSE(loaded.ok());
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_NE(problems[0].find(bad), std::string::npos) << problems[0];
      EXPECT_NE(problems[0].find(c.said), std::string::npos) << problems[0];
      EXPECT_TRUE(ws.charsetTable.empty());
      const std::string message = CharsetLoadMessage(loaded, problems);
      EXPECT_EQ(message, problems[0] + "\n" + loaded.message());
    }
    if (c.key == "Kstrl") {
      Workspace ws = TestWorkspace(dir);
      std::vector<std::string> problems;
      ASSERT_TRUE(LoadCharsetTable(ws, {bad, dir.file("good")}, &problems).ok());
      EXPECT_EQ(ws.charsetTable, std::vector<std::string>{"2|TWO|"});
      EXPECT_EQ(problems.size(), 1u);
    }
  }
}

// The window tells a wrong key when it opens; a right one says nothing.
TEST(CharsetTable, WindowShowsAWrongKey) {
  for (const std::string key : {"Kstrl", "Other"}) {
    SCOPED_TRACE(key);
    TempDir dir;
    Workspace ws = TestWorkspace(dir, key);
    ws.englishMessages = BuildEnglishMessages();
    ws.messages = ws.englishMessages;
    MainFormModel form;
    test_util::ScriptedInteraction ui;
    CreateMainForm(ws, form, ui);
    if (key == "Kstrl") {
      EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
      EXPECT_FALSE(ws.charsetTable.empty());
    } else {
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_NE(ui.messages[0].find("KESTREL_CHARSET_KEY"), std::string::npos) << ui.messages[0];
    }
  }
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
