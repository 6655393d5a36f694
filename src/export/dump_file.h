// The export dump file being written: a binary file created (or emptied) for
// writing, held exclusively, where every write is checked and the first
// failure is kept, so one check at the end tells whether the file is whole.
// Appends are gathered in a 1 MiB buffer, so a table of millions of small
// records costs a write call per MiB rather than per row.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/status.h"

namespace kestrel {

class DumpFile {
 public:
  ~DumpFile();
  DumpFile(const DumpFile&) = delete;
  DumpFile& operator=(const DumpFile&) = delete;

  // Creates path (emptying an existing regular file) for writing only, and
  // takes an exclusive lock on it so a second writer that also locks is
  // refused. Never follows a symbolic link and never writes into anything but
  // a regular file with one name: a link, pipe, device or folder at path, or a
  // file with hard links, is refused with the reason and left as it is.
  static Result<std::unique_ptr<DumpFile>> Create(const std::string& path);

  // Appends bytes at the end of the file (whole, or not at all once a write
  // has failed). After the first failure nothing more is written and every
  // call returns false; a failure of the buffered bytes shows at the next
  // write that flushes, at flush() or at close().
  bool write(std::span<const std::uint8_t> bytes);
  // Writes the buffered bytes to the file.
  bool flush();
  // Flushes and closes the file; false when this or an earlier write failed.
  bool close();

  const std::string& path() const { return path_; }
  bool failed() const { return !error_.empty(); }
  // Why the file is not whole: "write error on PATH: reason"; empty when it is.
  const std::string& error() const { return error_; }
  std::uint64_t bytesWritten() const { return written_; }

  // Set once the header and table section are written, and once the trailer
  // is: a file with a header and no trailer is an incomplete dump.
  bool headerWritten = false;
  bool trailerWritten = false;

 private:
  DumpFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  void fail(const std::string& what, int errorNumber);
  bool writeThrough(const std::uint8_t* data, std::size_t size);

  static constexpr std::size_t kBufferSize = 1 << 20;

  int fd_ = -1;
  std::string path_;
  std::string error_;
  std::uint64_t written_ = 0;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace kestrel
