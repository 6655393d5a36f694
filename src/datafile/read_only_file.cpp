#include "datafile/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace kestrel {
namespace {

// Why a path that exists is not a file the program reads as a datafile.
const char* NotRegularReason(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder, not a file";
  if (S_ISFIFO(mode)) return "not a regular file (a FIFO)";
  if (S_ISCHR(mode)) return "not a regular file (a character device)";
  if (S_ISBLK(mode)) return "not a regular file (a block device)";
  if (S_ISSOCK(mode)) return "not a regular file (a socket)";
  return "not a regular file";
}

std::string ErrnoReason(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return "does not exist";
    case EACCES:
    case EPERM:
      return "permission denied";
    default:
      return std::strerror(error);
  }
}

Status OpenFailure(std::string reason) {
  return Status(StatusCode::kOpenFailed, std::move(reason));
}

}  // namespace

ReadOnlyFile::~ReadOnlyFile() { close(); }

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      device_(other.device_),
      inode_(other.inode_) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    device_ = other.device_;
    inode_ = other.inode_;
  }
  return *this;
}

Result<ReadOnlyFile> ReadOnlyFile::Open(const std::string& path) {
  // Look before opening: open() on a FIFO without a writer would wait, and
  // opening a device or socket is no business of a datafile reader.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return OpenFailure(ErrnoReason(errno));
  if (!S_ISREG(st.st_mode)) return OpenFailure(NotRegularReason(st.st_mode));

  // The path may have been replaced between stat and open; O_NONBLOCK keeps
  // a FIFO put there from blocking, and fstat checks what was really opened.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return OpenFailure(ErrnoReason(errno));
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    return OpenFailure(ErrnoReason(error));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return OpenFailure(NotRegularReason(st.st_mode));
  }
  // Regular files ignore O_NONBLOCK; it is cleared so reads keep their
  // ordinary meaning whatever the file system.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

  ReadOnlyFile file;
  file.fd_ = fd;
  file.path_ = path;
  file.device_ = static_cast<std::uint64_t>(st.st_dev);
  file.inode_ = static_cast<std::uint64_t>(st.st_ino);
  return file;
}

void ReadOnlyFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool ReadOnlyFile::isSameFile(const ReadOnlyFile& other) const {
  return isOpen() && other.isOpen() && device_ == other.device_ && inode_ == other.inode_;
}

std::int64_t ReadOnlyFile::size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

std::size_t ReadOnlyFile::readAt(std::int64_t offset, std::span<std::uint8_t> buffer) const {
  if (fd_ < 0 || offset < 0) return 0;
  std::size_t done = 0;
  while (done < buffer.size()) {
    ssize_t n = ::pread(fd_, buffer.data() + done, buffer.size() - done,
                        static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void ReadOnlyFile::adviseSequential() const {
  if (fd_ >= 0) ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

}  // namespace kestrel
