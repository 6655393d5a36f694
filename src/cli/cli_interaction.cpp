#include "cli/cli_interaction.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "cli/terminal_text.h"

namespace kestrel::cli {

CliInteraction::CliInteraction() : terminal_(::isatty(STDERR_FILENO) == 1) {}

CliInteraction::~CliInteraction() { endProgressLine(); }

void CliInteraction::endProgressLine() {
  if (progressShown_) std::fputc('\n', stderr);
  progressShown_ = false;
}

void CliInteraction::showMessage(const std::string& text) {
  endProgressLine();
  std::fprintf(stderr, "%s\n", TerminalText(text, true).c_str());
  ++messages_;
}

void CliInteraction::showReadLoss(const std::string& text) {
  endProgressLine();
  std::fprintf(stderr, "%s\n", TerminalText(text, true).c_str());
}

void CliInteraction::showMessageBox(const std::string& caption, const std::string& text) {
  endProgressLine();
  std::fprintf(stderr, "%s: %s\n", TerminalText(caption).c_str(),
               TerminalText(text, true).c_str());
  ++messages_;
}

std::vector<std::string> CliInteraction::chooseOpenFiles(const std::string&) { return {}; }

void CliInteraction::progress(int percent) {
  if (!terminal_) return;
  constexpr int kWidth = 40;
  const int filled = percent * kWidth / 100;
  std::fprintf(stderr, "\r[%-*s] %3d%%", kWidth, std::string(filled, '#').c_str(), percent);
  std::fflush(stderr);
  progressShown_ = true;
  if (percent >= 100) {
    // Wipe the finished bar so the command's own output starts on a clean line.
    std::fprintf(stderr, "\r%*s\r", kWidth + 8, "");
    progressShown_ = false;
  }
}

}  // namespace kestrel::cli
