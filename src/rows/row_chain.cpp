// Chained and migrated rows: the head piece's nrid names the next piece by
// relative block address and slot; the datafile is found by its file number,
// or, in a bigfile tablespace, is the head's own file (the address is a plain
// block number there).
// Each block reached is checked as a block of the table's list is (a data
// block of the same data object at its own address, its checksum unless
// salvaging) before a piece is taken from it.
#include "rows/row_chain.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "datafile/block_checks.h"
#include "datafile/block_verdict.h"
#include "datafile/rdba.h"
#include "rows/compressed_block.h"
#include "rows/row_piece.h"
#include "rows/row_values.h"

namespace kestrel {
namespace {

constexpr std::size_t kRdbaAt = 4;
constexpr std::size_t kDataObjectAt = 24;

// A block reached by a chain, as a view over the thread's hop buffer or the
// block being walked.
struct HopBlock {
  ByteView view;
  bool assm = false;
};

// True when the pieces of a row walked in dataFiles[fileIndex] are addressed
// by plain block numbers inside that file.
bool InBigfile(const WalkContext& context, std::size_t fileIndex) {
  return context.files && fileIndex < context.files->dataFiles.size() &&
         context.files->dataFiles[fileIndex].bigfile;
}

std::string AddressText(const RowPieceAddress& address, bool bigfile) {
  if (bigfile) {
    return "block " + std::to_string(address.rdba) + " slot " + std::to_string(address.slot);
  }
  return "file " + std::to_string(RdbaFileOf(address.rdba)) + " block " +
         std::to_string(RdbaBlockOf(address.rdba)) + " slot " + std::to_string(address.slot);
}

// Blocks read for one row's chain. A chain that goes on block after block in
// one file (a LONG of many blocks) is read ahead kReadAhead blocks at a time;
// a single hop (a migrated row) reads its one block.
class HopReader {
 public:
  static constexpr std::size_t kReadAhead = 16;

  // The image of block blockNo of dataFiles[fileIndex]; nullopt when it
  // cannot be read whole. Valid until the next call.
  std::optional<Bytes> block(const DatafileSet& files, std::size_t fileIndex,
                             std::int64_t blockNo) {
    const auto size = static_cast<std::size_t>(files.blockSize);
    thread_local std::vector<std::uint8_t> buffer;
    const bool held = fileIndex == fileIndex_ && blockNo >= first_ &&
                      blockNo < first_ + static_cast<std::int64_t>(count_);
    if (!held) {
      const bool onward = fileIndex == fileIndex_ && blockNo == last_ + 1;
      const std::int64_t left = files.dataFiles[fileIndex].blockCount - blockNo;
      const auto count = static_cast<std::size_t>(
          std::min<std::int64_t>(onward ? std::int64_t{kReadAhead} : 1, left));
      buffer.resize(count * size);
      fileIndex_ = fileIndex;
      first_ = blockNo;
      count_ = ReadConsecutiveBlocks(files, fileIndex, blockNo, buffer);
      if (count_ == 0) {
        last_ = -2;
        return std::nullopt;
      }
    }
    last_ = blockNo;
    return Bytes(buffer.data() + static_cast<std::size_t>(blockNo - first_) * size, size);
  }

