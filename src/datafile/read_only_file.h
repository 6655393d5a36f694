// A datafile opened read-only. The program never opens a datafile any other
// way: there is no write call on this type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/status.h"

namespace kestrel {

class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile();
  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Opens path with O_RDONLY. Only a regular file (a symbolic link is
  // followed) is opened: a folder, FIFO, socket or device is refused before
  // any read, and a FIFO never makes the call wait for a writer. On failure
  // the status message is the reason alone, without the path ("does not
  // exist", "permission denied", "not a regular file (a FIFO)", ...).
  static Result<ReadOnlyFile> Open(const std::string& path);

  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  void close();

  // True when both are open on the same file of the same file system (same
  // device and inode), whatever path named it: the same path twice, a hard
  // link or a symbolic link.
  bool isSameFile(const ReadOnlyFile& other) const;

  // Size in bytes at the time of the call; -1 when it cannot be found.
  std::int64_t size() const;

  // Reads up to buffer.size() bytes at offset; returns how many arrived
  // (fewer at the end of the file, 0 on error or when closed).
  std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> buffer) const;

  // Tells the kernel the file will be read from start to end.
  void adviseSequential() const;

 private:
  int fd_ = -1;
  std::string path_;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
};

}  // namespace kestrel
