// The main window: captions and initial states, the access code typed as real
// key events, the About box, and commands locked while one runs.
#include "app/main_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "app/qt_text.h"
#include "app_fixture.h"
#include "shell/main_form_actions.h"

namespace kestrel::app {
namespace {

// Both the English and the current message lists are filled, so every caption is checked against
// the English texts.
class MainWindowTest : public AppTest {
 protected:
  MainWindowTest() {
    ws_.englishMessages = BuildEnglishMessages();
    ws_.messages = ws_.englishMessages;
  }
};

// Each caption pair names the window itself ("TForm1"), a label, or else a push button; a name
// matching neither fails the ASSERT.
TEST_F(MainWindowTest, CaptionsAndInitialStates) {
  TForm1 form(ws_);
  for (const auto& [name, caption] : MainWindowCaptions(ws_.messages)) {
    SCOPED_TRACE(name);
    const QString expected = ToQString(caption);
    if (name == "TForm1") {
      EXPECT_EQ(form.windowTitle(), expected);
    } else if (auto* label = form.findChild<QLabel*>(ToQString(name))) {
      EXPECT_EQ(label->text(), expected);
    } else {
      auto* button = form.findChild<QPushButton*>(ToQString(name));
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->text(), expected);
    }
  }
  // Label2 shows the contact line for language id 1033.
  EXPECT_EQ(form.Label2->text(), ToQString(ContactLine(1033)));
  for (QLabel* red : {form.Label2, form.Label12, form.Label8, form.Label9}) {
    EXPECT_EQ(red->palette().color(QPalette::WindowText), QColor(Qt::red))
        << red->objectName().toStdString();
  }

  for (QWidget* on :
       std::initializer_list<QWidget*>{form.BitBtn1, form.Button1, form.Button11, form.BitBtn2}) {
    EXPECT_TRUE(on->isEnabled()) << on->objectName().toStdString();
  }
  for (QWidget* off : std::initializer_list<QWidget*>{form.Button10, form.Button4, form.Button5,
                                                      form.Button3, form.CheckBox2}) {
    EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
  }
  // isHidden is checked because the form is never shown here, and isVisible would be false for
  // every widget.
  for (QWidget* hidden : std::initializer_list<QWidget*>{
           form.GroupBox1, form.Edit3, form.Edit4, form.Edit16, form.Button2, form.CheckBox12}) {
    EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
  }
  EXPECT_TRUE(form.Edit1->isReadOnly() && form.Edit2->isReadOnly());
  EXPECT_EQ(form.Gauge->value(), 0);
  EXPECT_EQ(form.TreeView1->model()->index(0, 0).data(), "USERS");
  // The group box title stays Chinese although every message is English.
  EXPECT_EQ(form.GroupBox1->title(), "专业选项");
  EXPECT_TRUE(form.chkseghead->isChecked());
  EXPECT_EQ(form.Edit10->text(), "Edit10");
  EXPECT_EQ(form.Edit12->text(), "1");
  EXPECT_EQ(form.Edit14->text(), "iukp/elig@ynki");
}

// chkseghead starts checked, so the click turns it off; after typing "7" into Edit13, the model is
// expected to hold "07", not just the typed key.
TEST_F(MainWindowTest, OptionsTypedIntoThePanelReachTheModel) {
  TForm1 form(ws_);
  form.chkseghead->click();
  QTest::keyClicks(form.Edit13, "7");
  EXPECT_FALSE(form.model().chkseghead);
  EXPECT_EQ(form.model().Edit13, "07");
}

// The code is typed into the read-only Edit2: "xkestrel" must not reveal the panel; focus then
// moves to Edit1 and back before "kestrel" reveals GroupBox1, Edit4 and CheckBox12 but leaves
// Edit3, Edit16 and Button2 hidden.
TEST_F(MainWindowTest, AccessCodeTypedIntoTheRowCountBoxRevealsThePanel) {
  TForm1 form(ws_);
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // A tab-reason focus plus processed events lets focus-in handling finish before keys arrive; the
  // ASSERT stops the test if the focus did not move.
  auto focus = [&](QWidget* widget) {
    widget->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(widget->hasFocus());
  };

  focus(form.Edit2);
  QTest::keyClicks(form.Edit2, "xkestrel");
  EXPECT_FALSE(form.GroupBox1->isVisible());

  focus(form.Edit1);
  focus(form.Edit2);
  QTest::keyClicks(form.Edit2, "kestrel");
  EXPECT_TRUE(form.GroupBox1->isVisible());
  EXPECT_TRUE(form.Edit4->isVisible());
  EXPECT_TRUE(form.CheckBox12->isVisible());
  EXPECT_TRUE(form.Edit3->isHidden() && form.Edit16->isHidden() && form.Button2->isHidden());
  EXPECT_TRUE(form.Edit2->text().isEmpty());  // read-only: nothing was typed into it
}

// The About box must carry one button, the "Prompt" caption and six lines (five newlines) built
// from AboutText.
TEST_F(MainWindowTest, AboutBoxShowsTheAboutTextUnderThePromptCaption) {
  TForm1 form(ws_);
  QString caption, text;
  int buttons = 0;
  OnNextModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    caption = box->windowTitle();
    text = box->text();
    buttons = static_cast<int>(box->buttons().size());
    box->accept();
  });
  form.BitBtn2->click();

  EXPECT_EQ(caption, "Prompt");
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(text, DisplayLines(AboutText(ws_.messages)));
  EXPECT_EQ(text.count('\n'), 5);
  EXPECT_TRUE(text.startsWith("Prompt\n1\\the program"));
}

// A missing system file makes the load fail; its error box opens while the command still runs, so
// the callback samples the four commands' state at that moment.
TEST_F(MainWindowTest, CommandsAreLockedWhileTheDictionaryLoadRuns) {
  TForm1 form(ws_);
  form.model().Edit1 = exeDir_.file("missing-system01.dbf");
  bool othersEnabledDuringRun = true;
  QString message;
  OnNextModal([&](QWidget* modal) {
    othersEnabledDuringRun = form.Button1->isEnabled() || form.BitBtn1->isEnabled() ||
                             form.Button11->isEnabled() || form.BitBtn2->isEnabled();
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    message = box->windowTitle() + "|" + box->text();
    box->accept();
  });
  form.Button1->click();

  EXPECT_FALSE(othersEnabledDuringRun);
  // The path follows the message text with no separator, and ": does not exist" follows the path.
  EXPECT_EQ(message,
            "KESTREL|file open error,be sure not used by ORACLESERVER or other application" +
                QString::fromStdString(exeDir_.file("missing-system01.dbf")) + ": does not exist");
  // Once the box is answered the commands are enabled again.
  EXPECT_TRUE(form.Button1->isEnabled() && form.BitBtn1->isEnabled() && form.Button11->isEnabled());
}

}  // namespace
}  // namespace kestrel::app
