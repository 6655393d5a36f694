#include "shell/open_datafiles.h"

#include "datafile/block_map_scan.h"
#include "datafile/segment_header.h"

namespace kestrel {
namespace {

// A refused file: the program's own message, then the path and the reason,
// shown to the user and kept in the log.
void ReportRefusal(Workspace& ws, Interaction& ui, const std::string& message,
                   const OpenResult& result) {
  const std::string text = message + FileProblemText(result);
  ws.log.write(text);
  ui.showMessage(text);
}

void LogNotes(const Workspace& ws, const DatafileNotes& notes) {
  for (const std::string& note : notes) ws.log.write(note);
}

}  // namespace

OpenStage OpenAndMapDatafiles(Workspace& ws, const OpenRequest& request, Interaction& ui) {
  ws.fromSegmentHeaders = request.options.fromSegmentHeaders;
  ws.bootstrapSegmentHeader.reset();
  // Nothing of the table read last may steer this run's reads: an IOT's
  // index-block mode would make the dictionary tables' blocks unfindable.
  ws.iotMode = false;
  ws.blockList.clear();
  ws.nextBlockIndex = 0;
  ws.segHeaderFile = 0;
  ws.segHeaderBlock = 0;

  const OpenResult system = OpenSystemFile(ws.files, request.systemPath);
  LogNotes(ws, system.warnings);
  if (system.outcome == OpenOutcome::kOpenFailed) {
    ReportRefusal(ws, ui, ws.text(Msg::kFileOpenError), system);
    return OpenStage::kNothingOpened;
  }
  if (system.outcome == OpenOutcome::kBadBlockSize) {
    ReportRefusal(ws, ui, "get pagesize error", system);
    return OpenStage::kNothingOpened;
  }

  const ProgressCallback progress = [&ui](int percent) { ui.progress(percent); };
  const ScanEvents events{progress, [&] { ui.showMessage(ws.text(Msg::kPfsPageError)); }};
  const ScanOptions scan{request.options.skipFreeBlocks};
  if (!ws.fromSegmentHeaders) LogNotes(ws, ScanBlockMap(ws.files, 0, true, scan, events));

  const OpenResult users = OpenUserFiles(ws.files, request.userPaths);
  LogNotes(ws, users.warnings);
  if (users.outcome != OpenOutcome::kOk) {
    ReportRefusal(ws, ui, ws.text(Msg::kFileOpenError), users);
    return OpenStage::kBlockSizeKnown;
  }
  if (!ws.fromSegmentHeaders) {
    for (std::size_t i = 1; i < ws.files.dataFiles.size(); ++i) {
      LogNotes(ws, ScanBlockMap(ws.files, i, false, scan, events));
    }
  } else {
    LogNotes(ws, ProbeFileHeaders(ws.files, progress));
  }
  // Two files with one file number: extents and addresses naming it could
  // mean either, so neither is read.
  const OpenResult numbers = RefuseSharedFileNumbers(ws.files);
  if (numbers.outcome != OpenOutcome::kOk) {
    ReportRefusal(ws, ui, ws.text(Msg::kFileOpenError), numbers);
    return OpenStage::kBlockSizeKnown;
  }
  if (ws.fromSegmentHeaders) ws.bootstrapSegmentHeader = FindBootstrapSegmentHeader(ws.files);
  return OpenStage::kComplete;
}

}  // namespace kestrel
