// An Interaction that passes everything to another one. Wrappers that change
// one thing (move the model's gauge, count the messages shown) derive from it
// and override only that.
#pragma once

#include "shell/interaction.h"

namespace kestrel {

// Every virtual of Interaction is overridden here, including those Interaction gives defaults for
// (askYesNo, askChoice, chooseSaveFile, chooseFolder, showConnectDialog). A wrapper therefore gets
// the inner front end's answers rather than base defaults that answer No or cancel. A derived
// class overrides one method and calls ForwardingInteraction's version to pass the call on.
class ForwardingInteraction : public Interaction {
 public:
  explicit ForwardingInteraction(Interaction& inner) : inner_(inner) {}

  void showMessage(const std::string& text) override { inner_.showMessage(text); }
  void showMessageBox(const std::string& caption, const std::string& text) override {
    inner_.showMessageBox(caption, text);
  }
  // Forwarded to the inner showReadLoss, not showMessage, so a front end that treats read losses
  // apart (the CLI) keeps doing so when wrapped.
  void showReadLoss(const std::string& text) override { inner_.showReadLoss(text); }
  std::vector<std::string> chooseOpenFiles(const std::string& title) override {
    return inner_.chooseOpenFiles(title);
  }
  bool askYesNo(const std::string& caption, const std::string& text) override {
    return inner_.askYesNo(caption, text);
  }
  std::optional<bool> askYesNoOrCancel(const std::string& caption,
                                       const std::string& text) override {
    // Forwarded directly, so the inner front end's nullopt for backing out reaches the caller
    // instead of the base default, which routes through askYesNo.
    return inner_.askYesNoOrCancel(caption, text);
  }
  std::optional<std::size_t> askChoice(const std::string& caption, const std::string& text,
                                       const std::vector<std::string>& buttons) override {
    return inner_.askChoice(caption, text, buttons);
  }
  std::optional<std::string> chooseSaveFile(const std::string& title,
                                            const std::string& suggestedName) override {
    return inner_.chooseSaveFile(title, suggestedName);
  }
  std::optional<std::string> chooseFolder(const std::string& title) override {
    return inner_.chooseFolder(title);
  }
  void showConnectDialog(ConnectDialog& dialog) override { inner_.showConnectDialog(dialog); }
  void progress(int percent) override { inner_.progress(percent); }

 private:
  // Not owned: the wrapped Interaction must outlive this wrapper.
  Interaction& inner_;
};

}  // namespace kestrel
