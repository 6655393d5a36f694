#include "engine/table_blocks.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "datafile/block_list.h"
#include "datafile/block_map_scan.h"
#include "datafile/block_verdict.h"
#include "datafile/segment_header.h"
#include "dictionary/dictionary_queries.h"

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
// object it names too (else the first); the others are passed over, each told
// by name and counted as a segment whose rows are lost. When some partitions
// alone are read, the table's other segments take part in the check, but
// only the chosen ones are passed over and counted.
std::vector<bool> SegmentsClaimedByAnother(const DatafileSet& files, const TableToRead& table,
                                           const EventLog& log, ReadReport& report) {
  std::vector<TableSegment> segments = table.segments;
  const std::size_t chosen = segments.size();
  segments.insert(segments.end(), table.otherSegments.begin(), table.otherSegments.end());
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
  const std::string owner = table.partitioned && table.otherSegments.empty()
                                ? table.name
                                : table.name.substr(0, table.name.rfind(':'));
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
      if (dropped < chosen) {
        ++report.segmentsClaimedTwice;
        log.write(owner + ":" + segments[i].name + " and " + owner + ":" + segments[j].name +
                  " both name " + what + "; its blocks are read for " + owner + ":" +
                  segments[kept].name + " only, the rows of " + owner + ":" +
                  segments[dropped].name + " are lost");
      }
      if (keepJ) break;
    }
  }
  passedOver.resize(chosen);
  return passedOver;
}

// The data object a segment's blocks carry when it is not the one the
// dictionary names: its segment header carries it, and of the blocks its
// extent map names none carries the named one while some carry this one.
// nullopt when they agree, or when nothing can tell (no header, no map).
std::optional<std::int32_t> DataObjectOfItsBlocks(const DatafileSet& files,
                                                  const TableToRead& segment) {
  if (segment.headerFile <= 0) return std::nullopt;
  const auto carried = ReadSegmentDataObject(files, segment.headerFile, segment.headerBlock);
  const auto named = static_cast<std::uint32_t>(segment.dataObjectNo);
  if (!carried || *carried == named || *carried == 0) return std::nullopt;
  std::vector<Extent> extents;
  if (ReadSegmentExtents(files, segment.headerFile, segment.headerBlock, extents) != 0) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> image(static_cast<std::size_t>(std::max(files.blockSize, 0)));
  bool carriedSeen = false;
  for (const std::int64_t index : BlockListFromExtents(files, extents).blocks) {
    const auto at = LocateBlock(files, index);
    if (!at || ReadBlock(files, at->fileIndex, at->blockNo, image) != image.size()) continue;
    const Trddatafile& file = files.dataFiles[at->fileIndex];
    const auto verdict = [&](std::uint32_t object) {
      return CheckListedBlock(image, files.order(), file.fileNo, at->blockNo, object,
                              file.bigfile);
    };
    if (verdict(named) == BlockVerdict::kSegmentData) return std::nullopt;
    carriedSeen = carriedSeen || verdict(*carried) == BlockVerdict::kSegmentData;
  }
  if (!carriedSeen) return std::nullopt;
  return static_cast<std::int32_t>(*carried);
}

// True when an object other than the table and its segment names dataObject
// in the dictionary.
bool AnotherObjectNames(const Dictionary& dictionary, const TableToRead& table,
                        std::int32_t segmentObjectNo, std::int32_t dataObject) {
  for (const std::int32_t objNo : ObjectsNamingDataObject(dictionary, dataObject)) {
    if (objNo != table.objectNo && objNo != segmentObjectNo) return true;
  }
  return false;
}

// Logs that segment is read under the data object its blocks carry, and
// makes it so.
void ReadUnderCarried(const std::string& why, std::int32_t carried, const EventLog& log,
                      ReadReport& report, TableToRead& segment) {
  log.write(why + "; read under " + std::to_string(carried) + ", which no other object names");
  ++report.segmentsReadAsCarried;
  segment.dataObjectNo = carried;
}

std::string DisagreementText(const TableToRead& segment, std::int32_t carried) {
  return segment.name + ": dictionary and blocks disagree: the dictionary names data object " +
         std::to_string(segment.dataObjectNo) + ", the segment header at " + HeaderText(segment) +
         " and its blocks carry " + std::to_string(carried);
}

// With salvage and a dictionary: the data object segment's blocks carry
// instead of the one the dictionary names, when no other object names it.
std::optional<std::int32_t> CarriedObjectToReadUnder(const TableToRead& table,
                                                     std::int32_t segmentObjectNo,
                                                     const BlockSelection& selection,
                                                     std::int32_t carried) {
  if (!selection.salvage || !selection.dictionary ||
      AnotherObjectNames(*selection.dictionary, table, segmentObjectNo, carried)) {
    return std::nullopt;
  }
  return carried;
}

