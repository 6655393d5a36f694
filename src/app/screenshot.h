// --screenshot DIR: shows the chooser, the translation editor, the main window
// (before and after the professional panel is revealed) and the About box, and
// saves each as a PNG in DIR, to check the look on a machine with no one at it.
#pragma once

#include <QString>

#include "app/language_window.h"

namespace kestrel::app {

// Returns 0 when every picture was saved, 1 otherwise.
int RunScreenshotTour(Workspace& ws, ChooserSetup setup, const QString& dir);

}  // namespace kestrel::app
