// Message boxes and the open dialog for the core's commands.
#include "app/qt_interaction.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressBar>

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

void QtInteraction::progress(int percent) {
  if (gauge_) gauge_->setValue(percent);
  QCoreApplication::processEvents();
}

}  // namespace kestrel::app
