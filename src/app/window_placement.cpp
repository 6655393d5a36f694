// Window sizes and positions: QScreen's available area and QSettings.
#include "app/window_placement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <algorithm>

namespace kestrel::app {
namespace {

// Room for the window manager's frame and title bar, before the window is
// shown and its real frame is known.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;

QSettings PlacementSettings() {
  return QSettings(QStringLiteral("kestrel"), QStringLiteral("kestrel"));
}

// Takes the screen under near, else the window's own screen, else the primary one; with no screen
// at all, a 1024x768 area at the origin.
QRect AvailableArea(const QWidget* window, const QPoint& near) {
  QScreen* screen = QGuiApplication::screenAt(near);
  if (screen == nullptr) screen = window->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

void PlaceOnScreen(QWidget* window, QSize preferred, const QString& key) {
  QSettings settings = PlacementSettings();
  const QSize savedSize = settings.value(key + QStringLiteral("/size")).toSize();
  const QVariant savedPos = settings.value(key + QStringLiteral("/pos"));
  // A saved size wins over preferred; an invalid QSize means none was stored.
  const QSize wanted = savedSize.isValid() ? savedSize : preferred;
  const QRect area = AvailableArea(window, savedPos.isValid() ? savedPos.toPoint() : window->pos());

  // The room left after the frame allowance, never below 200x150 however small the area: a
  // 1920x1040 area gives 1904x992.
  const QSize room(std::max(area.width() - kFrameWidth, 200),
                   std::max(area.height() - kFrameHeight, 150));
  // The size is capped by room and then raised to the minimum size, itself capped by room, so the
  // minimum size cannot push the window past the area.
  const QSize size = wanted.boundedTo(room).expandedTo(window->minimumSize().boundedTo(room));
  QPoint pos = savedPos.isValid()
                   ? savedPos.toPoint()
                   : QPoint(area.x() + (area.width() - size.width() - kFrameWidth) / 2,
                            area.y() + (area.height() - size.height() - kFrameHeight) / 2);
  // The max keeps the clamp's upper bound from falling below its lower bound when the window and
  // frame are wider than the area. For a 1920-wide area at x 0 and a width of 1904, the bound is
  // 1920 - 1904 - 16 = 0.
  pos.setX(std::clamp(pos.x(), area.left(),
                      std::max(area.left(), area.right() + 1 - size.width() - kFrameWidth)));
  pos.setY(std::clamp(pos.y(), area.top(),
                      std::max(area.top(), area.bottom() + 1 - size.height() - kFrameHeight)));
  window->resize(size);
  window->move(pos);
}

void KeepInsideScreen(QWidget* window) {
  const QRect frame = window->frameGeometry();
  const QRect area = AvailableArea(window, frame.center());
  if (area.contains(frame)) return;
  // Margins are what the frame adds to the window's size; the window shrinks until size plus
  // margins fits the area.
  const QSize margins = frame.size() - window->size();
  const QSize size = window->size().boundedTo(area.size() - margins);
  if (size != window->size()) window->resize(size);
  const QSize outer = size + margins;
  const int x =
      std::clamp(frame.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
  const int y =
      std::clamp(frame.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
  // The window is moved only when the clamped corner differs from the frame's.
  if (QPoint(x, y) != frame.topLeft()) window->move(x, y);
}

void RememberPlacement(const QWidget* window, const QString& key) {
  QSettings settings = PlacementSettings();
  // Stored under key/size and key/pos, the keys PlaceOnScreen reads.
  settings.setValue(key + QStringLiteral("/size"), window->size());
  settings.setValue(key + QStringLiteral("/pos"), window->pos());
}

}  // namespace kestrel::app
