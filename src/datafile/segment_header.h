// Segment-header mode: the quick probe of the datafiles, the search for the
// bootstrap cluster's segment header, and reading a segment's extent map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/progress.h"
#include "datafile/datafile_set.h"

namespace kestrel {

// The file number of dataFiles[fileIndex] from block 1 or, failing that, from a
// bounded sample of its other blocks (128 after block 1 and 128 spread over the
// rest); buffer is one block long.
FileNumberVote ProbeFileNumber(const DatafileSet& set, std::size_t fileIndex,
                               std::span<std::uint8_t> buffer);

// For every datafile: sets blockCount, finds fileNo (from block 1 or, when
// block 1 cannot give it, from at most a few hundred of the file's other
// blocks; see FileNumberVote) and, for the SYSTEM datafile only, decides assm
// from the first checksum-valid space-management block (type 32 -> 1, type
// 16 -> 0; 1 when none decides). User datafiles start with assm 1 until the
// dictionary says. Returns a note for each file whose number did not come
// from block 1, for the log.
DatafileNotes ProbeFileHeaders(DatafileSet& set, const ProgressCallback& progress = {});

// The block number in the SYSTEM datafile of the segment header (type 16 or
// 35) whose data object number is 2; nullopt when there is none. The data
// object number is read where the block's own type puts the extent map.
std::optional<std::int64_t> FindBootstrapSegmentHeader(const DatafileSet& set);

// The data object number the segment header at (fileNo, blockNo) names in
// its extent map; nullopt when that block cannot be read or is no segment
// header.
std::optional<std::uint32_t> ReadSegmentDataObject(const DatafileSet& set, std::int32_t fileNo,
                                                   std::int64_t blockNo);

struct Extent {
  std::int32_t fileNo = 0;
  std::int64_t firstBlock = 0;  // up to 2^32 - 1 in a bigfile tablespace's file
  std::uint32_t length = 0;  // in blocks
};

// "4|1234|8|" for file 4, first block 1234, 8 blocks.
std::string ExtentLine(const Extent& extent);

// Follows the extent map from the segment header at (fileNo, blockNo) through
// its continuation blocks, appending every extent in order. Returns 0 on
// success, 1 when a map block's file number is not open or the block cannot
// be read in full (extents found before stay in out). An extent count that
// runs past the block stops at the block's end; a chain that comes back to a
// block already read stops there.
//
// The map sits at the offset the block's own type gives: 92 in a type-16
// segment header, 264 in a type-35 one, whatever the file's assm flag says;
// any other block (a continuation) is read at the offset of its file's flag.
// In the file of a bigfile tablespace every map address (extent starts and
// the next map block) is a plain block number inside that same file.
// When a segment header's type and its file's flag disagree, a line naming
// the file and block is appended to notes (when given) for the caller to log.
std::int32_t ReadSegmentExtents(const DatafileSet& set, std::int32_t fileNo, std::int64_t blockNo,
                                std::vector<Extent>& out, DatafileNotes* notes = nullptr);

// The same, as text lines in ExtentLine form.
std::int32_t ReadSegmentExtents(const DatafileSet& set, std::int32_t fileNo, std::int64_t blockNo,
                                std::vector<std::string>& lines, DatafileNotes* notes = nullptr);

}  // namespace kestrel
