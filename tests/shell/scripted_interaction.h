// An Interaction that answers from a script and records what it was told.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "shell/interaction.h"

namespace kestrel::test_util {

class ScriptedInteraction : public Interaction {
 public:
  // Answers of the open dialog, in order; an empty answer is a cancel.
  std::deque<std::vector<std::string>> openAnswers;
  std::vector<std::string> dialogTitles;
  std::vector<std::string> messages;
  std::vector<int> percents;

  void showMessage(const std::string& text) override { messages.push_back(text); }
  void showMessageBox(const std::string& caption, const std::string& text) override {
    messages.push_back(caption + "|" + text);
  }
  std::vector<std::string> chooseOpenFiles(const std::string& title) override {
    dialogTitles.push_back(title);
    if (openAnswers.empty()) return {};
    std::vector<std::string> answer = std::move(openAnswers.front());
    openAnswers.pop_front();
    return answer;
  }
  void progress(int percent) override { percents.push_back(percent); }
};

}  // namespace kestrel::test_util
