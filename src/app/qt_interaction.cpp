// Message boxes, file dialogs and the connection dialog for the core's commands.
#include "app/qt_interaction.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressBar>
#include <utility>

#include "app/connect_dialog_window.h"

#include "app/qt_text.h"

namespace kestrel::app {

void QtInteraction::showMessage(const std::string& text) { showMessageBox("KESTREL", text); }

void QtInteraction::showMessageBox(const std::string& caption, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, ToQString(caption), DisplayLines(text), QMessageBox::Ok,
                  parent_);
  box.exec();
}

std::vector<std::string> QtInteraction::chooseOpenFiles(const std::string& title) {
  std::vector<std::string> chosen;
  for (const QString& path : QFileDialog::getOpenFileNames(parent_, ToQString(title))) {
    chosen.push_back(ToStdString(path));
  }
  return chosen;
}

bool QtInteraction::askYesNo(const std::string& caption, const std::string& text) {
  return QMessageBox::question(parent_, ToQString(caption), DisplayLines(text),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::optional<std::string> QtInteraction::chooseSaveFile(const std::string& title,
                                                         const std::string& suggestedName) {
  // The dialog asks before it lets an existing file be replaced.
  const QString path =
      QFileDialog::getSaveFileName(parent_, ToQString(title), ToQString(suggestedName));
  if (path.isEmpty()) return std::nullopt;
  return ToStdString(path);
}

std::optional<std::string> QtInteraction::chooseFolder(const std::string& title) {
  const QString path = QFileDialog::getExistingDirectory(parent_, ToQString(title));
  if (path.isEmpty()) return std::nullopt;
  return ToStdString(path);
}

void QtInteraction::showConnectDialog(ConnectDialog& dialog) {
  Tfrmdbconnect window(dialog, parent_);
  // The dialog stays on top of the main window: "connection failure" must be
  // its child to be seen above it.
  QWidget* const mainWindow = std::exchange(parent_, &window);
  window.exec();
  parent_ = mainWindow;
}

void QtInteraction::progress(int percent) {
  if (gauge_) gauge_->setValue(percent);
  QCoreApplication::processEvents();
}

}  // namespace kestrel::app
