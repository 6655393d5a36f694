#include "engine/table_blocks.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "datafile/block_list.h"
#include "datafile/block_map_scan.h"
#include "datafile/segment_header.h"

namespace kestrel {
namespace {

// Block map entry kinds: a table's data block, an index-organized table's leaf.
constexpr std::uint8_t kTableBlockKind = 1;
constexpr std::uint8_t kIndexBlockKind = 2;

std::string HeaderText(const TableToRead& table) {
  return "file " + std::to_string(table.headerFile) + " block " + std::to_string(table.headerBlock);
}

void CountMissingBlocks(const TableToRead& table, const EventLog& log, ReadReport& report,
                        std::int64_t missing) {
  if (missing == 0) return;
  report.missing += missing;
  log.write(report.table + ": the extent map at " + HeaderText(table) + " names " +
            std::to_string(missing) +
            " blocks past the end of their file or in a file that is not open");
}

bool ExtentsHoldTheirHeader(const TableToRead& table, const std::vector<Extent>& extents) {
  for (const Extent& extent : extents) {
    if (extent.fileNo == table.headerFile && extent.firstBlock <= table.headerBlock &&
        table.headerBlock - std::int64_t{extent.firstBlock} < std::int64_t{extent.length}) {
      return true;
    }
  }
  return false;
}

// True when no open datafile holds the segment header's block: its file was
// not given, or was cut short before it.
bool SegmentHeaderMissing(const DatafileSet& files, const TableToRead& table) {
  const auto file = FindFileByNumber(files, table.headerFile);
  return !file || table.headerBlock < 0 || table.headerBlock >= files.dataFiles[*file].blockCount;
}

// Every block of every extent, numbered globally, each inside its own file:
// blocks the map names past the end of their file (a file cut short, a
// damaged length) or in a file that is not open are counted as missing,
// never read from the next file.
Status BlocksFromSegmentHeader(const DatafileSet& files, const TableToRead& table,
                               const EventLog& log, ReadReport& report,
                               std::vector<std::int64_t>& blocks) {
  std::vector<Extent> extents;
  DatafileNotes notes;
  const std::int32_t read =
      ReadSegmentExtents(files, table.headerFile, table.headerBlock, extents, &notes);
  for (const std::string& note : notes) log.write(report.table + ": " + note);
  if (read != 0) {
    return Status(StatusCode::kDamaged,
                  report.table + ": the extent map at " + HeaderText(table) + " cannot be read");
  }
  if (!ExtentsHoldTheirHeader(table, extents)) {
    // Every segment's first extent holds its header: a map that does not
    // list the header has lost extents, and no one can say how many blocks.
    ++report.damagedMaps;
    log.write(report.table + ": the extent map at " + HeaderText(table) +
              " does not list its own header block; extents are missing from it");
  }
  ExtentBlockList list = BlockListFromExtents(files, extents);
  blocks = std::move(list.blocks);
  CountMissingBlocks(table, log, report, list.missing);
  report.repeatedBlocks += list.repeated;
  if (list.repeated > 0) {
    log.write(report.table + ": the extent map names " + std::to_string(list.repeated) +
              " blocks more than once; each is read once");
  }
  return Status::Ok();
}

// The blocks the full scan saw with the table's data object number (index
// blocks for an index-organized table). Blocks the map has no entry for are
// not taken.
void BlocksFromBlockMaps(const DatafileSet& files, const TableToRead& table,
                         const BlockSelection& selection, std::vector<std::int64_t>& blocks) {
  const std::uint8_t kind = table.indexOrganized ? kIndexBlockKind : kTableBlockKind;
  const auto value = static_cast<std::uint32_t>(table.dataObjectNo);
  std::array<std::uint8_t, 4> key{
      static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  if (files.byteSwap) std::reverse(key.begin(), key.end());

  std::int64_t base = 0;
  for (std::size_t f = 0; f < files.dataFiles.size(); ++f) {
    if (selection.systemFileOnly && f > 0) break;
    const Trddatafile& file = files.dataFiles[f];
    const auto mapped =
        std::min<std::int64_t>(file.blockCount, static_cast<std::int64_t>(file.blockMap.size()));
    for (std::int64_t h = 0; h < mapped; ++h) {
      if (BlockMapEntryMatches(file.blockMap[static_cast<std::size_t>(h)], key, kind,
                               selection.skipFreeBlocks)) {
        blocks.push_back(base + h);
      }
    }
    base += file.blockCount;
  }
}

// The block maps only know the blocks that are there. When the table's
// segment header can be read, the blocks its extent map names past the end of
// their file (a file cut short) or in a file that is not open are counted as
// missing, so a full scan does not report a loss as success either.
void CountBlocksMissingFromMaps(const DatafileSet& files, const TableToRead& table,
                                const EventLog& log, ReadReport& report) {
  if (table.headerFile <= 0) return;
  std::vector<Extent> extents;
  const bool read = ReadSegmentExtents(files, table.headerFile, table.headerBlock, extents) == 0;
  if (!read && SegmentHeaderMissing(files, table)) {
    // The header itself is gone, and with it at least its own block.
    report.missing += 1;
    log.write(report.table + ": the segment header at " + HeaderText(table) +
              " is in no open datafile; the blocks of its segment there are missing");
  }
  CountMissingBlocks(table, log, report, BlockListFromExtents(files, extents).missing);
}

Status ListSegmentBlocks(const DatafileSet& files, const TableToRead& table,
                       const BlockSelection& selection, const EventLog& log, ReadReport& report,
                       std::vector<std::int64_t>& blocks) {
  blocks.clear();
  if (selection.fromSegmentHeaders) {
    return BlocksFromSegmentHeader(files, table, log, report, blocks);
  }
  BlocksFromBlockMaps(files, table, selection, blocks);
  if (!selection.systemFileOnly) CountBlocksMissingFromMaps(files, table, log, report);
  return Status::Ok();
}

// Two segments of one table that name the same data object or the same
// segment header would give the same blocks twice. Of each such group the
// blocks are listed once, for the segment whose segment header names the data
// object it names too (else the first); the others are passed over, each told by
// name and counted as a segment whose rows are lost.
std::vector<bool> SegmentsClaimedByAnother(const DatafileSet& files, const TableToRead& table,
                                           const EventLog& log, ReadReport& report) {
  const std::vector<TableSegment>& segments = table.segments;
  std::vector<bool> confirmed(segments.size(), false);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (segments[i].deferred) continue;
    const auto carried =
        ReadSegmentDataObject(files, segments[i].headerFile, segments[i].headerBlock);
    confirmed[i] = carried && *carried == static_cast<std::uint32_t>(segments[i].dataObjectNo);
  }
  std::vector<bool> passedOver(segments.size(), false);
  const auto sameClaim = [&](std::size_t a, std::size_t b, std::string& what) {
    if (segments[a].dataObjectNo == segments[b].dataObjectNo) {
      what = "data object " + std::to_string(segments[a].dataObjectNo);
      return true;
    }
    if (segments[a].headerFile == segments[b].headerFile &&
        segments[a].headerBlock == segments[b].headerBlock) {
      what = "the segment header at file " + std::to_string(segments[a].headerFile) + " block " +
             std::to_string(segments[a].headerBlock);
      return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (segments[i].deferred || passedOver[i]) continue;
    for (std::size_t j = i + 1; j < segments.size(); ++j) {
      std::string what;
      if (segments[j].deferred || passedOver[j] || !sameClaim(i, j, what)) continue;
      // Keep i unless only j's claim is confirmed by its header block.
      const bool keepJ = !confirmed[i] && confirmed[j];
      const std::size_t kept = keepJ ? j : i;
      const std::size_t dropped = keepJ ? i : j;
      passedOver[dropped] = true;
      ++report.segmentsClaimedTwice;
      log.write(table.name + ":" + segments[i].name + " and " + table.name + ":" +
                segments[j].name + " both name " + what + "; its blocks are read for " +
                table.name + ":" + segments[kept].name + " only, the rows of " + table.name + ":" +
                segments[dropped].name + " are lost");
      if (keepJ) break;
    }
  }
  return passedOver;
}

// A partitioned table's blocks: each segment's in turn, each found through
// its own segment header or its own data object number. A segment whose
// extent map cannot be read loses its header block and the read goes on
// with the next; a deferred segment has nothing to give and loses nothing; a
// segment whose claim another segment of the table makes too is passed over
// (SegmentsClaimedByAnother), so no block is listed twice.
void ListPartitionBlocks(const DatafileSet& files, TableToRead& table,
                         const BlockSelection& selection, const EventLog& log, ReadReport& report,
                         std::vector<std::int64_t>& blocks) {
  report.segments.clear();
  const std::vector<bool> passedOver = SegmentsClaimedByAnother(files, table, log, report);
  for (std::size_t k = 0; k < table.segments.size(); ++k) {
    TableSegment& segment = table.segments[k];
    segment.firstBlock = blocks.size();
    SegmentBlocks listed{segment.name, segment.dataObjectNo, 0, 0, segment.deferred};
    if (segment.deferred || passedOver[k]) {
      listed.claimedByAnother = passedOver[k];
      report.segments.push_back(listed);
      continue;
    }
    TableToRead part = table;
    part.segments.clear();
    part.name = table.name + ":" + segment.name;
    part.dataObjectNo = segment.dataObjectNo;
    part.headerFile = segment.headerFile;
    part.headerBlock = segment.headerBlock;
    const std::int64_t missingBefore = report.missing;
    std::vector<std::int64_t> own;
    if (!ListSegmentBlocks(files, part, selection, log, report, own).ok()) {
      ++report.missing;
      log.write(report.table + ": the extent map of partition " + segment.name + " at " +
                HeaderText(part) + " cannot be read; its blocks are missing");
    }
    listed.missing = report.missing - missingBefore;
    listed.blocksListed = static_cast<std::int64_t>(own.size()) + listed.missing;
    report.segments.push_back(listed);
    blocks.insert(blocks.end(), own.begin(), own.end());
  }
}

}  // namespace

Status ListTableBlocks(const DatafileSet& files, TableToRead& table,
                       const BlockSelection& selection, const EventLog& log, ReadReport& report,
                       std::vector<std::int64_t>& blocks) {
  blocks.clear();
  if (table.partitioned) {
    ListPartitionBlocks(files, table, selection, log, report, blocks);
    return Status::Ok();
  }
  return ListSegmentBlocks(files, table, selection, log, report, blocks);
}

}  // namespace kestrel
