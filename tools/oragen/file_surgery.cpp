// Byte surgery helpers: small read/modify/write steps on fixture files.
#include "oragen/file_surgery.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "oragen/checksum.h"

namespace oragen {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenAt(const std::string& path, const char* mode, std::uint64_t offset) {
  FilePtr file(std::fopen(path.c_str(), mode));
  if (!file) throw std::runtime_error("oragen: cannot open " + path);
  if (std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0) {
    throw std::runtime_error("oragen: cannot seek in " + path);
  }
  return file;
}

}  // namespace

std::vector<std::uint8_t> ReadFileBytes(const std::string& path, std::uint64_t offset,
                                        std::size_t count) {
  FilePtr file = OpenAt(path, "rb", offset);
  std::vector<std::uint8_t> bytes(count);
  bytes.resize(std::fread(bytes.data(), 1, count, file.get()));
  return bytes;
}

void SetFileBytes(const std::string& path, std::uint64_t offset,
                  std::span<const std::uint8_t> bytes) {
  FilePtr file = OpenAt(path, "r+b", offset);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
      std::fflush(file.get()) != 0) {
    throw std::runtime_error("oragen: cannot write " + path);
  }
}

void SetFileU32(const std::string& path, std::uint64_t offset, std::uint32_t value, Endian endian) {
  std::uint8_t bytes[4];
  BlockWriter(bytes, endian).u32(0, value);
  SetFileBytes(path, offset, bytes);
}

void FlipFileByte(const std::string& path, std::uint64_t offset, std::uint8_t mask) {
  std::vector<std::uint8_t> byte = ReadFileBytes(path, offset, 1);
  if (byte.size() != 1) throw std::runtime_error("oragen: offset past the end of " + path);
  byte[0] ^= mask;
  SetFileBytes(path, offset, byte);
}

void TruncateFile(const std::string& path, std::uint64_t size) {
  std::error_code error;
  std::filesystem::resize_file(path, size, error);
  if (error) throw std::runtime_error("oragen: cannot resize " + path + ": " + error.message());
}

std::uint64_t FileSize(const std::string& path) { return std::filesystem::file_size(path); }

void FixFileBlockChecksum(const std::string& path, std::uint32_t blockSize, std::uint32_t blockNo) {
  const std::uint64_t offset = std::uint64_t{blockNo} * blockSize;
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

void FlipByte(std::span<std::uint8_t> block, std::size_t offset, std::uint8_t mask) {
  if (offset >= block.size()) throw std::out_of_range("oragen: flip past the end of a block");
  block[offset] ^= mask;
}

}  // namespace oragen
