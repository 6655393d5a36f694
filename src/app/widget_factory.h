// Creating a control with its object name in one call.
#pragma once

#include <QPalette>
#include <QWidget>

namespace kestrel::app {

template <typename Widget>
Widget* MakeControl(QWidget* parent, const char* name) {
  auto* widget = new Widget(parent);
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Red text, as the status and contact labels are drawn.
inline void PaintTextRed(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, Qt::red);
  widget->setPalette(palette);
}

}  // namespace kestrel::app
