// --screenshot DIR [SYSTEM [USER...]]: shows the chooser, the translation
// editor, the main window (before and after the professional panel is
// revealed), the About box and the connection dialog, and saves each as a PNG
// in DIR, to check the look on a machine with no one at it. Given datafiles, it also loads them and
// pictures the window showing SCOTT.EMP (or the first table of the first user).
#pragma once

#include <QString>
#include <QStringList>

#include "app/language_window.h"

namespace kestrel::app {

// Returns 0 when every picture was saved, 1 otherwise.
int RunScreenshotTour(Workspace& ws, ChooserSetup setup, const QString& dir,
                      const QStringList& datafiles = {});

}  // namespace kestrel::app
