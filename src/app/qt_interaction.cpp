// Message boxes, file dialogs and the connection dialog for the core's commands.
#include "app/qt_interaction.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <utility>

#include "app/connect_dialog_window.h"
#include "app/qt_text.h"

namespace kestrel::app {

// While a long command shows the busy cursor, a dialog it opens takes the
// normal one: the user is asked something, nothing is running.
class NormalCursor {
 public:
  NormalCursor() : pushed_(QApplication::overrideCursor() != nullptr) {
    if (pushed_) QApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~NormalCursor() {
    if (pushed_) QApplication::restoreOverrideCursor();
  }
  NormalCursor(const NormalCursor&) = delete;
  NormalCursor& operator=(const NormalCursor&) = delete;

 private:
  bool pushed_;
};

// A message box is at least as wide as its caption, so the caption is read whole.
void FitCaption(QMessageBox& box) {
  const int captionWidth = box.fontMetrics().horizontalAdvance(box.windowTitle()) + 120;
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
}

void QtInteraction::showMessage(const std::string& text) { showMessageBox("KESTREL", text); }

void QtInteraction::showMessageBox(const std::string& caption, const std::string& text) {
  const NormalCursor normal;
  QMessageBox box(QMessageBox::NoIcon, ToQString(caption), DisplayLines(text), QMessageBox::Ok,
                  parent_);
  FitCaption(box);
  box.exec();
}

namespace {

// The kinds of file the dialogs choose; each starts where the last of its kind was chosen.
const QString kDatafileFolder = QStringLiteral("folders/datafiles");
const QString kTextFolder = QStringLiteral("folders/text");
const QString kExportFolder = QStringLiteral("folders/export");

QString LastFolder(const QString& kind) {
  const QString folder =
      QSettings(QStringLiteral("kestrel"), QStringLiteral("kestrel")).value(kind).toString();
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::currentPath();
}

void RememberFolder(const QString& kind, const QString& folder) {
  QSettings(QStringLiteral("kestrel"), QStringLiteral("kestrel")).setValue(kind, folder);
}

}  // namespace

std::vector<std::string> QtInteraction::chooseOpenFiles(const std::string& title) {
  const NormalCursor normal;
  std::vector<std::string> chosen;
  const QStringList paths =
      QFileDialog::getOpenFileNames(parent_, ToQString(title), LastFolder(kDatafileFolder));
  for (const QString& path : paths) chosen.push_back(ToStdString(path));
  if (!paths.isEmpty()) RememberFolder(kDatafileFolder, QFileInfo(paths.front()).absolutePath());
  return chosen;
}

bool QtInteraction::askYesNo(const std::string& caption, const std::string& text) {
  const NormalCursor normal;
  QMessageBox box(QMessageBox::Question, ToQString(caption), DisplayLines(text),
                  QMessageBox::Yes | QMessageBox::No, parent_);
  // Esc (or the close box) is neither answer: it takes the button that does
  // the least, No. A caller whose No does something sets that apart itself.
  box.setEscapeButton(QMessageBox::No);
  box.setDefaultButton(QMessageBox::Yes);
  FitCaption(box);
  return box.exec() == QMessageBox::Yes;
}

std::optional<bool> QtInteraction::askYesNoOrCancel(const std::string& caption,
                                                    const std::string& text) {
  const NormalCursor normal;
  QMessageBox box(QMessageBox::Question, ToQString(caption), DisplayLines(text),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent_);
  box.setEscapeButton(QMessageBox::Cancel);
  box.setDefaultButton(QMessageBox::Yes);
  FitCaption(box);
  const int answer = box.exec();
  if (answer == QMessageBox::Cancel) return std::nullopt;
  return answer == QMessageBox::Yes;
}

std::optional<std::size_t> QtInteraction::askChoice(const std::string& caption,
                                                    const std::string& text,
                                                    const std::vector<std::string>& buttons) {
  const NormalCursor normal;
  QMessageBox box(QMessageBox::Question, ToQString(caption), DisplayLines(text),
                  QMessageBox::NoButton, parent_);
  std::vector<QPushButton*> pushButtons;
  for (const std::string& button : buttons) {
    pushButtons.push_back(box.addButton(ToQString(button), QMessageBox::ActionRole));
  }
  // Without an escape button Esc would take the last one: it backs out instead.
  QPushButton* const escape = box.addButton(QMessageBox::Cancel);
  escape->hide();
  box.setEscapeButton(escape);
  if (!pushButtons.empty()) box.setDefaultButton(pushButtons.front());
  FitCaption(box);
  box.exec();
  for (std::size_t k = 0; k < pushButtons.size(); ++k) {
    if (box.clickedButton() == pushButtons[k]) return k;
  }
  return std::nullopt;
}

std::optional<std::string> QtInteraction::chooseSaveFile(const std::string& title,
                                                         const std::string& suggestedName) {
  const NormalCursor normal;
  // The program saves only text files. The dialog asks before it lets an
  // existing file be replaced; the name is used as typed (no suffix added).
  const QString start = LastFolder(kTextFolder) + QLatin1Char('/') + ToQString(suggestedName);
  const QString path =
      QFileDialog::getSaveFileName(parent_, ToQString(title), start, QStringLiteral("*.txt;;*"));
  if (path.isEmpty()) return std::nullopt;
  RememberFolder(kTextFolder, QFileInfo(path).absolutePath());
  return ToStdString(path);
}

std::optional<std::string> QtInteraction::chooseFolder(const std::string& title) {
  const NormalCursor normal;
  const QString exportDir = exportDir_ != nullptr ? ToQString(*exportDir_) : QString();
  const QString start =
      !exportDir.isEmpty() && QFileInfo(exportDir).isDir() ? exportDir : LastFolder(kExportFolder);
  const QString path = QFileDialog::getExistingDirectory(parent_, ToQString(title), start);
  if (path.isEmpty()) return std::nullopt;
  RememberFolder(kExportFolder, path);
  return ToStdString(path);
}

void QtInteraction::showConnectDialog(ConnectDialog& dialog) {
  const NormalCursor normal;
  Tfrmdbconnect window(dialog, parent_);
  // The dialog stays on top of the main window: "connection failure" must be
  // its child to be seen above it.
  QWidget* const mainWindow = std::exchange(parent_, &window);
  window.exec();
  parent_ = mainWindow;
}

void QtInteraction::progress(int percent) {
  if (gauge_) gauge_->setValue(percent);
  if (progressHook_) progressHook_();
  QCoreApplication::processEvents();
}

}  // namespace kestrel::app
