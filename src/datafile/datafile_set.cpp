/*
 * Opens the SYSTEM datafile and then the user datafiles into one DatafileSet, reads whole blocks
 * from them, and works out each file's number from the addresses its blocks carry. OpenSystemFile
 * runs first: it resets the set and fixes the block size and byte order that OpenUserFiles checks
 * each user file against and that the block readers use. Refusals come back as an OpenResult built
 * by Refused, warnings as whole lines in its list. FileNumberVote tallies block 1 and later
 * blocks, then answers fileNo, bigfile and note from those tallies.
 */
#include "datafile/datafile_set.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "common/hex_text.h"
#include "datafile/block_checks.h"
#include "datafile/block_format.h"

namespace kestrel {

// Halves round to even by comparing twice the remainder with the block size. With 8192-byte
// blocks, 12288 bytes tie at odd quotient 1 and become 2, 20480 bytes tie at even quotient 2 and
// stay 2, and 10000 bytes stay 1.
std::int64_t BlockCountFor(std::int64_t fileSize, std::int32_t blockSize) {
  if (fileSize <= 0 || blockSize <= 0) return 0;
  std::int64_t quotient = fileSize / blockSize;
  std::int64_t twiceRest = (fileSize % blockSize) * 2;
  if (twiceRest > blockSize || (twiceRest == blockSize && quotient % 2 == 1)) ++quotient;
  return quotient;
}

std::size_t ReadBlock(const DatafileSet& set, std::size_t fileIndex, std::int64_t blockNo,
                      std::span<std::uint8_t> buffer) {
  if (fileIndex >= set.dataFiles.size() || blockNo < 0 || set.blockSize <= 0) return 0;
  const auto size = static_cast<std::size_t>(set.blockSize);
  if (buffer.size() < size) return 0;
  // With blockNo at most INT64_MAX / blockSize, the byte offset multiplied out below cannot
  // overflow.
  if (blockNo > INT64_MAX / set.blockSize) return 0;
  return set.dataFiles[fileIndex].stream.readAt(blockNo * set.blockSize, buffer.first(size));
}

std::size_t ReadConsecutiveBlocks(const DatafileSet& set, std::size_t fileIndex,
                                  std::int64_t blockNo, std::span<std::uint8_t> buffer) {
  if (fileIndex >= set.dataFiles.size() || blockNo < 0 || set.blockSize <= 0) return 0;
  if (blockNo > INT64_MAX / set.blockSize) return 0;
  const auto size = static_cast<std::size_t>(set.blockSize);
  // Whole blocks only: a 20000-byte buffer with 8192-byte blocks asks for 16384 bytes, two blocks.
  const std::size_t wanted = buffer.size() / size * size;
  if (wanted == 0) return 0;
  // The division truncates, so a block cut short by the end of the file is not counted.
  return set.dataFiles[fileIndex].stream.readAt(blockNo * set.blockSize, buffer.first(wanted)) /
         size;
}

std::optional<BlockLocation> LocateBlock(const DatafileSet& set, std::int64_t globalIndex) {
  if (globalIndex < 0) return std::nullopt;
  std::int64_t before = 0;
  for (std::size_t i = 0; i < set.dataFiles.size(); ++i) {
    // A negative count counts as no blocks. With counts 10 and 5, global index 12 passes file 0
    // (before becomes 10) and lands on block 2 of file 1.
    const std::int64_t count = std::max<std::int64_t>(set.dataFiles[i].blockCount, 0);
    if (globalIndex - before < count) return BlockLocation{i, globalIndex - before};
    before += count;
  }
  return std::nullopt;
}

std::optional<std::size_t> FindFileByNumber(const DatafileSet& set, std::int32_t fileNo) {
  for (std::size_t i = 0; i < set.dataFiles.size(); ++i) {
    // Only the first match is returned, so with repeated numbers later files are never found here.
    if (set.dataFiles[i].fileNo == fileNo) return i;
  }
  return std::nullopt;
}

namespace {

std::string Hex2(std::uint8_t value) { return "0x" + HexText({&value, 1}); }

// All eight hex digits of the value already in host order, most significant nibble first: file 1
// block 1 prints as 0x00400001.
std::string HexRdba(std::uint32_t value) {
  std::string text = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) text += kHexDigits[(value >> shift) & 0xF];
  return text;
}

OpenResult Refused(OpenOutcome outcome, const std::string& path, std::string detail) {
  OpenResult result;
  result.outcome = outcome;
  result.failedPath = path;
  result.detail = std::move(detail);
  return result;
}

// A warning when the file ends inside a block: that block is short and every
// reader skips it, but the rest of the file is still read.
void WarnAboutPartialBlock(const std::string& path, std::int64_t size, std::int32_t blockSize,
                           DatafileNotes& warnings) {
  // The remainder is measured against the set's block size, the one every reader uses, not a size
  // taken from the file itself.
  if (size <= 0 || blockSize <= 0 || size % blockSize == 0) return;
  warnings.push_back(path + ": length " + std::to_string(size) +
                     " bytes is not a whole number of " + std::to_string(blockSize) +
                     "-byte blocks; the last " + std::to_string(size % blockSize) +
                     " bytes are a partial block that is not read");
}

}  // namespace

