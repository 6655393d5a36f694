// How the core asks and tells the user things. The Qt program answers with real
// dialogs; the CLI and the tests answer from a script.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

class ConnectDialog;

class Interaction {
 public:
  virtual ~Interaction() = default;

  // A message box with one OK button and the program's title as caption.
  virtual void showMessage(const std::string& text) = 0;

  // Tells that a table's read lost blocks ("get data error (N blocks could
  // not be read)"). A message box by default; the CLI prints it and sets its
  // exit status from the read's report instead of counting it as a failure.
  virtual void showReadLoss(const std::string& text) { showMessage(text); }
  // A message box with one OK button and the given caption.
  virtual void showMessageBox(const std::string& caption, const std::string& text) = 0;

  // The open dialog with multiple selection; empty when the user cancels.
  virtual std::vector<std::string> chooseOpenFiles(const std::string& title) = 0;

  // A Yes/No question with the given caption; true for Yes. The default
  // answers No, for front ends that cannot ask.
  virtual bool askYesNo(const std::string& caption, const std::string& text) {
    (void)caption, (void)text;
    return false;
  }

  // A Yes/No question the user may also back out of (Esc, the close box):
  // nullopt then. The default asks askYesNo.
  virtual std::optional<bool> askYesNoOrCancel(const std::string& caption,
                                               const std::string& text) {
    return askYesNo(caption, text);
  }

  // A question answered by one of `buttons` (their captions, in order): the
  // index of the one chosen; nullopt when the user backs out (Esc, the close
  // box). The default backs out, for front ends that cannot ask.
  virtual std::optional<std::size_t> askChoice(const std::string& caption, const std::string& text,
                                               const std::vector<std::string>& buttons) {
    (void)caption, (void)text, (void)buttons;
    return std::nullopt;
  }

  // The save dialog (asking before an existing file is replaced); nullopt when
  // the user cancels. The default cancels.
  virtual std::optional<std::string> chooseSaveFile(const std::string& title,
                                                    const std::string& suggestedName) {
    (void)title, (void)suggestedName;
    return std::nullopt;
  }

  // The folder browser; nullopt when the user cancels. The default cancels.
  virtual std::optional<std::string> chooseFolder(const std::string& title) {
    (void)title;
    return std::nullopt;
  }

  // Shows the database connection dialog modally until it is closed: "ok"
  // calls dialog.bt1Click() (which closes it on success), "cancel" and the
  // window's close box dialog.bt2Click(). The default cancels.
  virtual void showConnectDialog(ConnectDialog& dialog);

  // Progress of a long loop, 0..100. The window moves its gauge and processes
  // pending events here.
  virtual void progress(int percent) = 0;
};

}  // namespace kestrel
