// Byte surgery helpers: small read/modify/write steps on fixture files.
#include "oragen/file_surgery.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

#include "oragen/block_layout.h"
#include "oragen/checksum.h"

namespace oragen {
namespace {

// The deleter closes the stream whenever a FilePtr is destroyed, including while an exception from
// a later step unwinds.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens the file and positions it at offset, throwing std::runtime_error if either step fails. The
// r+b mode used for writes needs an existing file, so these helpers never create one.
FilePtr OpenAt(const std::string& path, const char* mode, std::uint64_t offset) {
  FilePtr file(std::fopen(path.c_str(), mode));
  if (!file) throw std::runtime_error("oragen: cannot open " + path);
  if (std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0) {
    throw std::runtime_error("oragen: cannot seek in " + path);
  }
  return file;
}

// Block n starts at n * blockSize; with 8192-byte blocks, block 3 starts at 24576. A short read
// means the file ends inside or before the block, and that case throws.
std::vector<std::uint8_t> ReadWholeBlock(const std::string& path, std::uint32_t blockSize,
                                         std::uint32_t blockNo) {
  std::vector<std::uint8_t> block =
      ReadFileBytes(path, std::uint64_t{blockNo} * blockSize, blockSize);
  if (block.size() != blockSize) {
    throw std::runtime_error("oragen: " + path + " does not hold all of block " +
                             std::to_string(blockNo));
  }
  return block;
}

// Reads block blockNo, lets edit change it through a writer in the file's
// byte order, fixes the checksum and writes the block back.
void EditFileBlock(const std::string& path, std::uint32_t blockSize, std::uint32_t blockNo,
                   Endian endian, const std::function<void(BlockWriter&)>& edit) {
  // The full block must exist. The edit runs on the in-memory copy, and the checksum is recomputed
  // afterwards, so the stored checksum covers the edit.
  std::vector<std::uint8_t> block = ReadWholeBlock(path, blockSize, blockNo);
  BlockWriter writer(block, endian);
  edit(writer);
  FixChecksum(block);
  SetFileBytes(path, std::uint64_t{blockNo} * blockSize, block);
}

// The offset of extent entry extentIndex in an extent-map block; throws when
// the entry would reach into the block's tail or past its end.
std::size_t ExtentEntryOffset(std::uint32_t blockSize, bool assm, std::uint32_t extentIndex) {
  // The first entry follows the extent-map base for the given assm setting plus kFirstExtent. Each
  // later entry adds kExtentEntryBytes.
  const std::uint64_t entry = layout::ExtentMapBase(assm) + layout::kFirstExtent +
                              std::uint64_t{extentIndex} * layout::kExtentEntryBytes;
  // The entry must end before the block's tail bytes. The check runs before the file is opened, so
  // a bad index changes nothing.
  if (entry + layout::kExtentEntryBytes > blockSize - layout::kTailBytes) {
    throw std::out_of_range("oragen: extent entry " + std::to_string(extentIndex) +
                            " does not fit a block of " + std::to_string(blockSize) + " bytes");
  }
  return static_cast<std::size_t>(entry);
}

}  // namespace

std::vector<std::uint8_t> ReadFileBytes(const std::string& path, std::uint64_t offset,
                                        std::size_t count) {
  FilePtr file = OpenAt(path, "rb", offset);
  std::vector<std::uint8_t> bytes(count);
  // The vector shrinks to what fread returned: shorter near the end of the file, and empty at or
  // past it, without throwing.
  bytes.resize(std::fread(bytes.data(), 1, count, file.get()));
  return bytes;
}

void SetFileBytes(const std::string& path, std::uint64_t offset,
                  std::span<const std::uint8_t> bytes) {
  // r+b neither truncates nor creates the file. The flush makes a failed write throw here rather
  // than go unseen when the stream closes.
  FilePtr file = OpenAt(path, "r+b", offset);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
      std::fflush(file.get()) != 0) {
    throw std::runtime_error("oragen: cannot write " + path);
  }
}

void SetFileU32(const std::string& path, std::uint64_t offset, std::uint32_t value, Endian endian) {
  std::uint8_t bytes[4];
  // The four bytes are laid out in the given byte order and then written at the raw file offset.
  // The checksum of the enclosing block is not updated.
  BlockWriter(bytes, endian).u32(0, value);
  SetFileBytes(path, offset, bytes);
}

void FlipFileByte(const std::string& path, std::uint64_t offset, std::uint8_t mask) {
  // An empty read means the offset is at or past the end of the file, and the byte is not written.
  std::vector<std::uint8_t> byte = ReadFileBytes(path, offset, 1);
  if (byte.size() != 1) throw std::runtime_error("oragen: offset past the end of " + path);
  byte[0] ^= mask;
  SetFileBytes(path, offset, byte);
}