void FileNumberVote::blockOne(std::optional<std::uint32_t> rdba) {
  if (!rdba) {
    blockOne_ = BlockOne::kUnread;
    return;
  }
  blockOneRdba_ = *rdba;
  // The test for the plain address 1 must come first: 1 has file part 0 and would otherwise be
  // classed as blank.
  if (*rdba == 1) {
    blockOne_ = BlockOne::kPlain;
  } else if (RdbaFileOf(*rdba) == 0) {
    blockOne_ = BlockOne::kBlank;
  } else if (RdbaBlockOf(*rdba) != 1) {
    blockOne_ = BlockOne::kNotItsOwn;
  } else {
    blockOne_ = BlockOne::kDecides;
  }
}

void FileNumberVote::block(std::int64_t blockNo, std::uint32_t rdba) {
  if (blockNo < 2) return;
  // A whole address equal to the position has file part 0; it is a bigfile-style vote and also
  // counts in voters_.
  if (std::int64_t{rdba} == blockNo) {
    ++plainVotes_;
    ++voters_;
    return;
  }
  const std::int32_t fileNo = RdbaFileOf(rdba);
  // Only a self-consistent address votes: block 5 carrying (3 << 22) | 5 adds one to votes_[3].
  // The file part has 10 bits, so it stays inside the 1024 entries.
  if (fileNo == 0 || RdbaBlockOf(rdba) != blockNo) return;
  ++votes_[static_cast<std::size_t>(fileNo)];
  ++voters_;
}

bool FileNumberVote::bigfile() const {
  if (blockOne_ == BlockOne::kDecides) return false;
  // votes_[0] never grows, so most is at least 0: with no voters, a block 1 read as plain still
  // makes a bigfile (0 >= 0), and any other state does not (0 > 0).
  const std::int64_t most = *std::max_element(votes_.begin(), votes_.end());
  return blockOne_ == BlockOne::kPlain ? plainVotes_ >= most : plainVotes_ > most;
}

std::int32_t FileNumberVote::fileNo() const {
  if (blockOne_ == BlockOne::kDecides) return RdbaFileOf(blockOneRdba_);
  if (bigfile()) return 0;
  // The most votes; of equal counts the lowest file number, so the answer
  // does not depend on the order the blocks were offered in.
  std::int32_t best = 0;
  // Strictly greater keeps the lowest number on a tie; when every count is 0, best stays 0, the
  // unknown number.
  for (std::size_t f = 1; f < votes_.size(); ++f) {
    if (votes_[f] > votes_[static_cast<std::size_t>(best)]) best = static_cast<std::int32_t>(f);
  }
  return best;
}

