// The locallan file: where it is looked for, how lines are split, how a short,
// long or missing file becomes the local message list, and how it is written.
#include "i18n/locallan.h"

#include <gtest/gtest.h>

#include "i18n/message_table.h"
#include "test_temp_dir.h"

namespace kestrel {
namespace {

using test_util::ReadBytes;
using test_util::TempDir;
using test_util::WriteBytes;

TEST(ExeDirectory, KeepsEverythingUpToTheLastSlash) {
  EXPECT_EQ(ExeDirectory("/opt/kestrel/bin/kestrel"), "/opt/kestrel/bin/");
  EXPECT_EQ(ExeDirectory("/kestrel"), "/");
  EXPECT_EQ(ExeDirectory("dir/"), "dir/");
  EXPECT_EQ(ExeDirectory("kestrel"), "");
  EXPECT_EQ(ExeDirectory(""), "");
  EXPECT_EQ(ExeDirectory("C:\\bin\\kestrel.exe"), "");  // a backslash is no separator here
}

TEST(ExecutablePath, IsTheRunningTestBinary) {
  const std::string path = ExecutablePath();
  EXPECT_TRUE(path.ends_with("/i18n_test")) << path;
}

TEST(SplitLocallanLines, EveryLineEndingEndsALineAndNothingIsTrimmed) {
  struct Case {
    const char* name;
    std::string text;
    MessageList lines;
  };
  const Case cases[] = {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"bare lf", "a\nb\n", {"a", "b"}},
      {"bare cr", "a\rb\r", {"a", "b"}},
      {"mixed", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"final line without terminator", "a\r\nb", {"a", "b"}},
      {"lf cr is two endings", "a\n\rb", {"a", "", "b"}},
      {"empty lines kept", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"spaces kept", "  \r\n x \r\n", {"  ", " x "}},
      {"empty text", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitLocallanLines(c.text), c.lines);
  }
}

TEST(LoadLocalMessages, MissingFileGivesEnglish) {
  TempDir tmp;
  const MessageList english = BuildEnglishMessages();
  EXPECT_EQ(LoadLocalMessages(tmp.file("locallan"), english), english);
  EXPECT_EQ(LoadLocalMessages(tmp.dir(), english), english);  // a folder, not a file
}

TEST(LoadLocalMessages, ShortFileIsFilledUpWithEnglish) {
  TempDir tmp;
  WriteBytes(tmp.file("locallan"), "中文");  // the language name only, no line end
  const MessageList english = BuildEnglishMessages();
  const MessageList local = LoadLocalMessages(tmp.file("locallan"), english);

  ASSERT_EQ(local.size(), english.size());
  EXPECT_EQ(local[0], "中文");
  const MessageList chosen = SelectLanguage(2, english, local);
  EXPECT_EQ(chosen[0], "中文");
  EXPECT_TRUE(std::equal(chosen.begin() + 1, chosen.end(), english.begin() + 1));
}

// A Chinese locallan written before the program gained its newer texts: the
// lines it has stay, the newer texts come in Chinese, older missing ones in English.
TEST(LoadLocalMessages, ShortChineseFileIsFilledUpWithTheAddedTextsInChinese) {
  TempDir tmp;
  const MessageList english = BuildEnglishMessages();
  MessageList lines(english.begin(), english.begin() + 30);
  lines[0] = "中文";
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  WriteBytes(tmp.file("locallan"), text);
  const MessageList local = LoadLocalMessages(tmp.file("locallan"), english, BuildChineseFill());

  ASSERT_EQ(local.size(), english.size());
  EXPECT_EQ(local[0], "中文");
  EXPECT_EQ(local[31], english[31]);  // older than the Chinese texts built in
  EXPECT_EQ(FillIn(MessageText(local, Msg::kTableHoldsRows), "EMP", "14"), "表 EMP 中已有 14 行");
  EXPECT_EQ(MessageText(local, Msg::kReplace), "替换");
}

TEST(FillIn, PutsEachValueWhereItsMarkStands) {
  EXPECT_EQ(FillIn("%1 already holds %2 rows", "EMP", "14"), "EMP already holds 14 rows");
  EXPECT_EQ(FillIn("%2 rows in %1", "EMP", "14"), "14 rows in EMP");
  // What is filled in is not read again: a table named "%2" keeps its name.
  EXPECT_EQ(FillIn("%1 already holds %2 rows", "%2", "14"), "%2 already holds 14 rows");
}

TEST(LoadLocalMessages, LongFileKeepsEveryLineAndSpacesStay) {
  TempDir tmp;
  std::string text;
  for (int i = 0; i < 50; ++i)
    text += (i == 3 ? std::string("   ") : "L" + std::to_string(i)) + "\r\n";
  WriteBytes(tmp.file("locallan"), text);
  const MessageList local = LoadLocalMessages(tmp.file("locallan"), BuildEnglishMessages());

  ASSERT_EQ(local.size(), 50u);
  EXPECT_EQ(local[0], "L0");
  EXPECT_EQ(local[3], "   ");
  EXPECT_EQ(local[49], "L49");
}

TEST(LoadLocalMessages, LeadingUtf8ByteOrderMarkIsDropped) {
  TempDir tmp;
  WriteBytes(tmp.file("locallan"),
             "\xEF\xBB\xBF"
             "Deutsch\r\n");
  EXPECT_EQ(LoadLocalMessages(tmp.file("locallan"), BuildEnglishMessages())[0], "Deutsch");
}

TEST(WriteLocallan, ReplacesTheFileWithCrLfLines) {
  TempDir tmp;
  WriteBytes(tmp.file("locallan"), "old contents that are longer than the new ones\r\n");
  ASSERT_TRUE(WriteLocallan(tmp.file("locallan"), {"中文", "", "  x "}).ok());
  EXPECT_EQ(ReadBytes(tmp.file("locallan")), "中文\r\n\r\n  x \r\n");
}

TEST(WriteLocallan, FailureNamesTheFile) {
  TempDir tmp;
  WriteBytes(tmp.file("plain"), "");
  const std::string path = tmp.file("plain") + "/locallan";  // below a file: cannot exist
  const Status status = WriteLocallan(path, {"x"});
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.message(), "Cannot create file " + path + ".");
}

TEST(LocallanPaths, ReadsBesideTheExecutableFirstThenTheConfigFolder) {
  TempDir exe, config;
  const LocallanPaths paths{exe.dir(), config.file("kestrel")};
  EXPECT_EQ(paths.ReadPath(), config.file("kestrel") + "/locallan");
  WriteBytes(exe.file("locallan"), "x");
  EXPECT_EQ(paths.ReadPath(), exe.dir() + "locallan");
}

TEST(LocallanPaths, SavesBesideAWritableExecutableElseInTheCreatedConfigFolder) {
  TempDir exe, config;
  EXPECT_EQ((LocallanPaths{exe.dir(), config.file("kestrel")}.SavePath()), exe.dir() + "locallan");

  // A folder below a plain file is never writable, even for root.
  WriteBytes(exe.file("plain"), "");
  const LocallanPaths unwritable{exe.file("plain") + "/bin/", config.file("a/kestrel")};
  EXPECT_EQ(unwritable.SavePath(), config.file("a/kestrel") + "/locallan");
  EXPECT_TRUE(std::filesystem::is_directory(config.file("a/kestrel")));
}

}  // namespace
}  // namespace kestrel
