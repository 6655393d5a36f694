// An Interaction that answers from a script and records what it was told.
#pragma once

#include <deque>
#include <optional>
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
  // Answers of Yes/No questions, save dialogs and folder browsers, in order;
  // when a list runs out the answer is No / cancel.
  std::deque<bool> yesNoAnswers;
  std::deque<std::optional<std::string>> saveAnswers;
  std::deque<std::optional<std::string>> folderAnswers;
  std::vector<std::string> questions;  // caption + "|" + text of each Yes/No question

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
  bool askYesNo(const std::string& caption, const std::string& text) override {
    questions.push_back(caption + "|" + text);
    return Next(yesNoAnswers, false);
  }
  std::optional<std::string> chooseSaveFile(const std::string& title,
                                            const std::string&) override {
    dialogTitles.push_back(title);
    return Next(saveAnswers, std::optional<std::string>());
  }
  std::optional<std::string> chooseFolder(const std::string& title) override {
    dialogTitles.push_back(title);
    return Next(folderAnswers, std::optional<std::string>());
  }
  void progress(int percent) override { percents.push_back(percent); }

 private:
  template <typename T>
  static T Next(std::deque<T>& answers, T otherwise) {
    if (answers.empty()) return otherwise;
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }
};

}  // namespace kestrel::test_util
