/*
 * Prints the core's messages to stderr, first ending any progress line so the text does not land
 * on it. Messages and message boxes count toward reportedFailure; read losses do not. No file is
 * ever chosen.
 */
#include "cli/cli_interaction.h"

#include <cstdio>
#include <string>

#include "cli/terminal_text.h"

namespace kestrel::cli {

void CliInteraction::showMessage(const std::string& text) {
  progress_.endLine();
  std::fprintf(stderr, "%s\n", TerminalText(text, true).c_str());
  ++messages_;
}

void CliInteraction::showReadLoss(const std::string& text) {
  progress_.endLine();
  std::fprintf(stderr, "%s\n", TerminalText(text, true).c_str());
}

void CliInteraction::showMessageBox(const std::string& caption, const std::string& text) {
  progress_.endLine();
  std::fprintf(stderr, "%s: %s\n", TerminalText(caption).c_str(),
               TerminalText(text, true).c_str());
  ++messages_;
}

std::vector<std::string> CliInteraction::chooseOpenFiles(const std::string&) { return {}; }

void CliInteraction::progress(int percent) { progress_.show(percent); }

}  // namespace kestrel::cli
