/*
 * Turns a ReadReport's counters into text: a readable summary with a line per partition segment, a
 * flat JSON object, and a short loss message. It also merges the counts of another walk into a
 * report and caps the list of partial row heads. summary and LossText build their sections through
 * JoinNonZero, so zero counters drop out, and through Counted for singular and plural nouns. json
 * writes every counter, zero or not, and escapes its strings through JsonString. addWalkCounts
 * passes partial row heads through notePartialRow, so the kListedPartialRows cap holds across
 * merges while partialRows still adds up every row.
 */
#include "rows/read_report.h"

#include <string_view>
#include <utility>
#include <vector>

namespace kestrel {
namespace {

using Count = std::pair<const char*, std::int64_t>;

// Writes "value name" pairs in the order given, joined by ", ", and skips zeros. When every value
// is zero the result is empty, which callers test to leave a whole section out. Example:
// {{"missing",2},{"unreadable",0},{"bad checksum",1}} gives "2 missing, 1 bad checksum".
std::string JoinNonZero(const std::vector<Count>& counts) {
  std::string text;
  for (const auto& [name, value] : counts) {
    if (value == 0) continue;
    if (!text.empty()) text += ", ";
    text += std::to_string(value) + " " + name;
  }
  return text;
}

// "1 block", "2 blocks".
std::string Counted(std::int64_t count, const char* noun) {
  // Every count except 1 takes the "s", zero included, so 0 gives "0 rows".
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

void JsonString(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

// Each skipped verdict raises exactly one counter. summary lists otherObject, neverFormatted and
// spaceBlocks as skipped, but wrongAddress and wrongType add to lostBlocks(), so the choice of
// verdict decides whether a block counts as a loss.
void ReadReport::countSkipped(BlockVerdict verdict) {
  switch (verdict) {
    case BlockVerdict::kSegmentData:
      break;
    case BlockVerdict::kNeverFormatted:
      ++neverFormatted;
      break;
    case BlockVerdict::kSpaceBlock:
      ++spaceBlocks;
      break;
    case BlockVerdict::kWrongType:
      ++wrongType;
      break;
    case BlockVerdict::kWrongAddress:
      ++wrongAddress;
      break;
    case BlockVerdict::kOtherObject:
      ++otherObject;
      break;
  }
}

// Sections come in a fixed order: the header counts, then "skipped" (left out when every count is
// zero), then "lost" (always written), then the row-piece counts (left out when zero), then one
// line per segment.
std::string ReadReport::summary() const {
  std::string text = table + ": " + Counted(blocksListed, "block") + " listed, " +
                     std::to_string(blocksWithRows) + " with rows, " +
                     Counted(rowsDelivered, "row");
  // The flag goes right after the counts, so counts from a walk that stopped early are not read as
  // the whole table.
  if (!finished) text += " (read stopped before the last block)";
  const std::string skipped = JoinNonZero({{"another object's", otherObject},
                                           {"never formatted", neverFormatted},
                                           {"space management", spaceBlocks},
                                           {"passed over on request", jumped},
                                           {"listed twice", repeatedBlocks},
                                           {"segments read under the data object their blocks carry",
                                            segmentsReadAsCarried}});
  if (!skipped.empty()) text += "; skipped: " + skipped;
  const std::string lost = JoinNonZero({{"missing", missing},
                                        {"unreadable", unreadable},
                                        {"wrong address", wrongAddress},
                                        {"wrong block type", wrongType},
                                        {"bad checksum", badChecksum},
                                        {"damaged extent map", damagedMaps},
                                        {"unreadable symbol table", unreadableSymbolTables},
                                        {"archive-compressed (not read)", archiveCompressed},
                                        {"partitions another one claims", segmentsClaimedTwice},
                                        {"segments the dictionary and blocks disagree on",
                                         segmentsOfAnotherObject},
                                        {"partial rows", partialRows},
                                        {"values of them", lostValues},
                                        {"partial rows left out", partialRowsLeftOut},
                                        {"rows that cannot be rebuilt", unexpandableRows},
                                        {"LOBs cut short", lobsCut},
                                        {"LOB values a dump cannot carry", lobsNotWritten}});
  // "lost" is always written and says "none" when nothing was lost, so a clean read states that
  // outright instead of leaving it out.
  text += "; lost: " + (lost.empty() ? std::string("none") : lost);
  const std::string pieces =
      JoinNonZero({{"salvaged rows", rowsSalvaged},
                   {"blocks read despite a bad checksum", checksumFailedRead},
                   {"deleted", deletedPieces},
                   {"migrated heads", migratedHeads},
                   {"chained pieces", chainedPieces},
                   {"broken pieces", brokenPieces},
                   {"chained rows", chainedRows},
                   {"broken chains", brokenChains},
                   {"overwritten deleted rows", overwrittenDeleted},
                   {"undecodable values", undecodableValues},
                   {"LOBs out of row", lobsOutOfRow}});
  if (!pieces.empty()) text += "; " + pieces;
  // Only the first matching case applies to each segment: deferred, then claimed by another, then
  // disagreeing and not read, then read under another object, then the plain case.
  for (const SegmentBlocks& segment : segments) {
    text += "\n  partition " + segment.name;
    if (segment.deferred) {
      text += ": no segment (creation deferred)";
      continue;
    }
    if (segment.claimedByAnother) {
      text += " (data object " + std::to_string(segment.dataObject) +
              "): another partition names its segment; its rows are lost";
      continue;
    }
    // A disagreeing segment counts as lost only when readAs is 0. With readAs set, the next case
    // lists it as read.
    if (segment.ofAnotherObject && segment.readAs == 0) {
      text += " (data object " + std::to_string(segment.dataObject) +
              "): dictionary and blocks disagree; its rows are lost";
      continue;
    }
    // Example: "partition P2 (data object 70011, read as 70020: dictionary and blocks disagree): 8
    // blocks listed, 1 missing".
    if (segment.readAs != 0) {
      text += " (data object " + std::to_string(segment.dataObject) + ", read as " +
              std::to_string(segment.readAs) + ": dictionary and blocks disagree)";
      text += ": " + Counted(segment.blocksListed, "block") + " listed";
      if (segment.missing > 0) text += ", " + std::to_string(segment.missing) + " missing";
      continue;
    }
    text += " (data object " + std::to_string(segment.dataObject) +
            "): " + Counted(segment.blocksListed, "block") + " listed";
    if (segment.missing > 0) text += ", " + std::to_string(segment.missing) + " missing";
  }
  return text;
}

// Every counter is written, zeros included, plus the derived lostBlocks(). The two booleans travel
// through the Count list as 1 or 0 and are turned back into JSON true or false by their key.
std::string ReadReport::json() const {
  std::string out = "{\"table\":";
  JsonString(out, table);
  const std::vector<Count> fields = {{"dataObject", dataObject},
                                     {"finished", finished ? 1 : 0},
                                     {"dictionary", dictionaryTable ? 1 : 0},
                                     {"blocksListed", blocksListed},
                                     {"blocksWithRows", blocksWithRows},
                                     {"lostBlocks", lostBlocks()},
                                     {"missing", missing},
                                     {"unreadable", unreadable},
                                     {"wrongAddress", wrongAddress},
                                     {"wrongType", wrongType},
                                     {"badChecksum", badChecksum},
                                     {"damagedMaps", damagedMaps},
                                     {"unreadableSymbolTables", unreadableSymbolTables},
                                     {"archiveCompressed", archiveCompressed},
                                     {"otherObject", otherObject},
                                     {"neverFormatted", neverFormatted},
                                     {"spaceBlocks", spaceBlocks},
                                     {"jumped", jumped},
                                     {"repeatedBlocks", repeatedBlocks},
                                     {"checksumFailedRead", checksumFailedRead},
                                     {"rowsDelivered", rowsDelivered},
                                     {"rowsSalvaged", rowsSalvaged},
                                     {"deletedPieces", deletedPieces},
                                     {"migratedHeads", migratedHeads},
                                     {"chainedPieces", chainedPieces},
                                     {"brokenPieces", brokenPieces},
                                     {"chainedRows", chainedRows},
                                     {"brokenChains", brokenChains},
                                     {"overwrittenDeleted", overwrittenDeleted},
                                     {"undecodableValues", undecodableValues},
                                     {"lobsOutOfRow", lobsOutOfRow},
                                     {"lobsCut", lobsCut},
                                     {"lobsNotWritten", lobsNotWritten},
                                     {"segmentsClaimedTwice", segmentsClaimedTwice},
                                     {"segmentsOfAnotherObject", segmentsOfAnotherObject},
                                     {"segmentsReadAsCarried", segmentsReadAsCarried},
                                     {"partialRows", partialRows},
                                     {"lostValues", lostValues},
                                     {"partialRowsLeftOut", partialRowsLeftOut},
                                     {"unexpandableRows", unexpandableRows}};
  for (const auto& [name, value] : fields) {
    out += ",\"";
    out += name;
    out += "\":";
    // The booleans are found by key name, so renaming "finished" or "dictionary" above also needs
    // a change here, or the value comes out as a number.
    const bool flag =
        std::string_view(name) == "finished" || std::string_view(name) == "dictionary";
    out += flag ? (value ? "true" : "false") : std::to_string(value);
  }
  // Holds at most kListedPartialRows heads, because notePartialRow caps them. Compare the array
  // length with partialRows to see how many are not listed.
  out += ",\"partialRowHeads\":[";
  for (std::size_t i = 0; i < partialRowHeads.size(); ++i) {
    if (i > 0) out += ',';
    JsonString(out, partialRowHeads[i]);
  }
  out += "]}";
  return out;
}

void ReadReport::notePartialRow(std::string head) {
  // Once the cap is reached, further heads are dropped without notice. partialRows is counted
  // separately, so the full number is still reported.
  if (partialRowHeads.size() < kListedPartialRows) partialRowHeads.push_back(std::move(head));
}

// Fields that describe the block list itself are left as they are: table, dataObject, finished,
// dictionaryTable, blocksListed, repeatedBlocks, damagedMaps, the three segment counts and
// segments. Part's heads are appended after this report's own, within the same cap.
void ReadReport::addWalkCounts(const ReadReport& part) {
  for (const std::string& head : part.partialRowHeads) notePartialRow(head);
  blocksWithRows += part.blocksWithRows;
  otherObject += part.otherObject;
  neverFormatted += part.neverFormatted;
  spaceBlocks += part.spaceBlocks;
  jumped += part.jumped;
  missing += part.missing;
  unreadable += part.unreadable;
  wrongAddress += part.wrongAddress;
  wrongType += part.wrongType;
  badChecksum += part.badChecksum;
  unreadableSymbolTables += part.unreadableSymbolTables;
  archiveCompressed += part.archiveCompressed;
  checksumFailedRead += part.checksumFailedRead;
  rowsDelivered += part.rowsDelivered;
  rowsSalvaged += part.rowsSalvaged;
  deletedPieces += part.deletedPieces;
  migratedHeads += part.migratedHeads;
  chainedPieces += part.chainedPieces;
  brokenPieces += part.brokenPieces;
  chainedRows += part.chainedRows;
  brokenChains += part.brokenChains;
  overwrittenDeleted += part.overwrittenDeleted;
  undecodableValues += part.undecodableValues;
  lobsOutOfRow += part.lobsOutOfRow;
  lobsCut += part.lobsCut;
  lobsNotWritten += part.lobsNotWritten;
  partialRows += part.partialRows;
  lostValues += part.lostValues;
  partialRowsLeftOut += part.partialRowsLeftOut;
  unexpandableRows += part.unexpandableRows;
}

// Shares its wording with the count overload, so every lost-block message reads the same.
std::string LostBlocksText(const ReadReport& report) { return LostBlocksText(report.lostBlocks()); }

std::string LostBlocksText(std::int64_t lost) {
  // Example: 1 gives "1 block could not be read" and 0 gives "0 blocks could not be read".
  // LossText calls it only when the count is above zero.
  return std::to_string(lost) + (lost == 1 ? " block" : " blocks") + " could not be read";
}

// A part is added only when its count is above zero. The counters checked are the ones lostAny()
// sums, so with counts that are not negative the text is empty exactly when lostAny() is false.
std::string LossText(const ReadReport& report) {
  std::vector<std::string> parts;
  if (report.lostBlocks() > 0) parts.push_back(LostBlocksText(report));
  if (report.segmentsClaimedTwice > 0) {
    parts.push_back(Counted(report.segmentsClaimedTwice, "partition") +
                    " another partition claims");
  }
  if (report.segmentsOfAnotherObject > 0) {
    parts.push_back(Counted(report.segmentsOfAnotherObject, "segment") +
                    " the dictionary and blocks disagree on");
  }
  if (report.partialRows > 0) {
    parts.push_back(Counted(report.partialRows, "row") + " not whole (" +
                    Counted(report.lostValues, "value") + " lost)");
  }
  if (report.unexpandableRows > 0) {
    parts.push_back(Counted(report.unexpandableRows, "row") + " cannot be rebuilt");
  }
  if (report.lobsCut > 0) parts.push_back(Counted(report.lobsCut, "LOB") + " cut short");
  if (report.lobsNotWritten > 0) {
    parts.push_back(Counted(report.lobsNotWritten, "LOB value") +
                    " not written (a dump carries no LOB data)");
  }
  std::string text;
  // Joins the parts with ", " and puts no separator before the first, giving "2 blocks could not
  // be read, 1 LOB cut short".
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

}  // namespace kestrel
