// kestrel: the desktop program. Starts the language chooser as the main window
// and runs the event loop; `--screenshot DIR [--node A/B/C] [--no-system]
// [DATAFILES]` saves pictures of the windows.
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
    QStringList rest = arguments.mid(3);
    QString node = QStringLiteral("SCOTT/TABLE/EMP");
    if (rest.size() >= 2 && rest[0] == QStringLiteral("--node")) {
      node = rest[1];
      rest = rest.mid(2);
    }
    const bool withoutSystemFile = !rest.isEmpty() && rest[0] == QStringLiteral("--no-system");
    if (withoutSystemFile) rest = rest.mid(1);
    return kestrel::app::RunScreenshotTour(workspace, {}, arguments[2], rest, node.split('/'),
                                           withoutSystemFile);
  }

  kestrel::app::Tfrmlanguage chooser(workspace);
  chooser.show();
  return QApplication::exec();
}
