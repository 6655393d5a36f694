// Tfrmlanguage, the language chooser: English or the local texts of locallan,
// the way into the translation editor, and the start of the main window.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

#include "i18n/locallan.h"
#include "i18n/system_language.h"
#include "shell/workspace.h"

class QPushButton;
class QRadioButton;
class QTranslator;

namespace kestrel::app {

class TForm1;

// What the chooser takes from the system; tests give their own.
struct ChooserSetup {
  LocallanPaths locallan = LocallanPaths::Default();
  std::int16_t systemLangId = SystemLangId();
};

class Tfrmlanguage : public QWidget {
  Q_OBJECT

 public:
  explicit Tfrmlanguage(Workspace& ws, ChooserSetup setup = {}, QWidget* parent = nullptr);
  ~Tfrmlanguage() override;

  // The main window once Button1 has opened it.
  TForm1* mainForm() const { return mainForm_.get(); }

  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QPushButton* Button1;
  QPushButton* Button2;

 public slots:
  void Button1Click();
  void Button2Click();

 protected:
  // Enter presses the focused button, or KESTREL from the radio buttons.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FormCreate();
  // Qt's own texts (standard buttons, file dialogs) in the chosen language:
  // the system's language for the local choice, English otherwise.
  void useQtTranslations(bool local);

  Workspace& ws_;
  ChooserSetup setup_;
  std::unique_ptr<QTranslator> qtTexts_;
  std::unique_ptr<TForm1> mainForm_;
};

}  // namespace kestrel::app
