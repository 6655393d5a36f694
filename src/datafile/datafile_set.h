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
  std::int32_t fileNo = 0;      // Oracle file number (0 until known); see FileNumberVote
  ReadOnlyFile stream;          // the datafile, read-only
  std::uint8_t assm = 0;        // 1 = automatic segment space management
  std::int64_t blockCount = 0;  // file size / block size, rounded half to even
  std::vector<Trdblockinfo> blockMap;  // one entry per block, filled by a full scan
  // The one file of a bigfile tablespace: every block address that names a
  // block of it (its blocks' own RDBAs, extent maps, next-row addresses) is
  // a plain 32-bit block number with no file part. Its fileNo stays 0 until
  // the dictionary's FILE$ gives it (AssignBigfileNumbers).
  bool bigfile = false;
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

// Reads up to buffer.size() / blockSize consecutive blocks of one datafile,
// starting at blockNo, in one read. Returns the number of whole blocks read:
// fewer than asked when the file ends or a read fails part way.
std::size_t ReadConsecutiveBlocks(const DatafileSet& set, std::size_t fileIndex,
                                  std::int64_t blockNo, std::span<std::uint8_t> buffer);

// The datafile and block of a global block index (all blocks of all files
// numbered consecutively in dataFiles order); nullopt past the last block.
std::optional<BlockLocation> LocateBlock(const DatafileSet& set, std::int64_t globalIndex);

// The first datafile whose fileNo is fileNo.
std::optional<std::size_t> FindFileByNumber(const DatafileSet& set, std::int32_t fileNo);

// Things the datafile layer noticed that do not stop a run. This layer has no
// log: it hands each up as one complete line that names the file by its path
// and says what was seen, and the caller writes it to the event log.
using DatafileNotes = std::vector<std::string>;

// Finds a datafile's Oracle file number from the RDBAs its blocks carry.
// Block 1, the file header, decides when its RDBA names block 1 of a file
// other than 0. When it cannot (unreadable, blank, or an address that is not
// its own), the file number most other blocks carry in a self-consistent
// address (block part = the block's own position in the file) is taken;
// file number 0 never counts, and block 0 is not offered (its bytes 4-7 are
// not an address). A file is the file of a bigfile tablespace when its
// blocks mostly carry their own block number as the whole address (no file
// part); block 1 carrying the address 1 counts toward that and wins a tie,
// but does not decide alone, since a damaged smallfile header can read so.
// Such a file's number is 0 and no note is made when block 1 agreed.
class FileNumberVote {
 public:
  // Block 1 as read: nullopt when it could not be read in full.
  void blockOne(std::optional<std::uint32_t> rdba);
  // Any block from 2 on that was read in full, with its RDBA value.
  void block(std::int64_t blockNo, std::uint32_t rdba);

  // The file number found; 0 when there is none.
  std::int32_t fileNo() const;
  // True when the addresses are a bigfile tablespace's (fileNo() is then 0).
  bool bigfile() const;
  // True when block 1 gave the file number and no other block is needed.
  bool decidedByBlockOne() const { return blockOne_ == BlockOne::kDecides; }
  // When block 1 did not decide: a line for the log about how the file
  // number was found (or that none was), naming path. nullopt otherwise.
  std::optional<std::string> note(const std::string& path) const;

 private:
  // kPlain: block 1 carries the address 1, a bigfile tablespace's file header.
  enum class BlockOne { kUnread, kBlank, kNotItsOwn, kDecides, kPlain };
  BlockOne blockOne_ = BlockOne::kUnread;
  std::uint32_t blockOneRdba_ = 0;
  std::array<std::int64_t, 1024> votes_{};  // by file number (10 bits)
  std::int64_t voters_ = 0;
  std::int64_t plainVotes_ = 0;  // blocks whose whole address is their block number
};

// Outcome of the opening steps; the caller turns it into the user's message.
enum class OpenOutcome { kOk, kOpenFailed, kBadBlockSize };

struct OpenResult {
  OpenOutcome outcome = OpenOutcome::kOk;
  std::string failedPath;  // the file that was refused
  // Why, in words, without the path: "does not exist", "empty (0 bytes)",
  // "not a regular file (a FIFO)", "the same file as /x/users01.dbf", ...
  std::string detail;
  // Problems that do not stop the run (a partial last block, a blank block
  // 0 of a user datafile), one line each, for the event log.
  DatafileNotes warnings;
};

// "<failedPath>: <detail>": what the caller puts after the program's message
// ("file open error,..." or "get pagesize error").
std::string FileProblemText(const OpenResult& result);

// First step of every "2 tables" run: closes the files of an earlier run,
// opens the SYSTEM datafile read-only, detects block size and byte order from
// its first 512 bytes (a shorter file keeps 8192; its byte 4, if present,
// still gives the byte order) and sets its block count. Refuses (kOpenFailed)
// a path that cannot be opened, is not a regular file or is empty, and
// (kBadBlockSize) a block 0 with an unknown block-size code; on kBadBlockSize
// the file stays open in element 0. A length that is not a whole number of
// blocks is a warning.
OpenResult OpenSystemFile(DatafileSet& set, const std::string& path);

// Opens each user datafile read-only after the SYSTEM datafile, in list order,
// and stops at the first it refuses (earlier ones stay open): one that cannot
// be opened, is not a regular file, is empty, is a file already open under
// another name (same device and inode), is not a datafile (unknown
// block-size code in block 0), or has another block size than the SYSTEM
// datafile. A block 0 that is entirely zero is damage, not another kind of
// file: the file is taken with the SYSTEM datafile's block size and a
// warning. Block counts, file numbers and the ASSM flag are filled by the
// scans that follow.
OpenResult OpenUserFiles(DatafileSet& set, const std::vector<std::string>& paths);

// Once the scans or the probe have found the file numbers: refuses the first
// datafile whose file number (other than 0) an earlier one already carries,
// naming both paths, since an address with that number could mean either. The
// refused file and those after it are closed and dropped, so the set ends as
// OpenUserFiles leaves one it stopped in.
OpenResult RefuseSharedFileNumbers(DatafileSet& set);

}  // namespace kestrel
