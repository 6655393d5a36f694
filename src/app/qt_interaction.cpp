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

void QtInteraction::progress(int percent) {
  if (gauge_) gauge_->setValue(percent);
  QCoreApplication::processEvents();
}

}  // namespace kestrel::app
