// Where the program's windows go on the desktop: sized and placed inside the
// available area of their screen, and remembered between runs.
#pragma once

#include <QSize>
#include <QString>

class QWidget;

namespace kestrel::app {

// Gives a top-level window the size and position it had when key was last
// remembered, else preferred centred; either way clamped so the whole window
// (with a title bar) lies inside its screen's available area.
void PlaceOnScreen(QWidget* window, QSize preferred, const QString& key);

// Once the window is shown and its real frame is known: shrinks and moves it
// so the frame lies inside the available area. Does nothing when it does.
void KeepInsideScreen(QWidget* window);

// Keeps the window's size and position under key for the next PlaceOnScreen.
void RememberPlacement(const QWidget* window, const QString& key);

}  // namespace kestrel::app