std::optional<std::string> FileNumberVote::note(const std::string& path) const {
  std::string why;
  switch (blockOne_) {
    case BlockOne::kDecides:
      return std::nullopt;
    case BlockOne::kPlain:
      if (bigfile()) return std::nullopt;  // block 1 and the other blocks agree
      why = "block 1 is blank (its address " + HexRdba(blockOneRdba_) + " has file number 0)";
      break;
    case BlockOne::kUnread:
      why = "block 1 cannot be read in full";
      break;
    case BlockOne::kBlank:
      why = "block 1 is blank (its address " + HexRdba(blockOneRdba_) + " has file number 0)";
      break;
    case BlockOne::kNotItsOwn:
      why = "block 1 carries the address " + HexRdba(blockOneRdba_) + ", not its own";
      break;
  }
  const std::int32_t found = fileNo();
  // Plain addresses can still win when block 1 is unread, blank or not its own, as long as they
  // strictly outnumber every file number's votes.
  if (bigfile()) {
    return path + ": " + why + "; " + std::to_string(plainVotes_) + " of " +
           std::to_string(voters_) +
           " blocks carry their block number as their whole address: the file of a bigfile "
           "tablespace, its file number taken from the dictionary";
  }
  if (found == 0) {
    return path + ": " + why +
           " and no other block carries its own address; the file number stays unknown (0)";
  }
  return path + ": " + why + "; file number " + std::to_string(found) + " taken from " +
         std::to_string(votes_[static_cast<std::size_t>(found)]) + " of " +
         std::to_string(voters_) + " blocks whose address names their own place in the file";
}

std::string FileProblemText(const OpenResult& result) {
  return result.failedPath + ": " + result.detail;
}

OpenResult OpenSystemFile(DatafileSet& set, const std::string& path) {
  // Defaults are set before anything can fail, so a refusal leaves 8192-byte blocks and no byte
  // swap.
  set.blockSize = 8192;
  set.byteSwap = false;
  set.dataFiles.clear();  // closes the streams of an earlier run
  // Element 0 is made before the open, so the SYSTEM datafile always sits at index 0, as a default
  // placeholder if the open fails.
  set.dataFiles.resize(1);

  auto opened = ReadOnlyFile::Open(path);
  if (!opened.ok()) return Refused(OpenOutcome::kOpenFailed, path, opened.status().message());
  Trddatafile& system = set.dataFiles[0];
  system.stream = std::move(opened.value());
  const std::int64_t size = system.stream.size();
  if (size < 0) return Refused(OpenOutcome::kOpenFailed, path, "its size cannot be found");
  if (size == 0) return Refused(OpenOutcome::kOpenFailed, path, "empty (0 bytes)");

  std::array<std::uint8_t, block::kHeaderProbeBytes> header{};
  // complete is false when the file is shorter than the probe; the block size then stays 8192.
  const bool complete = system.stream.readAt(0, header) == header.size();
  if (complete) {
    const std::uint8_t code = header[block::kBlockSizeCodeOffset];
    set.blockSize = BlockSizeFromCode(code);
    if (set.blockSize < 0) {
      set.blockSize = 8192;
      return Refused(OpenOutcome::kBadBlockSize, path,
                     "not a datafile: unknown block-size code " + Hex2(code) + " in block 0");
    }
  }
  // The buffer starts zero-filled, so a marker byte that did not arrive counts
  // as 0 (little-endian); one that did arrive counts even when the rest is short.
  set.byteSwap = header[block::kByteOrderMarkerOffset] != 0;
  system.blockCount = BlockCountFor(size, set.blockSize);
  OpenResult result;
  WarnAboutPartialBlock(path, size, set.blockSize, result.warnings);
  return result;
}

