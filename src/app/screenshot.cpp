// Walks through the windows and saves a picture of each.
#include "app/screenshot.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPixmap>
#include <QTimer>

#include "app/main_window.h"
#include "app/translate_window.h"
#include "shell/main_form_actions.h"

namespace kestrel::app {
namespace {

// Lets the window system map and paint what was just shown.
void Settle() {
  QEventLoop loop;
  QTimer::singleShot(400, &loop, &QEventLoop::quit);
  loop.exec();
}

bool Save(QWidget* window, const QString& path) {
  Settle();
  return window->grab().save(path, "PNG");
}

}  // namespace

int RunScreenshotTour(Workspace& ws, ChooserSetup setup, const QString& dir) {
  QDir().mkpath(dir);
  bool ok = true;
  Tfrmlanguage chooser(ws, setup);
  chooser.show();
  ok &= Save(&chooser, dir + "/language.png");

  TFRMTRANSLATE editor(ws.englishMessages, ws.localMessages, setup.locallan, &chooser);
  editor.show();
  ok &= Save(&editor, dir + "/translate.png");
  editor.close();

  chooser.Button1Click();
  TForm1* form = chooser.mainForm();
  ok &= Save(form, dir + "/main.png");
  Edit2Enter(ws);
  for (char key : ws.settings.accessCode) Edit2KeyPress(ws, form->model(), key);
  form->syncFromModel();
  ok &= Save(form, dir + "/main_panel.png");

  // The About box is modal: picture it from inside its own event loop.
  QTimer::singleShot(400, [&] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      ok &= box->grab().save(dir + "/about.png", "PNG");
      box->close();
    } else {
      ok = false;
    }
  });
  form->BitBtn2Click();
  return ok ? 0 : 1;
}

}  // namespace kestrel::app
