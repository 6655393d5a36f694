// The dump file's binary output: POSIX writes, each one checked.
#include "export/dump_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kestrel {

DumpFile::~DumpFile() { close(); }

Result<std::unique_ptr<DumpFile>> DumpFile::Create(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    return Status(StatusCode::kOpenFailed, "cannot create " + path + ": " + std::strerror(errno));
  }
  // Lock before emptying the file, so a dump another writer holds is left
  // alone; only a regular file is emptied (a device such as a pipe is not).
  struct stat info {};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &info) != 0 ||
      (S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0)) {
    const int error = errno;
    ::close(fd);
    return Status(StatusCode::kOpenFailed, "cannot create " + path + ": " + std::strerror(error));
  }
  return std::unique_ptr<DumpFile>(new DumpFile(fd, path));
}

void DumpFile::fail(const std::string& what, int errorNumber) {
  if (error_.empty()) error_ = what + " " + path_ + ": " + std::strerror(errorNumber);
}

bool DumpFile::writeThrough(const std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd_, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail("write error on", n < 0 ? errno : ENOSPC);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool DumpFile::flush() {
  if (failed()) return false;
  if (buffer_.empty()) return true;
  const bool ok = writeThrough(buffer_.data(), buffer_.size());
  buffer_.clear();
  return ok;
}

bool DumpFile::write(std::span<const std::uint8_t> bytes) {
  if (failed()) return false;
  if (fd_ < 0) {
    fail("write after close of", EBADF);
    return false;
  }
  if (buffer_.size() + bytes.size() > kBufferSize && !flush()) return false;
  if (bytes.size() >= kBufferSize) {
    if (!writeThrough(bytes.data(), bytes.size())) return false;
  } else {
    if (buffer_.capacity() < kBufferSize) buffer_.reserve(kBufferSize);
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  }
  written_ += bytes.size();
  return true;
}

bool DumpFile::close() {
  if (fd_ >= 0) {
    flush();
    if (::close(fd_) != 0) fail("write error on", errno);
    fd_ = -1;
  }
  return !failed();
}

}  // namespace kestrel