OpenResult OpenUserFiles(DatafileSet& set, const std::vector<std::string>& paths) {
  // Drops the user files of an earlier call, closing their streams, and keeps element 0, the
  // SYSTEM datafile.
  set.dataFiles.resize(1);
  OpenResult result;
  std::vector<std::uint8_t> blockZero;
  for (const std::string& path : paths) {
    auto opened = ReadOnlyFile::Open(path);
    if (!opened.ok()) return Refused(OpenOutcome::kOpenFailed, path, opened.status().message());
    Trddatafile file;
    file.stream = std::move(opened.value());
    // The same file twice would be read twice: every row of it counted again.
    for (const Trddatafile& earlier : set.dataFiles) {
      // Element 0 and files pushed earlier in this loop are compared; on refusal file is
      // destroyed, closing its stream, while pushed files stay open.
      if (file.stream.isSameFile(earlier.stream)) {
        return Refused(OpenOutcome::kOpenFailed, path,
                       "the same file as " + earlier.stream.path() + ", which is already open");
      }
    }
    const std::int64_t size = file.stream.size();
    if (size < 0) return Refused(OpenOutcome::kOpenFailed, path, "its size cannot be found");
    if (size == 0) return Refused(OpenOutcome::kOpenFailed, path, "empty (0 bytes)");

    // Block 0 must carry the SYSTEM datafile's block-size code.
    blockZero.assign(static_cast<std::size_t>(std::min<std::int64_t>(size, set.blockSize)), 0);
    blockZero.resize(file.stream.readAt(0, blockZero));
    const std::uint8_t code = blockZero.size() > block::kBlockSizeCodeOffset
                                  ? blockZero[block::kBlockSizeCodeOffset]
                                  : std::uint8_t{0};
    const std::int32_t blockSize = BlockSizeFromCode(code);
    if (blockSize > 0 && blockSize != set.blockSize) {
      return Refused(OpenOutcome::kOpenFailed, path,
                     "block size " + std::to_string(blockSize) +
                         " differs from the SYSTEM datafile's block size " +
                         std::to_string(set.blockSize));
    }
    // An unknown code is taken only when every byte read is zero.
    if (blockSize < 0) {
      const bool blank =
          std::all_of(blockZero.begin(), blockZero.end(), [](std::uint8_t b) { return b == 0; });
      if (!blank) {
        return Refused(OpenOutcome::kOpenFailed, path,
                       "not a datafile: unknown block-size code " + Hex2(code) + " in block 0");
      }
      result.warnings.push_back(path +
                                ": block 0 is blank (all zeros); read with the SYSTEM "
                                "datafile's block size " +
                                std::to_string(set.blockSize));
    }
    WarnAboutPartialBlock(path, size, set.blockSize, result.warnings);
    set.dataFiles.push_back(std::move(file));
  }
  return result;
}

OpenResult RefuseSharedFileNumbers(DatafileSet& set) {
  // Each file from index 1 is checked against every earlier one, the SYSTEM datafile included.
  // With numbers 1, 4, 4, 7, j = 2 matches i = 1 and elements 2 and 3 are erased, closing their
  // streams.
  for (std::size_t j = 1; j < set.dataFiles.size(); ++j) {
    const std::int32_t fileNo = set.dataFiles[j].fileNo;
    if (fileNo == 0) continue;  // unknown: no address can name it anyway
    for (std::size_t i = 0; i < j; ++i) {
      if (set.dataFiles[i].fileNo != fileNo) continue;
      OpenResult result = Refused(OpenOutcome::kOpenFailed, set.dataFiles[j].stream.path(),
                                  "file number " + std::to_string(fileNo) + ", the same as " +
                                      set.dataFiles[i].stream.path());
      set.dataFiles.erase(set.dataFiles.begin() + static_cast<std::ptrdiff_t>(j),
                          set.dataFiles.end());
      return result;
    }
  }
  return {};
}

}  // namespace kestrel
