// The language chooser: the local language's name from locallan, the
// preselection on a Chinese system, opening the main window and the editor.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "app/main_window.h"
#include "app/translate_window.h"
#include "app_fixture.h"

namespace kestrel::app {
namespace {

using test_util::ReadBytes;
using test_util::WriteBytes;

// For each case locallan is deleted and, unless contents is null, rewritten; the chooser built
// over it must always offer ENGLISH first and checked, name the second choice from the file's
// first line (ENGLISH when there is no file) and leave a one-line file at kMessageCount local
// messages but the fifty-line file at exactly 50.
TEST_F(AppTest, ChooserNamesTheLocalLanguageFromLocallan) {
  // "Deutsch" plus 49 "Zeile n" lines, each ending in CRLF, gives the fifty lines the "long" case
  // counts.
  std::string fiftyLines = "Deutsch\r\n";
  for (int i = 1; i < 50; ++i) fiftyLines += "Zeile " + std::to_string(i) + "\r\n";
  struct Case {
    const char* name;
    const char* contents;  // nullptr: no file
    const char* shownName;
    std::size_t localCount;
  };
  const Case cases[] = {
      {"no file", nullptr, "ENGLISH", kMessageCount},
      {"short", "中文", "中文", kMessageCount},
      {"long", fiftyLines.c_str(), "Deutsch", 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing first keeps the previous case's file from leaking into the "no file" case.
    std::filesystem::remove(locallanPath());
    if (c.contents) WriteBytes(locallanPath(), c.contents);
    Tfrmlanguage chooser(ws_, setup());
    EXPECT_EQ(chooser.windowTitle(), "LANGUAGE");
    EXPECT_EQ(chooser.RadioButton1->text(), "ENGLISH");
    EXPECT_TRUE(chooser.RadioButton1->isChecked());
    EXPECT_EQ(chooser.RadioButton2->text(), QString::fromUtf8(c.shownName));
    EXPECT_EQ(ws_.localMessages.size(), c.localCount);
  }
}

// Language ids 1028, 2052, 3076, 4100 and 5124 must preselect the local texts; 1033, 1041 and 2057
// keep ENGLISH checked.
TEST_F(AppTest, ChineseSystemLanguagePreselectsTheLocalTexts) {
  for (std::int16_t langId : {1028, 2052, 3076, 4100, 5124}) {
    Tfrmlanguage chooser(ws_, setup(langId));
    EXPECT_TRUE(chooser.RadioButton2->isChecked()) << langId;
  }
  for (std::int16_t langId : {1033, 1041, 2057}) {
    Tfrmlanguage chooser(ws_, setup(langId));
    EXPECT_TRUE(chooser.RadioButton1->isChecked()) << langId;
  }
}

// With a one-line translation, Button1 must show the main window and hide the chooser; the first
// message takes the file's line, yet the main window's title and Button1 caption are expected in
// English.
TEST_F(AppTest, ChoosingAShortTranslationOpensAnEnglishMainWindow) {
  WriteBytes(locallanPath(), "中文");
  Tfrmlanguage chooser(ws_, setup(2052));
  chooser.show();
  chooser.Button1->click();

  ASSERT_NE(chooser.mainForm(), nullptr);
  EXPECT_TRUE(chooser.mainForm()->isVisible());
  EXPECT_FALSE(chooser.isVisible());
  EXPECT_EQ(ws_.messages[0], "中文");
  EXPECT_EQ(chooser.mainForm()->windowTitle(),
            "KESTREL(ORACLE data recover V1.0)----------veldrun");
  EXPECT_EQ(chooser.mainForm()->Button1->text(), "2 tables");
}

// The callback runs inside the editor's modal loop: row 0 is changed and saved, then row 1 is
// changed and the editor left without saving, so only the saved name may reach the chooser, the
// list and the file.
TEST_F(AppTest, SavedLanguageNameShowsOnTheChooserAtOnce) {
  Tfrmlanguage chooser(ws_, setup());
  bool stayOnTop = false;
  OnNextModal([&](QWidget* modal) {
    auto* editor = qobject_cast<TFRMTRANSLATE*>(modal);
    ASSERT_NE(editor, nullptr);
    stayOnTop = editor->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    QAbstractItemModel* grid = editor->StringGrid1->model();
    grid->setData(grid->index(0, 1), QStringLiteral("Français"));
    editor->Button1->click();  // SAVE
    grid->setData(grid->index(1, 1), QStringLiteral("not saved"));
    editor->Button2->click();  // EXIT
  });
  chooser.Button2->click();

  EXPECT_TRUE(stayOnTop);
  EXPECT_EQ(chooser.RadioButton2->text(), "Français");
  // The unsaved edit of row 1 must not survive: message 1 stays the English text.
  EXPECT_EQ(ws_.localMessages[1], ws_.englishMessages[1]);
  EXPECT_TRUE(ReadBytes(locallanPath()).starts_with("Français\r\nKESTREL(ORACLE"));
}

// The hidden chooser object still exists, yet closing the main window must end the event loop with
// 0; the guard exits with 1 after five seconds so a loop that keeps running fails instead of
// hanging.
TEST_F(AppTest, ClosingTheMainWindowEndsTheProgramThoughTheChooserLives) {
  Tfrmlanguage chooser(ws_, setup());
  chooser.show();
  chooser.Button1->click();
  ASSERT_FALSE(chooser.isVisible());
  // The zero-delay shot queues the close until exec below has started the loop.
  QTimer::singleShot(0, chooser.mainForm(), &QWidget::close);
  QTimer guard;  // ends the loop with 1 when closing did not end it
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  guard.start(5000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
}

}  // namespace
}  // namespace kestrel::app

namespace kestrel::app {
namespace {

// Return pressed while a radio button, not Button1, has focus is expected to open the main window
// as Button1 does.
TEST_F(AppTest, EnterInTheChooserPressesKestrel) {
  Tfrmlanguage chooser(ws_, setup());
  chooser.show();
  // Key events are only delivered once the window is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
  chooser.RadioButton1->setFocus();
  QTest::keyClick(&chooser, Qt::Key_Return);
  ASSERT_NE(chooser.mainForm(), nullptr);
  EXPECT_TRUE(chooser.mainForm()->isVisible());
}

}  // namespace
}  // namespace kestrel::app
