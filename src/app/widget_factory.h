// Creating a control with its object name in one call.
#pragma once

#include <QWidget>

namespace kestrel::app {

template <typename Widget>
Widget* MakeControl(QWidget* parent, const char* name) {
  auto* widget = new Widget(parent);
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Red text, as the status and contact labels are drawn.
void PaintTextRed(QWidget* widget);

}  // namespace kestrel::app
