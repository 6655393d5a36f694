// Opening a database's datafiles: the SYSTEM datafile and the user datafiles
// read-only, then their blocks mapped (full scan) or their headers probed and
// the bootstrap segment header found (segment-header mode).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/progress.h"
#include "common/status.h"
#include "datafile/datafile_set.h"
#include "engine/database.h"
#include "log/event_log.h"

namespace kestrel {

struct OpenRequest {
  std::string systemPath;
  std::vector<std::string> userPaths;
  bool fromSegmentHeaders = true;
  // Full scan: leave out the blocks the space bitmaps mark free.
  bool skipFreeBlocks = false;
  // No SYSTEM datafile: userPaths are all there is (systemPath unused), read
  // by a full scan whatever fromSegmentHeaders says; the first of them gives
  // block size and byte order.
  bool withoutSystemFile = false;
};

struct OpenEvents {
  // A refused file: which, and why (outcome kOpenFailed or kBadBlockSize).
  // Nothing of it is logged here: the face makes its message (RefusalText),
  // logs it and shows it.
  std::function<void(const OpenResult& refusal)> refused;
  ProgressCallback progress;  // of each file's scan or probe
  // A space bitmap block could not be applied.
  std::function<void()> bitmapFailed;
  // The SYSTEM datafile (without one, the first user datafile) is open and
  // gives the block size and byte order; the user datafiles come next.
  std::function<void()> blockSizeKnown;
};

// The program's message for a refused file: "get pagesize error" for a
// SYSTEM datafile whose block size is unknown, else fileOpenError (the
// face's words for a file that cannot be used), then "<path>: <reason>".
std::string RefusalText(const OpenResult& refusal, std::string_view fileOpenError);

// Opens and maps the files of request into db (its dictionary untouched);
// without a SYSTEM datafile the first user datafile takes its place in the
// set, and each file's space management is judged from its own blocks;
// warnings and notes of the datafile layer go to log. Two files with one
// file number are refused: addresses naming it could mean either. A refusal
// ends the opening after events.refused, and comes back as the Status
// (kOpenFailed, or kBadBlockSize for a SYSTEM datafile whose block size is
// unknown) with "<path>: <reason>".
Status OpenDatabaseFiles(LoadedDatabase& db, const OpenRequest& request, const EventLog& log,
                            const OpenEvents& events);

}  // namespace kestrel
