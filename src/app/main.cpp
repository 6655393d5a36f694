// kestrel: the desktop program. Starts the language chooser as the main window
// and runs the event loop; `--screenshot DIR [DATAFILES]` saves pictures of the windows.
#include <QApplication>
#include <QStyleFactory>

#include "app/language_window.h"
#include "app/screenshot.h"
#include "shell/workspace.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  kestrel::Workspace workspace;

  const QStringList arguments = QApplication::arguments();
  if (arguments.size() >= 3 && arguments[1] == QStringLiteral("--screenshot")) {
    return kestrel::app::RunScreenshotTour(workspace, {}, arguments[2], arguments.mid(3));
  }

  kestrel::app::Tfrmlanguage chooser(workspace);
  chooser.show();
  return QApplication::exec();
}
