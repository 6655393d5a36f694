// The set of open datafiles: element 0 is the SYSTEM datafile, the others are
// user datafiles in the order the user added them. Owns block size and byte
// order, reads blocks, and maps global block indexes to (file, block).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/status.h"
#include "datafile/byte_order.h"
#include "datafile/rdba.h"
#include "datafile/read_only_file.h"

namespace kestrel {

// One block-map entry: what a full scan learned about one block. Fields are
// kept exactly as stored (no byte reversal) so the map costs 11 bytes a block.
struct Trdblockinfo {
  std::uint8_t blockType = 0;   // block byte 0
  std::uint8_t dataKind = 0;    // block byte 20
  RdbaBytes rdba{};             // block bytes 4-7 as stored
  std::array<std::uint8_t, 4> dataObj{};  // block bytes 24-27 as stored
  std::uint8_t used = 0;        // 1 used / 0 free, from the file-space bitmap
};
static_assert(sizeof(Trdblockinfo) == 11, "the block map must stay at 11 bytes a block");

// One open datafile.
struct Trddatafile {
  std::int32_t fileNo = 0;      // Oracle file number, from the RDBA of block 1 (0 until known)
  ReadOnlyFile stream;          // the datafile, read-only
  std::uint8_t assm = 0;        // 1 = automatic segment space management
  std::int64_t blockCount = 0;  // file size / block size, rounded half to even
  std::vector<Trdblockinfo> blockMap;  // one entry per block, filled by a full scan
};

struct BlockLocation {
  std::size_t fileIndex = 0;
  std::int64_t blockNo = 0;
};

struct DatafileSet {
  std::int32_t blockSize = 8192;
  bool byteSwap = false;
  std::vector<Trddatafile> dataFiles;

  ByteOrder order() const { return ByteOrderFromSwapFlag(byteSwap); }
};

// round(fileSize / blockSize) with halves rounded to even; 0 for a bad size.
std::int64_t BlockCountFor(std::int64_t fileSize, std::int32_t blockSize);

// Reads block blockNo of dataFiles[fileIndex] into buffer (blockSize bytes).
// Returns the number of bytes read; anything other than blockSize means the
// block is missing and callers skip it. Never reads past buffer.
std::size_t ReadBlock(const DatafileSet& set, std::size_t fileIndex, std::int64_t blockNo,
                      std::span<std::uint8_t> buffer);

// The datafile and block of a global block index (all blocks of all files
// numbered consecutively in dataFiles order); nullopt past the last block.
std::optional<BlockLocation> LocateBlock(const DatafileSet& set, std::int64_t globalIndex);

// The first datafile whose fileNo is fileNo.
std::optional<std::size_t> FindFileByNumber(const DatafileSet& set, std::int32_t fileNo);

// Outcome of the opening steps; the caller turns it into the user's message.
enum class OpenOutcome { kOk, kOpenFailed, kBadBlockSize };

struct OpenResult {
  OpenOutcome outcome = OpenOutcome::kOk;
  std::string failedPath;  // the file that could not be opened
  std::string detail;      // the system's reason, for the log
};

// First step of every "2 tables" run: closes the files of an earlier run,
// opens the SYSTEM datafile read-only, detects block size and byte order from
// its first 512 bytes (a shorter file keeps 8192; its byte 4, if present, still
// gives the byte order) and sets
// its block count. On kBadBlockSize the file stays open in element 0.
OpenResult OpenSystemFile(DatafileSet& set, const std::string& path);

// Opens each user datafile read-only after the SYSTEM datafile, in list order.
// Stops at the first that fails; earlier ones stay open. Block counts, file
// numbers and the ASSM flag are filled by the scans that follow.
OpenResult OpenUserFiles(DatafileSet& set, const std::vector<std::string>& paths);

}  // namespace kestrel
