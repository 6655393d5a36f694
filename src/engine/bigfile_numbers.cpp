/*
 * Gives bigfile datafiles, which the datafile layer leaves numbered 0, their absolute file
 * numbers. The SYSTEM file is numbered 1 directly, before the dictionary is read. The rest are
 * numbered afterwards by matching them against FILE$ rows of tablespaces that TS$ marks bigfile.
 */
#include "engine/bigfile_numbers.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kestrel {

void NumberBigfileSystemFile(DatafileSet& files, const EventLog& log) {
  if (files.dataFiles.empty()) return;
  Trddatafile& system = files.dataFiles.front();
  // Only the first file is touched, and only while it is still 0, so a second call changes
  // nothing.
  if (!system.bigfile || system.fileNo != 0) return;
  system.fileNo = kSystemFileNo;
  log.write(system.stream.path() + ": a bigfile SYSTEM tablespace's file, read as file " +
            std::to_string(kSystemFileNo));
}

bool TablespaceIsBigfile(const Dictionary& dictionary, std::int32_t tsNo) {
  return std::any_of(dictionary.sysTablespaces.begin(), dictionary.sysTablespaces.end(),
                     [tsNo](const Trdtablespace& tablespace) {
                       return tablespace.tsNo == tsNo &&
                              (tablespace.flags & kBigfileTablespaceFlag) != 0;
                     });
}

void AssignBigfileNumbers(const Dictionary& dictionary, DatafileSet& files, const EventLog& log) {
  std::vector<const Trdfile*> left;
  for (const Trdfile& row : dictionary.sysFiles) {
    // Rows without a positive FILE#, rows outside a bigfile tablespace, and numbers an open file
    // already carries are skipped, so no number is handed out twice.
    if (row.fileNo <= 0 || !TablespaceIsBigfile(dictionary, row.tsNo)) continue;
    if (FindFileByNumber(files, row.fileNo)) continue;  // already open under its number
    left.push_back(&row);
  }
  for (Trddatafile& file : files.dataFiles) {
    if (!file.bigfile || file.fileNo != 0) continue;
    if (left.empty()) {
      log.write(file.stream.path() +
                ": a bigfile tablespace's file, but FILE$ names no further file of a bigfile "
                "tablespace; its file number stays unknown");
      continue;
    }
    // Example: rows left with BLOCKS 500 and 800. A file of 800 blocks takes the 800 row; a
    // 300-block file takes the first row left, the 500 one.
    auto chosen = std::find_if(left.begin(), left.end(), [&file](const Trdfile* row) {
      return row->blocks == file.blockCount;
    });
    const bool bySize = chosen != left.end();
    if (!bySize) chosen = left.begin();
    const Trdfile& row = **chosen;
    file.fileNo = row.fileNo;
    log.write(file.stream.path() + ": the file of bigfile tablespace " + std::to_string(row.tsNo) +
              ", taken as file " + std::to_string(row.fileNo) +
              (bySize             ? " (FILE$ gives it the same size)"
               : left.size() == 1 ? " (the only one FILE$ leaves)"
                                  : " (the first FILE$ leaves; none has its size)"));
    // Removing the choice keeps the next bigfile file from taking the same FILE#.
    left.erase(chosen);
  }
}

}  // namespace kestrel
