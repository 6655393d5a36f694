/*
 * Maps the panel's "from seg" and free-block checkboxes into ProfessionalOptions.
 */
#include "shell/main_form_model.h"

namespace kestrel {

ProfessionalOptions OptionsFromForm(const MainFormModel& form) {
  ProfessionalOptions options;
  options.fromSegmentHeaders = form.chkseghead;
  options.skipFreeBlocks = form.CheckBox4;
  return options;
}

}  // namespace kestrel
