/*
 * Probes the datafiles and reads segment headers' extent maps. ProbeFileHeaders runs first: it
 * fills in each file's blockCount, fileNo, bigfile and assm, which the other functions read back
 * through the DatafileSet. ProbeFileNumber gets a file number from block 1 or, failing that, from
 * a vote over a bounded sample of blocks. FindBootstrapSegmentHeader and ReadSegmentDataObject
 * read a segment header's data object number, and ReadSegmentExtents follows an extent map across
 * continuation blocks and files. ExtentMapBase is shared by these three readers, so a segment
 * header is always read at the offset its own type gives.
 */
#include "datafile/segment_header.h"

#include <algorithm>
#include <set>
#include <span>
#include <utility>

#include "datafile/block_checks.h"
#include "datafile/block_format.h"
#include "datafile/byte_reader.h"

namespace kestrel {

namespace {

// Blocks the probe reads at most to find a file number when block 1 cannot
// give it: the first ones after block 1 (where a fresh tablespace keeps its
// space headers and first segments) and as many again spread over the rest
// of the file, so a huge file costs no more than a small one.
constexpr std::int64_t kProbeLeadingBlocks = 128;
constexpr std::int64_t kProbeSpreadBlocks = 128;

// Reads one block into the caller's buffer, overwriting what was there, and casts its relative
// block address as a vote for that block number. A short read, or an address that cannot be read,
// casts no vote.
void VoteOn(const DatafileSet& set, std::size_t fileIndex, std::int64_t blockNo,
            std::span<std::uint8_t> buffer, FileNumberVote& vote) {
  if (ReadBlock(set, fileIndex, blockNo, buffer) != buffer.size()) return;
  if (const auto rdba = ByteView(buffer, set.order()).u32(block::kRdbaOffset)) {
    vote.block(blockNo, *rdba);
  }
}

// The base offset of the extent map in a block of the given type: a segment
// header's own type says how its segment's space is managed, whatever the
// file's flag says; any other block (a continuation of the map) follows the
// file's flag.
std::size_t ExtentMapBase(std::uint8_t type, bool fileAssm) {
  if (type == block::kTypeSegmentHeader) return block::kExtentMapOffsetMssm;
  if (type == block::kTypeAssmSegmentHeader) return block::kExtentMapOffsetAssm;
  return block::ExtentMapOffset(fileAssm);
}

}  // namespace

FileNumberVote ProbeFileNumber(const DatafileSet& set, std::size_t fileIndex,
                               std::span<std::uint8_t> buffer) {
  FileNumberVote vote;
  const std::int64_t count = set.dataFiles[fileIndex].blockCount;
  std::optional<std::uint32_t> blockOne;
  // Block 1 is read only when the file has at least two blocks. Otherwise blockOne stays empty and
  // the vote goes on to the sampled blocks.
  if (count > 1 && ReadBlock(set, fileIndex, 1, buffer) == buffer.size()) {
    blockOne = ByteView(buffer, set.order()).u32(block::kRdbaOffset);
  }
  vote.blockOne(blockOne);
  if (vote.decidedByBlockOne()) return vote;

  // For 1000 blocks, leadingEnd is 130, so blocks 2 to 129 are read. A file of 50 blocks ends at
  // 50 and leaves nothing for the spread.
  const std::int64_t leadingEnd = std::min(count, 2 + kProbeLeadingBlocks);
  for (std::int64_t n = 2; n < leadingEnd; ++n) VoteOn(set, fileIndex, n, buffer, vote);
  const std::int64_t rest = count - leadingEnd;
  if (rest > 0) {
    const std::int64_t samples = std::min(rest, kProbeSpreadBlocks);
    for (std::int64_t k = 0; k < samples; ++k) {
      // The k-th sample falls in proportion across the remaining blocks and stays below count,
      // because k < samples. With 1000 blocks, rest is 870: k=0 reads block 130 and k=127 reads
      // 130 + 110490/128 = 993. When rest is at most 128, every remaining block is read once.
      VoteOn(set, fileIndex, leadingEnd + k * rest / samples, buffer, vote);
    }
  }
  return vote;
}

DatafileNotes ProbeFileHeaders(DatafileSet& set, const ProgressCallback& progress) {
  DatafileNotes notes;
  // A negative blockSize gives an empty buffer. Each file then gets only blockCount and assm 1,
  // and its fileNo and bigfile are left as they were.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::max(set.blockSize, 0)));
  const auto blockSize = buffer.size();
  for (std::size_t i = 0; i < set.dataFiles.size(); ++i) {
    Trddatafile& file = set.dataFiles[i];
    file.blockCount = BlockCountFor(file.stream.size(), set.blockSize);
    file.assm = 1;
    if (buffer.empty()) continue;
    const FileNumberVote vote = ProbeFileNumber(set, i, buffer);
    file.fileNo = vote.fileNo();
    file.bigfile = vote.bigfile();
    if (auto note = vote.note(file.stream.path())) notes.push_back(std::move(*note));
    if (i > 0) continue;  // a user datafile's assm comes from the dictionary

    ProgressReporter reporter(progress);
    // Scans from block 1 up to the first block that decides. A file with neither block type is
    // read to its end and keeps the default assm of 1.
    for (std::int64_t n = 1; n < file.blockCount; ++n) {
      reporter.update(n + 1, file.blockCount);
      if (ReadBlock(set, i, n, buffer) != blockSize) continue;
      const std::uint8_t type = buffer[block::kTypeOffset];
      // The checksum has to pass as well, so a block whose type byte merely happens to match
      // decides nothing.
      if (type == block::kTypeFirstLevelBitmap && BlockChecksumOk(buffer)) {
        file.assm = 1;
        break;
      }
      if (type == block::kTypeSegmentHeader && BlockChecksumOk(buffer)) {
        file.assm = 0;
        break;
      }
    }
  }
  return notes;
}

// Returns the first matching block found in a linear scan of the SYSTEM datafile from block 1. It
// relies on blockCount and assm set by ProbeFileHeaders.
std::optional<std::int64_t> FindBootstrapSegmentHeader(const DatafileSet& set) {
  if (set.dataFiles.empty() || set.blockSize <= 0) return std::nullopt;
  const Trddatafile& system = set.dataFiles[0];
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(set.blockSize));
  for (std::int64_t n = 1; n < system.blockCount; ++n) {
    if (ReadBlock(set, 0, n, buffer) != buffer.size()) continue;
    const std::uint8_t type = buffer[block::kTypeOffset];
    if (type != block::kTypeSegmentHeader && type != block::kTypeAssmSegmentHeader) continue;
    // Only the two segment-header types reach this point, and ExtentMapBase decides by type for
    // both, so the file's assm flag does not change the offset here.
    const std::size_t offset =
        ExtentMapBase(type, system.assm == 1) + block::kSegmentDataObjectField;
    if (ByteView(buffer, set.order()).u32(offset) == block::kBootstrapDataObject) return n;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> ReadSegmentDataObject(const DatafileSet& set, std::int32_t fileNo,
                                                   std::int64_t blockNo) {
  const auto file = FindFileByNumber(set, fileNo);
  // An unknown file number, an unset block size, or a block outside the file's probed blockCount
  // all give nullopt without reading anything.
  if (!file || set.blockSize <= 0 || blockNo < 0 || blockNo >= set.dataFiles[*file].blockCount) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(set.blockSize));
  if (ReadBlock(set, *file, blockNo, buffer) != buffer.size()) return std::nullopt;
  const std::uint8_t type = buffer[block::kTypeOffset];
  if (type != block::kTypeSegmentHeader && type != block::kTypeAssmSegmentHeader) {
    return std::nullopt;
  }
  const std::size_t offset =
      ExtentMapBase(type, set.dataFiles[*file].assm == 1) + block::kSegmentDataObjectField;
  return ByteView(buffer, set.order()).u32(offset);
}

std::string ExtentLine(const Extent& extent) {
  return std::to_string(extent.fileNo) + "|" + std::to_string(extent.firstBlock) + "|" +
         std::to_string(extent.length) + "|";
}

// Each pass reads one map block and appends its extents, then moves to the next map block. The
// file number is looked up again on every pass, because a continuation may lie in another file.
// Visited pairs of (file index, block) end the loop if a chain points back to an earlier block.
std::int32_t ReadSegmentExtents(const DatafileSet& set, std::int32_t fileNo, std::int64_t blockNo,
                                std::vector<Extent>& out, DatafileNotes* notes) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::max(set.blockSize, 0)));
  std::set<std::pair<std::size_t, std::int64_t>> visited;
  for (;;) {
    const auto fileIndex = FindFileByNumber(set, fileNo);
    if (!fileIndex) return 1;
    if (!visited.emplace(*fileIndex, blockNo).second) return 0;  // the chain came back
    if (buffer.empty() || ReadBlock(set, *fileIndex, blockNo, buffer) != buffer.size()) return 1;

    const ByteView view(buffer, set.order());
    const Trddatafile& file = set.dataFiles[*fileIndex];
    const std::uint8_t type = buffer[block::kTypeOffset];
    const bool fileAssm = file.assm == 1;
    const std::size_t base = ExtentMapBase(type, fileAssm);
    // A note is written only for a segment header whose type gives a different offset from the
    // file's flag. Continuation blocks always use the flag's offset, so they never produce a note.
    if (notes && base != block::ExtentMapOffset(fileAssm)) {
      notes->push_back(
          file.stream.path() + ": block " + std::to_string(blockNo) + " (file " +
          std::to_string(fileNo) + ") is a segment header of type " + std::to_string(type) +
          (type == block::kTypeAssmSegmentHeader ? " (automatic" : " (manual") +
          " space management) in a file taken as " + (fileAssm ? "automatically" : "manually") +
          " managed; its extent map is read at offset " + std::to_string(base) +
          " as its type says");
    }
    // An unreadable count is taken as 0 and an unreadable next address ends the chain. The block's
    // extents are appended first either way.
    const std::uint32_t count = view.u32(base + block::kExtentCountField).value_or(0);
    const std::uint32_t next = view.u32(base + block::kNextMapRdbaField).value_or(0);
    // Because m is 64-bit, the entry offset cannot wrap even for a count near 2^32. The first
    // entry that lies outside the block ends the loop.
    for (std::uint64_t m = 0; m < count; ++m) {
      const std::size_t entry = base + block::kFirstExtentField + m * block::kExtentEntryBytes;
      const auto rdba = view.u32(entry);
      const auto length = view.u32(entry + 4);
      if (!rdba || !length) break;  // the count runs past the block
      if (file.bigfile) {
        out.push_back({file.fileNo, std::int64_t{*rdba}, *length});
      } else {
        // Outside a bigfile file, each extent start is an address that carries its own file
        // number, so an extent may name another file.
        out.push_back({RdbaFileOf(*rdba), RdbaBlockOf(*rdba), *length});
      }
    }
    if (file.bigfile) {
      if (next == 0) return 0;
      blockNo = next;  // the next map block is in this file too
      continue;
    }
    // A next address whose file part is 0 ends the chain. Otherwise its file and block become the
    // next map block, which may be in another file.
    if (RdbaFileOf(next) == 0) return 0;
    fileNo = RdbaFileOf(next);
    blockNo = RdbaBlockOf(next);
  }
}

std::int32_t ReadSegmentExtents(const DatafileSet& set, std::int32_t fileNo, std::int64_t blockNo,
                                std::vector<std::string>& lines, DatafileNotes* notes) {
  std::vector<Extent> extents;
  const std::int32_t result = ReadSegmentExtents(set, fileNo, blockNo, extents, notes);
  for (const Extent& extent : extents) lines.push_back(ExtentLine(extent));
  return result;
}

}  // namespace kestrel
