// The translation editor: grid shape, SAVE writes the whole local list
// (extra lines in place), EXIT leaves file and list as they were.
#include "app/translate_window.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

#include "app_fixture.h"

namespace kestrel::app {
namespace {

using test_util::ReadBytes;
using test_util::WriteBytes;

// The locallan file gets kMessageCount + 4 lines "line i", four more than there are messages, so
// saving can be checked to keep the extra lines.
class TranslateWindowTest : public AppTest {
 protected:
  TranslateWindowTest() {
    for (int i = 0; i < kMessageCount + 4; ++i) lines_.push_back("line " + std::to_string(i));
    WriteBytes(locallanPath(), joined(lines_));
    english_ = BuildEnglishMessages();
    local_ = LoadLocalMessages(locallanPath(), english_);
  }
  // Every line, the last one included, ends in CRLF, matching what SAVE is expected to write.
  static std::string joined(const MessageList& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  }
  // Edits go through the model's local column (1), and the ASSERT fails when the cell refuses the
  // text.
  void edit(TFRMTRANSLATE& editor, int message, const QString& text) {
    QAbstractItemModel* grid = editor.StringGrid1->model();
    ASSERT_TRUE(grid->setData(grid->index(message, 1), text));
  }

  MessageList lines_, english_, local_;
};

// Only kMessageCount rows show despite the extra lines. Widths: an editor 1000 wide gives (1000 -
// 40) / 2 = 480; 1400 gives 680, capped at 600; 200 gives 80, raised to 120.
TEST_F(TranslateWindowTest, GridShowsEveryMessageWithOnlyTheLocalColumnEditable) {
  TFRMTRANSLATE editor(english_, local_, setup().locallan);
  const QAbstractItemModel* grid = editor.StringGrid1->model();
  EXPECT_EQ(editor.windowTitle(), "TRANSLATE THIS APPLICATION INTO MY LANGUAGE");
  EXPECT_TRUE(editor.isModal());
  ASSERT_EQ(grid->rowCount(), kMessageCount);
  ASSERT_EQ(grid->columnCount(), 2);
  EXPECT_EQ(grid->headerData(0, Qt::Horizontal), "world language");
  EXPECT_EQ(grid->headerData(1, Qt::Horizontal), "local language");
  EXPECT_EQ(grid->index(34, 0).data(), "success");
  EXPECT_EQ(grid->index(34, 1).data(), "line 34");
  EXPECT_FALSE(grid->flags(grid->index(0, 0)).testFlag(Qt::ItemIsEditable));
  EXPECT_TRUE(grid->flags(grid->index(0, 1)).testFlag(Qt::ItemIsEditable));
  // 600 pixels a column where that fits; on a smaller screen both columns share the width.
  EXPECT_EQ(editor.StringGrid1->columnWidth(0),
            std::min(600, std::max((editor.width() - 40) / 2, 120)));
  EXPECT_EQ(editor.StringGrid1->columnWidth(1), editor.StringGrid1->columnWidth(0));
  EXPECT_EQ(editor.StringGrid1->currentIndex(), grid->index(0, 1));
  EXPECT_EQ(editor.StringGrid1->horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
}

// After SAVE, the list passed in and the file must equal the original lines with rows 0 and 9
// replaced, the four extra lines kept in place, and the editor must still be open.
TEST_F(TranslateWindowTest, SaveWritesTheWholeListAndKeepsTheWindowOpen) {
  TFRMTRANSLATE editor(english_, local_, setup().locallan);
  editor.show();
  edit(editor, 0, QStringLiteral("中文"));
  edit(editor, 9, QStringLiteral("两个表"));
  editor.Button1->click();

  lines_[0] = "中文";
  lines_[9] = "两个表";
  EXPECT_EQ(local_, lines_);
  EXPECT_EQ(ReadBytes(locallanPath()), joined(lines_));
  EXPECT_TRUE(editor.isVisible());
}

// EXIT rejects the dialog and hides it, while the list and the file keep the unedited lines.
TEST_F(TranslateWindowTest, ExitDropsUnsavedEdits) {
  TFRMTRANSLATE editor(english_, local_, setup().locallan);
  editor.show();
  edit(editor, 0, QStringLiteral("changed"));
  editor.Button2->click();

  EXPECT_EQ(editor.result(), QDialog::Rejected);
  EXPECT_FALSE(editor.isVisible());
  EXPECT_EQ(local_, lines_);
  EXPECT_EQ(ReadBytes(locallanPath()), joined(lines_));
}

}  // namespace
}  // namespace kestrel::app
