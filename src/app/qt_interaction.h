// The core's Interaction answered with real dialogs: message boxes, the file
// dialogs, the connection dialog, and progress on the main window's gauge.
#pragma once

#include <functional>

#include "shell/interaction.h"

class QMessageBox;
class QProgressBar;
class QWidget;

namespace kestrel::app {

// Widens a message box so its caption shows whole in the title bar.
void FitCaption(QMessageBox& box);

class QtInteraction : public Interaction {
 public:
  QtInteraction(QWidget* parent, QProgressBar* gauge) : parent_(parent), gauge_(gauge) {}

  // The folder browser starts in this folder when it names one (the
  // workspace's exportDir); else, like every file dialog, in the folder last
  // used for its kind of file.
  void setExportFolder(const std::string* exportDir) { exportDir_ = exportDir; }
  // Called at each progress step, after the gauge moved, before events are
  // processed: the window shows there which table a long run is on.
  void setProgressHook(std::function<void()> hook) { progressHook_ = std::move(hook); }

  void showMessage(const std::string& text) override;  // caption "KESTREL"
  void showMessageBox(const std::string& caption, const std::string& text) override;
  std::vector<std::string> chooseOpenFiles(const std::string& title) override;
  bool askYesNo(const std::string& caption, const std::string& text) override;
  // Yes, No and Cancel; Esc and the close box cancel.
  std::optional<bool> askYesNoOrCancel(const std::string& caption,
                                       const std::string& text) override;
  // One push button per caption, in order; Esc and the close box back out.
  std::optional<std::size_t> askChoice(const std::string& caption, const std::string& text,
                                       const std::vector<std::string>& buttons) override;
  std::optional<std::string> chooseSaveFile(const std::string& title,
                                            const std::string& suggestedName) override;
  std::optional<std::string> chooseFolder(const std::string& title) override;
  // A new Tfrmdbconnect over the main window each time, shown modally; the
  // messages of its ok button come up over it.
  void showConnectDialog(ConnectDialog& dialog) override;
  // Moves the gauge and lets the window repaint and take input.
  void progress(int percent) override;

 private:
  QWidget* parent_;
  QProgressBar* gauge_;
  const std::string* exportDir_ = nullptr;
  std::function<void()> progressHook_;
};

}  // namespace kestrel::app
