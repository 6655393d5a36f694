/*
 * Opens the SYSTEM datafile, then the user datafiles, and either maps every block of each file
 * (full scan) or only probes file headers and looks for the bootstrap segment header
 * (segment-header mode). The returned stage tells how far it got: nothing opened, block size known
 * after the SYSTEM file, or complete.
 */
#include "dictionary/open_datafiles.h"

#include "datafile/block_map_scan.h"
#include "datafile/segment_header.h"

namespace kestrel {

OpenStage OpenAndMapDatafiles(Workspace& ws, const OpenRequest& request, Interaction& ui) {
  ws.fromSegmentHeaders = request.options.fromSegmentHeaders;
  // Cleared on every call, so a run that stops early keeps no header found by an earlier run.
  ws.bootstrapSegmentHeader.reset();

  const OpenResult system = OpenSystemFile(ws.files, request.systemPath);
  if (system.outcome == OpenOutcome::kOpenFailed) {
    ws.log.write(system.detail);
    ui.showMessage(ws.text(Msg::kFileOpenError));
    return OpenStage::kNothingOpened;
  }
  if (system.outcome == OpenOutcome::kBadBlockSize) {
    ui.showMessage("get pagesize error");
    return OpenStage::kNothingOpened;
  }

  const ProgressCallback progress = [&ui](int percent) { ui.progress(percent); };
  const ScanEvents events{progress, [&] { ui.showMessage(ws.text(Msg::kPfsPageError)); }};
  const ScanOptions scan{request.options.skipFreeBlocks};
  // In full-scan mode the SYSTEM file (index 0) is mapped before the user files are opened; the
  // loop below starts at index 1 for that reason.
  if (!ws.fromSegmentHeaders) ScanBlockMap(ws.files, 0, true, scan, events);

  const OpenResult users = OpenUserFiles(ws.files, request.userPaths);
  if (users.outcome != OpenOutcome::kOk) {
    ws.log.write(users.detail);
    ui.showMessage(ws.text(Msg::kFileOpenError) + users.failedPath);
    return OpenStage::kBlockSizeKnown;
  }
  if (!ws.fromSegmentHeaders) {
    for (std::size_t i = 1; i < ws.files.dataFiles.size(); ++i) {
      ScanBlockMap(ws.files, i, false, scan, events);
    }
  } else {
    ProbeFileHeaders(ws.files, progress);
    ws.bootstrapSegmentHeader = FindBootstrapSegmentHeader(ws.files);
  }
  return OpenStage::kComplete;
}

}  // namespace kestrel
