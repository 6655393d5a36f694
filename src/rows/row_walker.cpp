// The row walkers' entry points: locate and read one block of the open
// datafiles into a reused buffer of exactly one block, check that it is a
// data block of the segment being read, then walk the image.
#include "rows/row_walker.h"

#include <vector>

#include "datafile/block_checks.h"
#include "datafile/block_verdict.h"
#include "rows/block_rows.h"

namespace kestrel {
namespace {

// Offsets in a block are 16-bit values from a header that itself lies in the
// first kilobyte, so no real block size comes near this; a set that claims
// more is not read.
constexpr std::int32_t kMaxBlockSize = 1 << 16;

struct ReadOutcome {
  bool located = false;
  bool complete = false;
  BlockPlace place;
  Bytes image;
};

ReadOutcome ReadWalkedBlock(const WalkContext& context, std::int64_t blockIndex) {
  ReadOutcome outcome;
  if (!context.files) return outcome;
  const DatafileSet& files = *context.files;
  const auto location = LocateBlock(files, blockIndex);
  if (!location) return outcome;
  outcome.located = true;
  outcome.place = {blockIndex, location->fileIndex, location->blockNo,
                   files.dataFiles[location->fileIndex].assm != 0, files.order()};
  if (files.blockSize <= 0 || files.blockSize > kMaxBlockSize) return outcome;
  if (context.readAhead && context.readAhead->holds(blockIndex)) {
    const auto size = static_cast<std::size_t>(files.blockSize);
    const auto at = static_cast<std::size_t>(blockIndex - context.readAhead->firstIndex);
    outcome.complete = true;
    outcome.image = context.readAhead->images.subspan(at * size, size);
    return outcome;
  }

  // Exactly one block long, so a memory checker sees any read past the image;
  // reallocated only when the block size changes.
  thread_local std::vector<std::uint8_t> buffer;
  if (buffer.size() != static_cast<std::size_t>(files.blockSize)) {
    buffer = std::vector<std::uint8_t>(static_cast<std::size_t>(files.blockSize));
  }
  if (ReadBlock(files, location->fileIndex, location->blockNo, buffer) != buffer.size()) {
    return outcome;
  }
  outcome.complete = true;
  outcome.image = buffer;
  return outcome;
}

std::string PlaceText(const WalkContext& context, const BlockPlace& place) {
  std::string text =
      "block " + std::to_string(place.blockNo) + " of file " +
      std::to_string(FileNumberOf(context, place));
  if (context.files && place.fileIndex < context.files->dataFiles.size()) {
    text += " (" + context.files->dataFiles[place.fileIndex].stream.path() + ")";
  }
  return text;
}

void LogSkipped(const WalkContext& context, std::int32_t dataObjectNo, const BlockPlace& place,
                std::string_view reason) {
  if (!context.log) return;
  context.log->write(std::to_string(dataObjectNo) + " " + PlaceText(context, place) +
                     " skipped: " + std::string(reason));
}

enum class Admission { kSkip, kWalk, kSalvage };

// Whether the rows of a block that was read in full may be taken, counting
// it in the report when they may not. checksumRequired: the mode takes no
// rows from a block whose checksum fails unless they are salvaged.
Admission AdmitBlock(const WalkContext& context, ReadOutcome& block, std::int32_t dataObjectNo,
                     bool checksumRequired) {
  ReadReport* report = context.report;
  const Trddatafile& file = context.files->dataFiles[block.place.fileIndex];
  const BlockVerdict verdict =
      CheckListedBlock(block.image, block.place.order, file.fileNo, block.place.blockNo,
                       static_cast<std::uint32_t>(dataObjectNo), file.bigfile);
  const bool checksumOk = BlockChecksumOk(block.image);
  block.place.checksumGood = checksumOk;
  if (verdict != BlockVerdict::kSegmentData) {
    if (!checksumOk) {
      // The header that named another object or address is itself damaged:
      // this may well be one of the table's blocks, so it counts as lost.
      if (report) ++report->badChecksum;
      LogSkipped(context, dataObjectNo, block.place,
                 "bad checksum (" + std::string(BlockVerdictName(verdict)) + ")");
      return Admission::kSkip;
    }
    if (report) report->countSkipped(verdict);
    if (verdict != BlockVerdict::kNeverFormatted && verdict != BlockVerdict::kSpaceBlock) {
      LogSkipped(context, dataObjectNo, block.place, BlockVerdictName(verdict));
    }
    return Admission::kSkip;
  }
  if (checksumOk) return Admission::kWalk;
  if (context.salvage) {
    if (report) ++report->checksumFailedRead;
    return Admission::kSalvage;
  }
  if (checksumRequired) {
    if (report) ++report->badChecksum;
    LogSkipped(context, dataObjectNo, block.place, "bad checksum");
    return Admission::kSkip;
  }
  if (report) ++report->checksumFailedRead;
  return Admission::kWalk;
}

template <typename Walk>
std::int32_t ReadCheckedBlock(const WalkContext& context, std::int32_t dataObjectNo,
                              std::int64_t blockIndex, bool checksumRequired, Walk walk) {
  ReadOutcome block = ReadWalkedBlock(context, blockIndex);
  if (!block.located) {
    if (context.report) ++context.report->missing;
    return 0;
  }
  if (!block.complete) {
    if (context.report) ++context.report->unreadable;
    LogSkipped(context, dataObjectNo, block.place, "could not be read in full");
    return 1;
  }
  switch (AdmitBlock(context, block, dataObjectNo, checksumRequired)) {
    case Admission::kSkip:
      return 0;
    case Admission::kWalk:
      return walk(context, block);
    case Admission::kSalvage: {
      WalkContext salvaging = context;
      salvaging.salvaging = true;
      return walk(salvaging, block);
    }
  }
  return 0;
}

}  // namespace

ReadAheadBlocks ReadBlocksAhead(const DatafileSet& files, std::span<const std::int64_t> list,
                                std::size_t from, std::span<std::uint8_t> buffer) {
  ReadAheadBlocks ahead;
  if (from >= list.size() || files.blockSize <= 0 || files.blockSize > kMaxBlockSize) {
    return ahead;
  }
  const auto size = static_cast<std::size_t>(files.blockSize);
  const auto first = LocateBlock(files, list[from]);
  if (!first) return ahead;
  // The stretch ends where the list skips a block or the file ends.
  const std::int64_t blocksLeftInFile = files.dataFiles[first->fileIndex].blockCount - first->blockNo;
  std::size_t count = 1;
  while (count < buffer.size() / size && from + count < list.size() &&
         static_cast<std::int64_t>(count) < blocksLeftInFile &&
         list[from + count] == list[from] + static_cast<std::int64_t>(count)) {
    ++count;
  }
  const std::size_t read =
      ReadConsecutiveBlocks(files, first->fileIndex, first->blockNo, buffer.first(count * size));
  ahead.firstIndex = list[from];
  ahead.count = read;
  ahead.images = Bytes(buffer.data(), read * size);
  return ahead;
}

std::int32_t ReadTableBlockRows(const WalkContext& context, std::int32_t objectNo,
                                std::int32_t dataObjectNo, std::int64_t blockIndex,
                                std::int32_t tableIndex) {
  return ReadCheckedBlock(context, dataObjectNo, blockIndex, context.dumpRecords,
                          [&](const WalkContext& c, const ReadOutcome& block) {
                            return WalkTableBlockImage(c, block.image, block.place, objectNo,
                                                       dataObjectNo, tableIndex);
                          });
}

std::int32_t ReadIotBlockRows(const WalkContext& context, std::int32_t objectNo,
                              std::int32_t dataObjectNo, std::int64_t blockIndex,
                              std::int32_t /*tableIndex: leaf blocks hold one table*/) {
  return ReadCheckedBlock(
      context, dataObjectNo, blockIndex, true, [&](const WalkContext& c, const ReadOutcome& block) {
        return WalkIotBlockImage(c, block.image, block.place, objectNo, dataObjectNo);
      });
}

std::string ByteToBits(std::uint8_t value) {
  std::string bits(8, '0');
  for (int k = 0; k < 8; ++k) {
    if (value & (1u << k)) bits[static_cast<std::size_t>(k)] = '1';
  }
  return bits;
}

}  // namespace kestrel
