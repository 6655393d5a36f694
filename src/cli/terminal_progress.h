// A progress bar on stderr when it is a terminal; nothing otherwise.
#pragma once

namespace kestrel::cli {

class TerminalProgress {
 public:
  TerminalProgress();
  ~TerminalProgress();
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  void show(int percent);
  // Ends a bar still shown, so a message starts on its own line.
  void endLine();

 private:
  bool terminal_;
  bool shown_ = false;
};

}  // namespace kestrel::cli
