#include "dictionary/load_dictionary.h"

#include <string>

#include "datafile/block_map_scan.h"
#include "datafile/segment_header.h"

namespace kestrel {
namespace {

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

bool OpenAndMapDatafiles(Workspace& ws, MainFormModel& form, Interaction& ui) {
  const ProfessionalOptions options = OptionsFromForm(form);
  ws.fromSegmentHeaders = options.fromSegmentHeaders;
  ws.bootstrapSegmentHeader.reset();

  const std::string systemPath = Trim(form.Edit1);
  const OpenResult system = OpenSystemFile(ws.files, systemPath);
  if (system.outcome == OpenOutcome::kOpenFailed) {
    ws.log.write(system.detail);
    ui.showMessage(ws.text(Msg::kFileOpenError));
    return false;
  }
  if (system.outcome == OpenOutcome::kBadBlockSize) {
    ui.showMessage("get pagesize error");
    return false;
  }
  form.BitBtn1Enabled = false;  // the SYSTEM datafile is chosen once per program run

  auto progress = [&](int percent) {
    form.Gauge = percent;
    ui.progress(percent);
  };
  ScanEvents events{progress, [&] { ui.showMessage(ws.text(Msg::kPfsPageError)); }};
  const ScanOptions scan{options.skipFreeBlocks};
  if (!ws.fromSegmentHeaders) ScanBlockMap(ws.files, 0, true, scan, events);

  const OpenResult users = OpenUserFiles(ws.files, form.ListBox1);
  if (users.outcome != OpenOutcome::kOk) {
    ws.log.write(users.detail);
    ui.showMessage(ws.text(Msg::kFileOpenError) + users.failedPath);
    return false;
  }
  if (!ws.fromSegmentHeaders) {
    for (std::size_t i = 1; i < ws.files.dataFiles.size(); ++i) {
      ScanBlockMap(ws.files, i, false, scan, events);
    }
  } else {
    ProbeFileHeaders(ws.files, progress);
    ws.bootstrapSegmentHeader = FindBootstrapSegmentHeader(ws.files);
  }
  return true;
}

void LoadDictionary(Workspace& ws, MainFormModel& form, Interaction& ui) {
  if (!OpenAndMapDatafiles(ws, form, ui)) return;
  if (ws.fromSegmentHeaders && !ws.bootstrapSegmentHeader) {
    // Without the bootstrap cluster's segment header the first dictionary
    // table (COL$, data object 2) cannot be read.
    ws.log.write("no segment header with data object 2 in the SYSTEM datafile");
    ui.showMessage(ws.text(Msg::kGetTableId) + "2" + ws.text(Msg::kDataError));
    return;
  }
  std::string summary = "opened " + std::to_string(ws.files.dataFiles.size()) +
                        " datafiles, block size " + std::to_string(ws.files.blockSize) +
                        (ws.files.byteSwap ? ", big-endian" : ", little-endian");
  ws.log.write(summary);
}

}  // namespace kestrel
