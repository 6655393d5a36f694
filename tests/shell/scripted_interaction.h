// An Interaction that answers from a script and records what it was told.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "shell/connect_dialog.h"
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
  // Answers of questions with buttons of their own (the index of the button,
  // nullopt backing out), in order; when they run out the user backs out.
  // Each is recorded in questions too, its buttons after another "|".
  std::deque<std::optional<std::size_t>> choiceAnswers;
  // Servers typed into the connection dialog, one per "ok" press (user and
  // password from connectUser / connectPassword); when they run out the
  // dialog is cancelled. connectDialogs counts the dialogs shown.
  std::deque<std::string> connectAnswers;
  std::string connectUser = "user";
  std::string connectPassword;
  int connectDialogs = 0;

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
  std::optional<std::size_t> askChoice(const std::string& caption, const std::string& text,
                                       const std::vector<std::string>& buttons) override {
    std::string question = caption + "|" + text + "|";
    for (const std::string& button : buttons) question += "[" + button + "]";
    questions.push_back(question);
    return Next(choiceAnswers, std::optional<std::size_t>());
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
  void showConnectDialog(ConnectDialog& dialog) override {
    ++connectDialogs;
    EXPECT_TRUE(dialog.Edit3.empty()) << "the password box starts empty";
    while (!dialog.closed() && !connectAnswers.empty()) {
      dialog.Edit1 = Next(connectAnswers, std::string());
      dialog.Edit2 = connectUser;
      dialog.Edit3 = connectPassword;
      dialog.bt1Click();
    }
    if (!dialog.closed()) dialog.bt2Click();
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
