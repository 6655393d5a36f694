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
  const auto refused = [&](const std::string& why) {
    return Status(StatusCode::kOpenFailed, "cannot create " + path + ": " + why);
  };
  // Whatever already has the name must be a plain file of its own: a link
  // planted in the folder would send the dump elsewhere, a pipe would hang
  // the export, and emptying a file with a second name empties that one too.
  struct stat before {};
  if (::lstat(path.c_str(), &before) == 0) {
    if (S_ISLNK(before.st_mode)) return refused("it is a symbolic link");
    if (!S_ISREG(before.st_mode)) return refused("it exists and is not a regular file");
    if (before.st_nlink > 1) return refused("the file has other names (hard links)");
  }
  // O_NOFOLLOW and O_NONBLOCK close the gap between the check and the open: a
  // link put there meanwhile fails the open, a pipe does not block it.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == ELOOP) return refused("it is a symbolic link");
    return refused(std::strerror(errno));
  }
  // Lock before emptying the file, so a dump another writer holds is left alone.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return refused(std::strerror(error));
  }
  if (!S_ISREG(info.st_mode) || info.st_nlink > 1) {
    ::close(fd);
    return refused("it is not a regular file of its own");
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (::ftruncate(fd, 0) != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd);
    return refused(std::strerror(error));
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
  // A large piece (a run's records) goes straight out rather than through
  // the buffer; what is buffered goes first.
  if (bytes.size() >= kBufferSize / 4) {
    if (!flush()) return false;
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
