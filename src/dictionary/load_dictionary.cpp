#include "dictionary/load_dictionary.h"

#include <string>

#include "dictionary/open_datafiles.h"
#include "shell/gauge_interaction.h"

namespace kestrel {
namespace {

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

void LoadDictionary(Workspace& ws, MainFormModel& form, Interaction& frontEnd) {
  GaugeInteraction ui(frontEnd, form);
  const OpenRequest request{Trim(form.Edit1), form.ListBox1, OptionsFromForm(form)};
  const OpenStage stage = OpenAndMapDatafiles(ws, request, ui);
  // Once the block size is known the SYSTEM datafile stays the one of this run.
  if (stage != OpenStage::kNothingOpened) form.BitBtn1Enabled = false;
  if (stage != OpenStage::kComplete) return;

  if (ws.fromSegmentHeaders && !ws.bootstrapSegmentHeader) {
    // Without the bootstrap cluster's segment header the first dictionary
    // table (COL$, data object 2) cannot be read.
    ws.log.write("no segment header with data object 2 in the SYSTEM datafile");
    ui.showMessage(ws.text(Msg::kGetTableId) + "2" + ws.text(Msg::kDataError));
    return;
  }
  ws.log.write("opened " + std::to_string(ws.files.dataFiles.size()) + " datafiles, block size " +
               std::to_string(ws.files.blockSize) +
               (ws.files.byteSwap ? ", big-endian" : ", little-endian"));
}

}  // namespace kestrel
