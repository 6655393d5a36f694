// The language chooser window.
#include "app/language_window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTranslator>
#include <QVBoxLayout>

#include "app/main_window.h"
#include "app/qt_text.h"
#include "app/translate_window.h"
#include "app/widget_factory.h"
#include "shell/main_form_actions.h"

namespace kestrel::app {

// The controls are built first; FormCreate then loads the texts and may switch the radio choice,
// so it must run after RadioButton2 exists.
Tfrmlanguage::Tfrmlanguage(Workspace& ws, ChooserSetup setup, QWidget* parent)
    : QWidget(parent), ws_(ws), setup_(std::move(setup)) {
  setObjectName(QStringLiteral("Tfrmlanguage"));
  setWindowTitle(QStringLiteral("LANGUAGE"));

  RadioButton1 = MakeControl<QRadioButton>(this, "RadioButton1");
  RadioButton1->setText(QStringLiteral("ENGLISH"));
  // English is the choice unless FormCreate finds a Chinese system language id.
  RadioButton1->setChecked(true);
  RadioButton2 = MakeControl<QRadioButton>(this, "RadioButton2");
  Button1 = MakeControl<QPushButton>(this, "Button1");
  Button1->setText(QStringLiteral("KESTREL"));
  QFont large = Button1->font();
  large.setPointSize(20);
  large.setBold(true);
  Button1->setFont(large);
  QPalette blue = Button1->palette();
  blue.setColor(QPalette::ButtonText, Qt::blue);
  Button1->setPalette(blue);
  Button1->setMinimumHeight(64);
  Button2 = MakeControl<QPushButton>(this, "Button2");
  Button2->setText(QStringLiteral("translate into my language"));
  Button1->setAutoDefault(true);
  // Both buttons are auto-default, so the focused one becomes the dialog default; Button1 holds
  // that role when neither button has the focus.
  Button2->setAutoDefault(true);
  Button1->setDefault(true);

  auto* page = new QVBoxLayout(this);
  page->addWidget(RadioButton1);
  page->addWidget(RadioButton2);
  page->addSpacing(12);
  page->addWidget(Button1);
  page->addWidget(Button2);
  page->addStretch(1);

  connect(Button1, &QPushButton::clicked, this, &Tfrmlanguage::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &Tfrmlanguage::Button2Click);
  FormCreate();
  resize(360, 240);
}

Tfrmlanguage::~Tfrmlanguage() {
  // The main window goes first; Qt's texts stay until then.
  mainForm_.reset();
  // The translator is taken out of the application while qtTexts_ still owns it, before the member
  // is destroyed.
  if (qtTexts_) QCoreApplication::removeTranslator(qtTexts_.get());
}

void Tfrmlanguage::FormCreate() {
  // The English set is built first because LoadLocalMessages takes it as input.
  ws_.englishMessages = BuildEnglishMessages();
  ws_.systemLangId = setup_.systemLangId;
  // On a Chinese system the locallan is taken to be Chinese: texts it is too
  // old to hold come in Chinese rather than English.
  ws_.localMessages = LoadLocalMessages(
      setup_.locallan.ReadPath(), ws_.englishMessages,
      IsChineseLangId(ws_.systemLangId) ? BuildChineseFill() : ws_.englishMessages);
  RadioButton2->setText(ToQString(MessageText(ws_.localMessages, Msg::kLanguageName)));
  if (IsChineseLangId(ws_.systemLangId)) RadioButton2->setChecked(true);
}

void Tfrmlanguage::Button1Click() {
  // 2 stands for the local texts and 1 for English, as SelectLanguage expects.
  const int choice = RadioButton2->isChecked() ? 2 : 1;
  ws_.messages = SelectLanguage(choice, ws_.englishMessages, ws_.localMessages);
  // Qt's translator is installed before TForm1 is built, because the constructor reads Qt's
  // translated word for ButtonCancel.
  useQtTranslations(choice == 2);
  // ws_.messages was set two lines above; TForm1 needs the chosen language before it is
  // constructed.
  mainForm_ = std::make_unique<TForm1>(ws_);
  mainForm_->show();
  mainForm_->raise();
  mainForm_->activateWindow();
  hide();  // stays alive, hidden, until the main window ends the program
}

void Tfrmlanguage::useQtTranslations(bool local) {
  // Any earlier translator is removed first, so repeated choices never stack. The English choice
  // leaves none installed.
  if (qtTexts_) QCoreApplication::removeTranslator(qtTexts_.get());
  qtTexts_.reset();
  if (!local) return;
  auto texts = std::make_unique<QTranslator>();
  // qtbase_<lang>.qm from Debian's qt6-translations-l10n; none for English.
  if (texts->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // The translator is kept only when its file loads. On failure it is freed at the end of the
    // scope and Qt's texts stay in English.
    QCoreApplication::installTranslator(texts.get());
    qtTexts_ = std::move(texts);
  }
}

void Tfrmlanguage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    (focused != nullptr ? focused : Button1)->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void Tfrmlanguage::Button2Click() {
  // The editor is modal over the English and local texts and the locallan paths.
  TFRMTRANSLATE editor(ws_.englishMessages, ws_.localMessages, setup_.locallan, this);
  editor.exec();
  // The radio label is read again from ws_.localMessages after the editor closes, so it shows the
  // language name as it stands then.
  RadioButton2->setText(ToQString(MessageText(ws_.localMessages, Msg::kLanguageName)));
}

}  // namespace kestrel::app
