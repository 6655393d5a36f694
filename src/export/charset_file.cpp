// Loading the scrambled character-set file and looking up IDs in it.
#include "export/charset_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "common/trim.h"
#include "export/scramble.h"

#ifndef KESTREL_DATA_DIR
// Left empty, CharsetFileCandidates adds no data-folder path, so only the current directory and
// the executable's folder are searched.
#define KESTREL_DATA_DIR ""
#endif

namespace kestrel {
namespace {

constexpr const char* kCharsetFileName = "cha";

// The folder of the running program, read from the /proc/self/exe link; an empty string when the
// link cannot be read, and the caller then drops that candidate.
std::string ExecutableFolder() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : exe.parent_path().string();
}

// The shape of a plain line: "ID|NAME|" and maybe more fields, ID decimal,
// NAME not empty, every byte printable ASCII.
bool IsCharsetLine(std::string_view line) {
  for (const char c : line) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  // The ID is everything before the first bar; for "7|A|" it is "7", and the name runs from
  // position 2 up to the bar at 3. A line with no bar yields the whole line as ID, so the size
  // check rejects it; "7||" fails because the name would be empty.
  const std::string_view id = line.substr(0, line.find('|'));
  if (id.empty() || id.size() == line.size()) return false;
  for (const char c : id) {
    if (c < '0' || c > '9') return false;
  }
  const std::size_t nameStart = id.size() + 1;
  const std::size_t nameEnd = line.find('|', nameStart);
  return nameEnd != std::string_view::npos && nameEnd > nameStart;
}

enum class FileRead { kRead, kMissing, kUnusable };

// Reads a regular file of at most kMaxCharsetFile bytes into *text. A path
// that does not exist is kMissing; a folder, pipe or device, a file that
// cannot be opened or read, or one too large is kUnusable with *why set. The
// open never blocks (a pipe named cha would otherwise hang the program).
constexpr std::size_t kMaxCharsetFile = 1 << 20;

FileRead ReadSmallFile(const std::string& path, std::string* text, std::string* why) {
  // O_NONBLOCK keeps the open from waiting on a pipe; the fstat below then rejects anything that
  // is not a regular file before any read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return FileRead::kMissing;
    *why = std::string("cannot be opened: ") + std::strerror(errno);
    return FileRead::kUnusable;
  }
  // The check uses the open descriptor, so the file checked is the file read.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    *why = S_ISDIR(info.st_mode) ? "is a folder" : "is not a regular file";
    return FileRead::kUnusable;
  }
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is retried rather than treated as a failure.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = std::string("cannot be read: ") + std::strerror(errno);
      ::close(fd);
      return FileRead::kUnusable;
    }
    if (n == 0) break;
    text->append(buffer, static_cast<std::size_t>(n));
    // The size is checked after each append, so at most one extra buffer of 8192 bytes is taken in
    // before a file that is too large is rejected.
    if (text->size() > kMaxCharsetFile) {
      *why = "is too large for a character-set file";
      ::close(fd);
      return FileRead::kUnusable;
    }
  }
  ::close(fd);
  return FileRead::kRead;
}

// A whole unsigned decimal number, or nullopt.
std::optional<std::uint32_t> DecimalId(std::string_view text) {
  // Nine digits reach at most 999999999, which fits in 32 bits, so the loop below cannot overflow.
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return value;
}

}  // namespace

std::vector<std::string> CharsetFileCandidates() {
  // The list order is the search order; the bare name resolves against the current directory.
  std::vector<std::string> candidates{kCharsetFileName};
  if (const std::string dataDir = KESTREL_DATA_DIR; !dataDir.empty()) {
    candidates.push_back(dataDir + "/" + kCharsetFileName);
  }
  if (const std::string exeDir = ExecutableFolder(); !exeDir.empty()) {
    candidates.push_back(exeDir + "/" + kCharsetFileName);
  }
  return candidates;
}

