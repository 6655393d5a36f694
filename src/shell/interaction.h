// How the core asks and tells the user things. The Qt program answers with real
// dialogs; the CLI and the tests answer from a script.
#pragma once

#include <string>
#include <vector>

namespace kestrel {

class Interaction {
 public:
  virtual ~Interaction() = default;

  // A message box with one OK button and the program's title as caption.
  virtual void showMessage(const std::string& text) = 0;

  // A message box with one OK button and the given caption.
  virtual void showMessageBox(const std::string& caption, const std::string& text) = 0;

  // The open dialog with multiple selection; empty when the user cancels.
  virtual std::vector<std::string> chooseOpenFiles(const std::string& title) = 0;

  // Progress of a long loop, 0..100. The window moves its gauge and processes
  // pending events here.
  virtual void progress(int percent) = 0;
};

}  // namespace kestrel
