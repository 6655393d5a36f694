// The translation editor's grid and its SAVE: full-length file, extra lines
// kept in place, lines ended by CR LF; nothing changes without SAVE.
#include "i18n/translation.h"

#include <gtest/gtest.h>

#include "i18n/locallan.h"
#include "test_temp_dir.h"

namespace kestrel {
namespace {

using test_util::ReadBytes;
using test_util::TempDir;
using test_util::WriteBytes;

// Builds the exact bytes expected on disk: each line, the last one included, is followed by CR LF,
// and an empty list gives an empty string.
std::string CrLfJoined(const MessageList& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Each test gets its own TempDir, so path() names a fresh locallan that does not exist until the
// test writes it.
class TranslationTest : public ::testing::Test {
 protected:
  std::string path() const { return tmp_.file("locallan"); }
  // A file shorter than the message table comes back filled up with English lines, so the list
  // always has at least kMessageCount entries.
  MessageList load() const { return LoadLocalMessages(path(), english_); }

  TempDir tmp_;
  const MessageList english_ = BuildEnglishMessages();
  StringGrid grid_;
};

TEST_F(TranslationTest, GridShowsHeaderThenEnglishBesideLocal) {
  WriteBytes(path(), "中文\r\n标题\r\n");
  FillTranslationGrid(grid_, english_, load());

  // Row 0 is the header row, so there is one row per message plus one. Cell takes the column
  // first, then the row.
  ASSERT_EQ(grid_.RowCount(), kMessageCount + 1);
  ASSERT_EQ(grid_.ColCount(), 2);
  EXPECT_EQ(grid_.Cell(0, 0), "world language");
  EXPECT_EQ(grid_.Cell(1, 0), "local language");
  EXPECT_EQ(grid_.Cell(0, 1), "ENGLISH");
  EXPECT_EQ(grid_.Cell(1, 1), "中文");
  EXPECT_EQ(grid_.Cell(1, 2), "标题");
  // Message n sits in grid row n + 1 because of the header row.
  const int successRow = static_cast<int>(Msg::kSuccess) + 1;
  EXPECT_EQ(grid_.Cell(0, successRow), "success");
  EXPECT_EQ(grid_.Cell(1, successRow), "success");  // missing line filled with English
}

TEST_F(TranslationTest, SaveOfAShortFileWritesEveryMessage) {
  WriteBytes(path(), "中文");
  MessageList local = load();
  FillTranslationGrid(grid_, english_, local);
  // Grid row 10 is message 9, which is why expected[9] changes below.
  grid_.SetCell(1, 10, "关于");

  // SaveTranslation copies column 1 back into local and then writes the whole list, so the
  // one-line file becomes full length.
  ASSERT_TRUE(SaveTranslation(grid_, english_.size(), local, path()).ok());
  MessageList expected = english_;
  expected[0] = "中文";
  expected[9] = "关于";
  EXPECT_EQ(local, expected);
  EXPECT_EQ(ReadBytes(path()), CrLfJoined(expected));
}

TEST_F(TranslationTest, SaveKeepsExtraLinesInTheirPlaces) {
  // There are four lines beyond kMessageCount. The grid holds only kMessageCount rows, so these
  // lines must reach the file from local unchanged.
  MessageList lines(kMessageCount + 4);
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = "line " + std::to_string(i);
  WriteBytes(path(), CrLfJoined(lines));
  MessageList local = load();
  FillTranslationGrid(grid_, english_, local);
  // Row 1 is message 0, the language name.
  grid_.SetCell(1, 1, "Français");

  ASSERT_TRUE(SaveTranslation(grid_, english_.size(), local, path()).ok());
  lines[0] = "Français";
  EXPECT_EQ(ReadBytes(path()), CrLfJoined(lines));
  EXPECT_EQ(load()[0], "Français");  // what the chooser's second button shows next
}

TEST_F(TranslationTest, EditsWithoutSaveChangeNothing) {
  WriteBytes(path(), "中文\r\n");
  const MessageList local = load();
  FillTranslationGrid(grid_, english_, local);
  grid_.SetCell(1, 1, "changed");  // the editor is then closed with EXIT
  // local was loaded before the edit, and the file is read again here. Neither the list nor the
  // file sees the grid's change.
  EXPECT_EQ(local, load());
  EXPECT_EQ(ReadBytes(path()), "中文\r\n");
}

TEST_F(TranslationTest, FailedSaveKeepsTheNewTextsInMemoryAndNamesTheFile) {
  MessageList local = english_;
  FillTranslationGrid(grid_, english_, local);
  grid_.SetCell(1, 1, "Deutsch");
  WriteBytes(tmp_.file("plain"), "");
  const std::string badPath = tmp_.file("plain") + "/locallan";

  // The write fails because no path below a plain file can be created, yet local has already taken
  // the grid's text.
  const Status status = SaveTranslation(grid_, english_.size(), local, badPath);
  EXPECT_EQ(status.message(), "Cannot create file " + badPath + ".");
  EXPECT_EQ(local[0], "Deutsch");
}

}  // namespace
}  // namespace kestrel
