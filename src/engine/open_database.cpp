/*
 * Opens the datafiles of one request into a LoadedDatabase in a fixed order: the first file, its
 * block map (full scan only), the user files, their block maps or header probes, the bigfile
 * numbering, and then the check for shared file numbers. Every refusal goes through one lambda,
 * which fires events.refused and turns the outcome into a Status. Without a SYSTEM datafile, each
 * file's assm flag is set afterwards from its own block map.
 */
#include "engine/open_database.h"

#include "datafile/block_format.h"
#include "datafile/block_map_scan.h"
#include "datafile/segment_header.h"
#include "engine/bigfile_numbers.h"

namespace kestrel {
namespace {

void LogNotes(const EventLog& log, const DatafileNotes& notes) {
  for (const std::string& note : notes) log.write(note);
}

// Without the dictionary's TS$ a file's space management is read off its
// own blocks: first-level bitmaps or an ASSM segment header exist only in
// automatically managed tablespaces.
void JudgeSpaceManagement(Trddatafile& file) {
  // Reset first, so a file with no such block ends as 0; the loop stops at the first match.
  file.assm = 0;
  for (const Trdblockinfo& entry : file.blockMap) {
    if (entry.blockType == block::kTypeFirstLevelBitmap ||
        entry.blockType == block::kTypeAssmSegmentHeader) {
      file.assm = 1;
      return;
    }
  }
}

}  // namespace

std::string RefusalText(const OpenResult& refusal, std::string_view fileOpenError) {
  // Only kBadBlockSize gets the fixed message; every other outcome uses the caller's text, and
  // FileProblemText appends the file and reason in both cases.
  const std::string_view message =
      refusal.outcome == OpenOutcome::kBadBlockSize ? "get pagesize error" : fileOpenError;
  return std::string(message) + FileProblemText(refusal);
}

Status OpenDatabaseFiles(LoadedDatabase& db, const OpenRequest& request, const EventLog& log,
                         const OpenEvents& events) {
  const auto refuse = [&](const OpenResult& result) {
    if (events.refused) events.refused(result);
    return Status(result.outcome == OpenOutcome::kBadBlockSize ? StatusCode::kBadBlockSize
                                                               : StatusCode::kOpenFailed,
                  FileProblemText(result));
  };
  // Segment-header mode needs the SYSTEM datafile, so a request without one is always read by a
  // full scan.
  db.fromSegmentHeaders = request.fromSegmentHeaders && !request.withoutSystemFile;
  db.withoutSystemFile = request.withoutSystemFile;
  // Reset so nothing from an earlier opening of db survives into this one.
  db.bootstrapSegmentHeader.reset();
  db.guessedGroups.clear();

  // Without a SYSTEM datafile the first user datafile fixes block size and
  // byte order and sits where the SYSTEM datafile would.
  std::vector<std::string> userPaths = request.userPaths;
  std::string firstPath = request.systemPath;
  if (request.withoutSystemFile) {
    firstPath = userPaths.empty() ? std::string() : userPaths.front();
    // The first user path now stands in the SYSTEM datafile's place, so it is taken off the list
    // and not opened twice.
    if (!userPaths.empty()) userPaths.erase(userPaths.begin());
  }
  const OpenResult system = OpenSystemFile(db.files, firstPath);
  LogNotes(log, system.warnings);
  if (system.outcome != OpenOutcome::kOk) {
    return refuse(system);
  }
  if (events.blockSizeKnown) events.blockSizeKnown();

  const ScanEvents scanEvents{events.progress, events.bitmapFailed};
  const ScanOptions scan{request.skipFreeBlocks};
  // The first file is mapped before any user file opens, as index 0 with the system flag set.
  if (!db.fromSegmentHeaders) LogNotes(log, ScanBlockMap(db.files, 0, true, scan, scanEvents));

  const OpenResult users = OpenUserFiles(db.files, userPaths);
  LogNotes(log, users.warnings);
  if (users.outcome != OpenOutcome::kOk) {
    return refuse(users);
  }
  if (!db.fromSegmentHeaders) {
    // Starts at 1 because index 0 was mapped above.
    for (std::size_t i = 1; i < db.files.dataFiles.size(); ++i) {
      LogNotes(log, ScanBlockMap(db.files, i, false, scan, scanEvents));
    }
  } else {
    LogNotes(log, ProbeFileHeaders(db.files, events.progress));
  }
  if (!db.withoutSystemFile) NumberBigfileSystemFile(db.files, log);
  // Runs only after every file is open and numbered, since two files sharing one number can only
  // be seen once all are known.
  const OpenResult numbers = RefuseSharedFileNumbers(db.files);
  if (numbers.outcome != OpenOutcome::kOk) {
    return refuse(numbers);
  }
  // Only in segment-header mode, which by the rule above always has a SYSTEM datafile.
  if (db.fromSegmentHeaders) db.bootstrapSegmentHeader = FindBootstrapSegmentHeader(db.files);
  if (db.withoutSystemFile) {
    for (Trddatafile& file : db.files.dataFiles) JudgeSpaceManagement(file);
  }
  return Status::Ok();
}

}  // namespace kestrel
