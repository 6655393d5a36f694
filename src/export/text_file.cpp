// Whole-file text output through stdio, checking open, write and close.
#include "export/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kestrel {

Status WriteTextFile(const std::string& path, std::string_view text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return Status(StatusCode::kOpenFailed,
                  "cannot create " + path + ": " + std::strerror(errno));
  }
  const std::size_t written = std::fwrite(text.data(), 1, text.size(), file);
  const int writeErrno = written == text.size() ? 0 : errno;
  // fclose flushes the buffer: a full disk may only show here.
  const bool closed = std::fclose(file) == 0;
  const int closeErrno = errno;
  if (written != text.size() || !closed) {
    return Status(StatusCode::kWriteFailed,
                  "cannot write " + path + ": " +
                      std::strerror(writeErrno != 0 ? writeErrno : closeErrno));
  }
  return Status::Ok();
}

}  // namespace kestrel