// Checks one segment's data object against its blocks. False when the two
// disagree and the segment's rows are lost; with salvage and no other object
// naming the carried one, segment is read under it instead (its
// dataObjectNo changes) and true is returned.
bool SegmentAgreesWithBlocks(const DatafileSet& files, const TableToRead& table,
                             std::int32_t segmentObjectNo, const BlockSelection& selection,
                             const EventLog& log, ReadReport& report, TableToRead& segment) {
  if (!selection.checkDataObject) return true;
  const std::optional<std::int32_t> carried = DataObjectOfItsBlocks(files, segment);
  if (!carried) return true;
  const std::string disagree = DisagreementText(segment, *carried);
  if (CarriedObjectToReadUnder(table, segmentObjectNo, selection, *carried)) {
    ReadUnderCarried(disagree, *carried, log, report, segment);
    return true;
  }
  ++report.segmentsOfAnotherObject;
  log.write(disagree + "; its rows are lost" +
            (selection.salvage ? ": another object names " + std::to_string(*carried)
                               : std::string(" (--salvage reads them under ") +
                                     std::to_string(*carried) + " when no other object names it)"));
  return false;
}

// A segment passed over because another partition claims what it names: with
// salvage, its own header and blocks may still say which data object its
// rows are, and when no other object names that one it is read under it
// (no longer counted as lost). False when it stays passed over.
bool ReadAsItsBlocksSay(const DatafileSet& files, const TableToRead& table,
                        std::int32_t segmentObjectNo, const BlockSelection& selection,
                        const EventLog& log, ReadReport& report, TableToRead& segment) {
  if (!selection.salvage) return false;
  const std::optional<std::int32_t> carried = DataObjectOfItsBlocks(files, segment);
  if (!carried || !CarriedObjectToReadUnder(table, segmentObjectNo, selection, *carried)) {
    return false;
  }
  --report.segmentsClaimedTwice;
  ReadUnderCarried(DisagreementText(segment, *carried), *carried, log, report, segment);
  return true;
}

// A partitioned table's blocks: each segment's in turn, each found through
// its own segment header or its own data object number. A segment whose
// extent map cannot be read loses its header block and the read goes on
// with the next; a deferred segment has nothing to give and loses nothing; a
// segment whose claim another segment of the table makes too is passed over
// (SegmentsClaimedByAnother), so no block is listed twice; a segment the
// dictionary and its blocks disagree on is lost or, with salvage, read as
// its blocks say.
void ListPartitionBlocks(const DatafileSet& files, TableToRead& table,
                         const BlockSelection& selection, const EventLog& log, ReadReport& report,
                         std::vector<std::int64_t>& blocks) {
  report.segments.clear();
  const std::vector<bool> passedOver = SegmentsClaimedByAnother(files, table, log, report);
  for (std::size_t k = 0; k < table.segments.size(); ++k) {
    TableSegment& segment = table.segments[k];
    segment.firstBlock = blocks.size();
    SegmentBlocks listed{segment.name, segment.dataObjectNo, 0, 0, segment.deferred};
    if (segment.deferred) {
      report.segments.push_back(listed);
      continue;
    }
    TableToRead part = table;
    part.segments.clear();
    part.otherSegments.clear();
    part.name = table.name + ":" + segment.name;
    part.dataObjectNo = segment.dataObjectNo;
    part.headerFile = segment.headerFile;
    part.headerBlock = segment.headerBlock;
    if (passedOver[k] && !ReadAsItsBlocksSay(files, table, segment.objectNo, selection, log,
                                             report, part)) {
      listed.claimedByAnother = true;
      report.segments.push_back(listed);
      continue;
    }
    if (!passedOver[k] && !SegmentAgreesWithBlocks(files, table, segment.objectNo, selection, log,
                                                   report, part)) {
      listed.ofAnotherObject = true;
      report.segments.push_back(listed);
      continue;
    }
    if (part.dataObjectNo != segment.dataObjectNo) listed.readAs = part.dataObjectNo;
    listed.ofAnotherObject = listed.readAs != 0;
    segment.dataObjectNo = part.dataObjectNo;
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
  if (!SegmentAgreesWithBlocks(files, table, table.objectNo, selection, log, report, table)) {
    return Status::Ok();
  }
  return ListSegmentBlocks(files, table, selection, log, report, blocks);
}

}  // namespace kestrel
