// The command-line tool's side of the core's questions: messages go to stderr,
// progress is a bar on stderr when it is a terminal, nothing is ever chosen.
#pragma once

#include "cli/terminal_progress.h"
#include "shell/interaction.h"

namespace kestrel::cli {

class CliInteraction : public Interaction {
 public:

  void showMessage(const std::string& text) override;
  void showMessageBox(const std::string& caption, const std::string& text) override;
  // Printed like a message; the exit status comes from the read's report.
  void showReadLoss(const std::string& text) override;
  std::vector<std::string> chooseOpenFiles(const std::string& title) override;
  void progress(int percent) override;

  // True once any message was shown: the command did not do its whole job.
  bool reportedFailure() const { return messages_ > 0; }

 private:
  TerminalProgress progress_;
  int messages_ = 0;
};

}  // namespace kestrel::cli
