#include "cli/terminal_progress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace kestrel::cli {

TerminalProgress::TerminalProgress() : terminal_(::isatty(STDERR_FILENO) == 1) {}

TerminalProgress::~TerminalProgress() { endLine(); }

void TerminalProgress::endLine() {
  if (shown_) std::fputc('\n', stderr);
  shown_ = false;
}

void TerminalProgress::show(int percent) {
  if (!terminal_) return;
  constexpr int kWidth = 40;
  const int filled = percent * kWidth / 100;
  std::fprintf(stderr, "\r[%-*s] %3d%%", kWidth, std::string(filled, '#').c_str(), percent);
  std::fflush(stderr);
  shown_ = true;
  if (percent >= 100) {
    // Wipe the finished bar so the command's own output starts on a clean line.
    std::fprintf(stderr, "\r%*s\r", kWidth + 8, "");
    shown_ = false;
  }
}

}  // namespace kestrel::cli
