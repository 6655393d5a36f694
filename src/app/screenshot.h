// --screenshot DIR [--node A/B/C] [SYSTEM [USER...]]: shows the chooser, the
// translation editor, the main window (before and after the professional
// panel is revealed), the About box and the connection dialog, and saves each
// as a PNG in DIR, to check the look on a machine with no one at it. Given
// datafiles, it also loads them and pictures the window showing the tree node
// at the path (default SCOTT/TABLE/EMP; a missing step takes the first child).
#pragma once

#include <QString>
#include <QStringList>

#include "app/language_window.h"

namespace kestrel::app {

// Returns 0 when every picture was saved, 1 otherwise.
int RunScreenshotTour(Workspace& ws, ChooserSetup setup, const QString& dir,
                      const QStringList& datafiles = {},
                      const QStringList& nodePath = {"SCOTT", "TABLE", "EMP"},
                      bool withoutSystemFile = false);

}  // namespace kestrel::app
