// Wraps the front end's Interaction for a command on the main window: progress
// also moves the model's Gauge, so the gauge keeps its value after the command
// when the window shows the model again.
#pragma once

#include "shell/forwarding_interaction.h"
#include "shell/main_form_model.h"

namespace kestrel {

class GaugeInteraction : public ForwardingInteraction {
 public:
  GaugeInteraction(Interaction& inner, MainFormModel& form)
      : ForwardingInteraction(inner), form_(form) {}

  void progress(int percent) override {
    form_.Gauge = percent;
    ForwardingInteraction::progress(percent);
  }

 private:
  MainFormModel& form_;
};

}  // namespace kestrel
