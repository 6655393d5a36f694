// Wraps the front end's Interaction for a command on the main window: progress
// also moves the model's Gauge, so the gauge keeps its value after the command
// when the window shows the model again.
#pragma once

#include "shell/interaction.h"
#include "shell/main_form_model.h"

namespace kestrel {

class GaugeInteraction : public Interaction {
 public:
  GaugeInteraction(Interaction& inner, MainFormModel& form) : inner_(inner), form_(form) {}

  void showMessage(const std::string& text) override { inner_.showMessage(text); }
  void showMessageBox(const std::string& caption, const std::string& text) override {
    inner_.showMessageBox(caption, text);
  }
  std::vector<std::string> chooseOpenFiles(const std::string& title) override {
    return inner_.chooseOpenFiles(title);
  }
  bool askYesNo(const std::string& caption, const std::string& text) override {
    return inner_.askYesNo(caption, text);
  }
  std::optional<std::string> chooseSaveFile(const std::string& title,
                                            const std::string& suggestedName) override {
    return inner_.chooseSaveFile(title, suggestedName);
  }
  std::optional<std::string> chooseFolder(const std::string& title) override {
    return inner_.chooseFolder(title);
  }
  void progress(int percent) override {
    form_.Gauge = percent;
    inner_.progress(percent);
  }

 private:
  Interaction& inner_;
  MainFormModel& form_;
};

}  // namespace kestrel
