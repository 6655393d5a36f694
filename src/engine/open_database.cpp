#include "engine/open_database.h"

#include "datafile/block_map_scan.h"
#include "datafile/segment_header.h"

namespace kestrel {
namespace {

void LogNotes(const EventLog& log, const DatafileNotes& notes) {
  for (const std::string& note : notes) log.write(note);
}

}  // namespace

OpenStage OpenDatabaseFiles(Database& db, const OpenRequest& request, const EventLog& log,
                            const MessageList& messages, const OpenEvents& events) {
  const auto refuse = [&](const std::string& message, const OpenResult& result) {
    const std::string text = message + FileProblemText(result);
    log.write(text);
    if (events.refused) events.refused(text);
  };
  db.fromSegmentHeaders = request.fromSegmentHeaders;
  db.bootstrapSegmentHeader.reset();

  const OpenResult system = OpenSystemFile(db.files, request.systemPath);
  LogNotes(log, system.warnings);
  if (system.outcome == OpenOutcome::kOpenFailed) {
    refuse(MessageText(messages, Msg::kFileOpenError), system);
    return OpenStage::kNothingOpened;
  }
  if (system.outcome == OpenOutcome::kBadBlockSize) {
    refuse("get pagesize error", system);
    return OpenStage::kNothingOpened;
  }

  const ScanEvents scanEvents{events.progress, [&] {
                                if (events.bitmapFailed) {
                                  events.bitmapFailed(MessageText(messages, Msg::kPfsPageError));
                                }
                              }};
  const ScanOptions scan{request.skipFreeBlocks};
  if (!db.fromSegmentHeaders) LogNotes(log, ScanBlockMap(db.files, 0, true, scan, scanEvents));

  const OpenResult users = OpenUserFiles(db.files, request.userPaths);
  LogNotes(log, users.warnings);
  if (users.outcome != OpenOutcome::kOk) {
    refuse(MessageText(messages, Msg::kFileOpenError), users);
    return OpenStage::kBlockSizeKnown;
  }
  if (!db.fromSegmentHeaders) {
    for (std::size_t i = 1; i < db.files.dataFiles.size(); ++i) {
      LogNotes(log, ScanBlockMap(db.files, i, false, scan, scanEvents));
    }
  } else {
    LogNotes(log, ProbeFileHeaders(db.files, events.progress));
  }
  const OpenResult numbers = RefuseSharedFileNumbers(db.files);
  if (numbers.outcome != OpenOutcome::kOk) {
    refuse(MessageText(messages, Msg::kFileOpenError), numbers);
    return OpenStage::kBlockSizeKnown;
  }
  if (db.fromSegmentHeaders) db.bootstrapSegmentHeader = FindBootstrapSegmentHeader(db.files);
  return OpenStage::kComplete;
}

}  // namespace kestrel