void TruncateFile(const std::string& path, std::uint64_t size) {
  std::error_code error;
  // resize_file cuts the file or extends it with zeros. The error_code overload lets the failure
  // reach the message as a runtime_error.
  std::filesystem::resize_file(path, size, error);
  if (error) throw std::runtime_error("oragen: cannot resize " + path + ": " + error.message());
}

std::uint64_t FileSize(const std::string& path) { return std::filesystem::file_size(path); }

void FixFileBlockChecksum(const std::string& path, std::uint32_t blockSize, std::uint32_t blockNo) {
  const std::uint64_t offset = std::uint64_t{blockNo} * blockSize;
  // The checksum is recomputed over whatever bytes the block holds in the file, for example after
  // SetFileU32 or FlipFileByte changed them.
  std::vector<std::uint8_t> block = ReadFileBytes(path, offset, blockSize);
  FixChecksum(block);
  SetFileBytes(path, offset, block);
}

void BreakFileBlockChecksum(const std::string& path, std::uint32_t blockSize,
                            std::uint32_t blockNo) {
  const std::uint64_t offset = std::uint64_t{blockNo} * blockSize;
  std::vector<std::uint8_t> block = ReadFileBytes(path, offset, blockSize);
  BreakChecksum(block);
  SetFileBytes(path, offset, block);
}

// The zeros also overwrite the header and the checksum bytes.
void ZeroFileBlock(const std::string& path, std::uint32_t blockSize, std::uint32_t blockNo) {
  ReadWholeBlock(path, blockSize, blockNo);  // a block past the end would grow the file
  SetFileBytes(path, std::uint64_t{blockNo} * blockSize, std::vector<std::uint8_t>(blockSize, 0));
}

void CopyBlockInto(const std::string& fromPath, std::uint32_t fromBlockNo,
                   const std::string& toPath, std::uint32_t toBlockNo, std::uint32_t blockSize,
                   Endian endian, std::uint32_t fileNo) {
  const std::vector<std::uint8_t> copy = ReadWholeBlock(fromPath, blockSize, fromBlockNo);
  // A fileNo of 0 means the number is taken from the target's block 1. It is the top ten bits of
  // that block's RDBA; for example, an RDBA of 0x01000001 gives 0x01000001 >> 22 = 4.
  if (fileNo == 0) {
    std::vector<std::uint8_t> fileHeader = ReadWholeBlock(toPath, blockSize, 1);
    fileNo =
        static_cast<std::uint32_t>(BlockWriter(fileHeader, endian).read(layout::kRdba, 4) >> 22);
    if (fileNo == 0) {
      throw std::runtime_error("oragen: block 1 of " + toPath + " names no file number");
    }
  }
  // The whole block is copied, then its RDBA is rewritten to the target file and block so that the
  // copy names its new place. The checksum is then fixed over both.
  EditFileBlock(toPath, blockSize, toBlockNo, endian, [&](BlockWriter& block) {
    block.bytes(0, copy);
    block.u32(layout::kRdba, layout::Rdba(fileNo, toBlockNo));
  });
}

void SetBlockDataObject(const std::string& path, std::uint32_t blockSize, std::uint32_t blockNo,
                        std::uint32_t dataObject, Endian endian) {
  // Writes the data object number at the header offset kDataObject and re-checksums the block,
  // leaving the rest of the block as it was.
  EditFileBlock(path, blockSize, blockNo, endian,
                [&](BlockWriter& block) { block.u32(layout::kDataObject, dataObject); });
}

void SetExtentLength(const std::string& path, std::uint32_t blockSize, Endian endian,
                     std::uint32_t headerBlockNo, bool assm, std::uint32_t extentIndex,
                     std::uint32_t length) {
  // The offset is computed before the edit, so an index past the block's capacity throws
  // std::out_of_range with the file untouched.
  const std::size_t entry = ExtentEntryOffset(blockSize, assm, extentIndex);
  EditFileBlock(path, blockSize, headerBlockNo, endian,
                [&](BlockWriter& block) { block.u32(entry + layout::kExtentLength, length); });
}

void SetExtentCount(const std::string& path, std::uint32_t blockSize, Endian endian,
                    std::uint32_t headerBlockNo, bool assm, std::uint32_t count) {
  EditFileBlock(path, blockSize, headerBlockNo, endian, [&](BlockWriter& block) {
    // The count is written as given and is not compared with the entries present, so the map can
    // claim more or fewer extents than it holds.
    block.u32(layout::ExtentMapBase(assm) + layout::kExtentCount, count);
  });
}

// Works on a block in memory, not in a file. XOR with the same mask twice restores the byte.
void FlipByte(std::span<std::uint8_t> block, std::size_t offset, std::uint8_t mask) {
  if (offset >= block.size()) throw std::out_of_range("oragen: flip past the end of a block");
  block[offset] ^= mask;
}

}  // namespace oragen