 private:
  std::size_t fileIndex_ = SIZE_MAX;
  std::int64_t first_ = 0;
  std::size_t count_ = 0;
  std::int64_t last_ = -2;  // the block asked for last
};

// Reads the block address names (relative to dataFiles[headFile] in a bigfile
// tablespace); nullopt with reason set when it cannot be taken.
std::optional<HopBlock> ReadHopBlock(const WalkContext& context, std::size_t headFile,
                                     std::uint32_t rdba, std::int32_t dataObjectNo,
                                     HopReader& reader, std::string& reason) {
  if (!context.files) {
    reason = "no datafiles to follow it into";
    return std::nullopt;
  }
  const DatafileSet& files = *context.files;
  const bool bigfile = InBigfile(context, headFile);
  const std::int32_t fileNo = bigfile ? files.dataFiles[headFile].fileNo : RdbaFileOf(rdba);
  const std::int64_t blockNo = bigfile ? std::int64_t{rdba} : RdbaBlockOf(rdba);
  const auto fileIndex =
      bigfile ? std::optional<std::size_t>(headFile) : FindFileByNumber(files, fileNo);
  if (!fileIndex) {
    reason = "file " + std::to_string(fileNo) + " is not open";
    return std::nullopt;
  }
  const Trddatafile& file = files.dataFiles[*fileIndex];
  if (files.blockSize <= 0 || blockNo >= file.blockCount) {
    reason =
        "block " + std::to_string(blockNo) + " is past the end of file " + std::to_string(fileNo);
    return std::nullopt;
  }
  const std::optional<Bytes> image = reader.block(files, *fileIndex, blockNo);
  if (!image) {
    reason = "block could not be read in full";
    return std::nullopt;
  }
  const BlockVerdict verdict = CheckListedBlock(*image, files.order(), fileNo, blockNo,
                                                static_cast<std::uint32_t>(dataObjectNo), bigfile);
  if (verdict != BlockVerdict::kSegmentData) {
    reason = std::string(BlockVerdictName(verdict));
    return std::nullopt;
  }
  if (!context.salvage && !BlockChecksumOk(*image)) {
    reason = "bad checksum";
    return std::nullopt;
  }
  return HopBlock{ByteView(*image, files.order()), file.assm != 0};
}

// Appends the piece's columns to out, joining a split column. False when a
// value reaches outside the block (what was read before it is kept).
bool TakePieceColumns(const ByteView& block, const PieceHeader& header, bool joinFirst,
                      ChainedRow& out) {
  std::size_t position = header.columnsAt;
  for (std::size_t i = 0; i < header.columnCount; ++i) {
    const StoredValue value = ReadStoredValue(block, position);
    if (value.kind == StoredValueKind::kPastBlock) return false;
    const bool isValue = value.kind == StoredValueKind::kValue;
    position = isValue ? static_cast<std::size_t>(value.bytes.data() - block.span().data()) +
                             value.bytes.size()
                       : position + 1;
    if (i == 0 && joinFirst && !out.columns.empty()) {
      auto& last = out.columns.back();
      if (isValue) {
        if (!last) last.emplace();
        last->insert(last->end(), value.bytes.begin(), value.bytes.end());
      }
      continue;
    }
    if (out.columns.size() >= kMaxStoredColumns) return false;
    if (isValue) {
      out.columns.emplace_back(std::in_place, value.bytes.begin(), value.bytes.end());
    } else {
      out.columns.emplace_back(std::nullopt);
    }
  }
  return true;
}

}  // namespace

void ChainedRow::clear() {
  columns.clear();
  pieces = 0;
  broken = false;
  brokenReason.clear();
  wholeColumns = 0;
}

void CollectRowPieces(const WalkContext& context, const ByteView& block, const BlockPlace& place,
                      std::int32_t dataObjectNo, std::size_t headSlot, std::size_t row,
                      ChainedRow& out) {
  out.clear();
  // Whether the last column taken goes on in the next piece.
  bool lastColumnOpen = false;
  auto breakChain = [&out, &lastColumnOpen](std::string reason) {
    out.broken = true;
    out.brokenReason = std::move(reason);
    out.wholeColumns = out.columns.size() - (lastColumnOpen && !out.columns.empty() ? 1 : 0);
  };
  const auto ownRdba = block.u32(kRdbaAt);
  auto header = ReadPieceHeader(block, row);
  if (!ownRdba || !header) return breakChain("the head piece does not fit in its block");

  const bool bigfile = InBigfile(context, place.fileIndex);
  const auto addressText = [bigfile](const RowPieceAddress& address) {
    return AddressText(address, bigfile);
  };
  const RowPieceAddress headAddress{*ownRdba, static_cast<std::uint16_t>(headSlot)};
  std::set<RowPieceAddress> taken{headAddress};
  // A head stub (H without F) leads to its migrated body, which starts the
  // row (F) and names the stub as its head; every other piece continues a
  // row begun before it and has no F.
  bool expectBody = !(header->flag & piece_flag::kFirst);
  ByteView current = block;
  HopReader reader;
  bool joinFirst = false;
  while (true) {
    ++out.pieces;
    lastColumnOpen = joinFirst;
    if (!TakePieceColumns(current, *header, joinFirst, out)) {
      return breakChain("a value reaches outside its block");
    }
    lastColumnOpen = (header->flag & piece_flag::kContinuesNext) != 0;
    if (header->flag & piece_flag::kLast) return;
    if (!header->next) return breakChain("a piece without L has no next address");
    const RowPieceAddress next = *header->next;
    if (!taken.insert(next).second)
      return breakChain("the chain comes back to " + addressText(next));
    if (out.pieces >= kMaxChainPieces) return breakChain("more than the longest chain taken");
    joinFirst = (header->flag & piece_flag::kContinuesNext) != 0;

    std::string reason;
    std::optional<HopBlock> hop;
    if (next.rdba == *ownRdba &&
        block.u32(kDataObjectAt) == static_cast<std::uint32_t>(dataObjectNo)) {
      // The next piece is in the head's own block (never so for an
      // index-organized table's overflow tail, whose block is another object's).
      hop = HopBlock{block, place.assm};
    } else {
      hop = ReadHopBlock(context, place.fileIndex, next.rdba, dataObjectNo, reader, reason);
    }
    if (!hop) return breakChain(addressText(next) + ": " + reason);
    const auto directory = ReadRowDirectory(hop->view, hop->assm);
    if (directory && IsCompressedBlock(hop->view, directory->dataHeader)) {
      // Its rows are stored through the block's symbol table; where such a
      // piece keeps its header addresses is not known.
      return breakChain(addressText(next) + ": the piece there is in a compressed block");
    }
    const auto offset = directory ? PieceOffset(hop->view, *directory, next.slot) : std::nullopt;
    if (!offset) return breakChain(addressText(next) + ": no such slot");
    header = ReadPieceHeader(hop->view, *offset);
    if (!header) return breakChain(addressText(next) + ": the piece does not fit in its block");
    if (header->flag & (piece_flag::kHead | piece_flag::kClusterKey)) {
      return breakChain(addressText(next) + ": the piece there is another row's head");
    }
    if ((header->flag & piece_flag::kDeleted) && !context.deletedRows) {
      return breakChain(addressText(next) + ": the piece there is deleted");
    }
    const bool first = (header->flag & piece_flag::kFirst) != 0;
    if (expectBody && (!first || header->head != headAddress)) {
      return breakChain(addressText(next) + ": the piece there is not this row's moved body");
    }
    if (!expectBody && first) {
      return breakChain(addressText(next) + ": the piece there starts another row");
    }
    expectBody = false;
    // A column cut at the end of one piece (N) goes on at the start of the
    // next (P), and only then.
    if (joinFirst != ((header->flag & piece_flag::kContinuesPrevious) != 0)) {
      return breakChain(addressText(next) + (joinFirst
                                                 ? ": the piece there does not go on with the cut column"
                                                 : ": the piece there goes on with a column this row did not cut"));
    }
    const std::size_t adds = header->columnCount - (joinFirst && header->columnCount > 0 ? 1 : 0);
    if (context.rowColumnsAtMost > 0 && out.columns.size() + adds > context.rowColumnsAtMost) {
      return breakChain(addressText(next) +
                        ": the piece there has more columns than the row has left");
    }
    current = hop->view;
  }
}

}  // namespace kestrel