Status ReadCharsetTable(std::vector<std::string>& table, const std::string& key,
                        const EventLog& log, const std::vector<std::string>& candidates,
                        std::vector<std::string>* problems) {
  // Emptied first, so every failing return leaves the table empty.
  table.clear();
  // Problems go both to the log and, when asked for, to the caller's list for the user; a bad
  // single line is only logged.
  const auto problem = [&](const std::string& text) {
    log.write(text);
    if (problems != nullptr) problems->push_back(text);
  };
  for (const std::string& path : candidates) {
    std::string text;
    std::string why;
    switch (ReadSmallFile(path, &text, &why)) {
      case FileRead::kMissing:
        continue;
      case FileRead::kUnusable:
        problem("character-set file " + path + " " + why + "; looking further");
        continue;
      case FileRead::kRead:
        break;
    }
    std::vector<std::string> lines;
    // lineNo counts blank lines too, so logged numbers match the file's own line numbers.
    int lineNo = 0;
    int nonBlank = 0;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string_view trimmed =
          Trim(std::string_view(text).substr(start, end - start), kBlanksAndLineEnds);
      // Moves past the newline; for a last line with no newline, end is text.size() and start goes
      // past it, ending the loop.
      start = end + 1;
      ++lineNo;
      if (trimmed.empty()) continue;
      ++nonBlank;
      std::optional<std::string> plain = UnscrambleLine(trimmed, key);
      if (!plain || !IsCharsetLine(*plain)) {
        log.write("character-set file " + path + " line " + std::to_string(lineNo) +
                  " does not read as an id|name| line; left out");
        continue;
      }
      lines.push_back(std::move(*plain));
    }
    // A file of nothing but blank lines is a problem, not a success with an empty table.
    if (nonBlank == 0) {
      problem("character-set file " + path + " is empty; looking further");
      continue;
    }
    if (lines.empty()) {
      // With another key every line unscrambles to bytes of no such shape.
      problem("character-set file " + path + " has no line that reads with the key " +
              "KESTREL_CHARSET_KEY gives (a wrong key, or not a character-set file); " +
              "looking further");
      continue;
    }
    // The first file with at least one good line wins; later candidates are not opened.
    table = std::move(lines);
    return Status::Ok();
  }
  std::string tried;
  // Joins every candidate path for the message, e.g. "cha, /opt/x/cha".
  for (const std::string& path : candidates) tried += (tried.empty() ? "" : ", ") + path;
  return {StatusCode::kOpenFailed, "no usable character-set file (looked for " + tried + ")"};
}

std::string CharsetLoadMessage(const Status& loaded, const std::vector<std::string>& problems) {
  std::string text;
  // Problems come first, one per line, then the failure, which is only added when the load failed.
  for (const std::string& problem : problems) text += (text.empty() ? "" : "\n") + problem;
  if (!loaded.ok()) text += (text.empty() ? "" : "\n") + loaded.message();
  return text;
}

std::string_view CharsetLineField(std::string_view line, int k) {
  std::size_t start = 0;
  // Skips k-1 bars: for "12|ABC|x|", k=2 gives "ABC" and k=3 gives "x", while k=4 finds no closing
  // bar and gives empty.
  for (int field = 1; field < k; ++field) {
    const auto bar = line.find('|', start);
    if (bar == std::string_view::npos) return {};
    start = bar + 1;
  }
  const auto end = line.find('|', start);
  if (end == std::string_view::npos) return {};
  return line.substr(start, end - start);
}

std::uint16_t CharsetIdOf(const std::vector<std::string>& table, std::string_view name) {
  std::uint16_t id = 0;
  // A database whose PROPS$ gave no name has no ID, whatever the table holds.
  if (name.empty()) return id;
  // Every line is scanned and a later match overwrites an earlier one, so the last valid line
  // naming the set wins. Masking keeps the low 16 bits, so an ID of 70000 becomes 4464.
  for (const std::string& line : table) {
    if (CharsetLineField(line, 2) != name) continue;
    if (const auto value = DecimalId(CharsetLineField(line, 1))) {
      id = static_cast<std::uint16_t>(*value & 0xFFFF);
    }
  }
  return id;
}

}  // namespace kestrel
