// Reading and writing locallan, and the two folders it can live in.
#include "i18n/locallan.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace kestrel {
namespace {

// An unset variable and one set to the empty string both give the fallback.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

bool FolderWritable(const std::string& dir) {
  // An empty folder means the current directory, which is also where ReadPath and SavePath look
  // when exeDir is empty, since they simply prepend it.
  return ::access(dir.empty() ? "." : dir.c_str(), W_OK) == 0;
}

}  // namespace

std::string ExeDirectory(const std::string& path) {
  const auto slash = path.rfind('/');
  // The slash is kept, so "/opt/k/bin/kestrel" gives "/opt/k/bin/" and callers append "locallan"
  // directly; a bare "kestrel" gives "".
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExecutablePath() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // On any failure the empty result makes ExeDirectory give "", so the file beside the executable
  // is sought in the current directory.
  return error ? std::string() : exe.string();
}

LocallanPaths LocallanPaths::Default() {
  // XDG_CONFIG_HOME wins; otherwise $HOME/.config, and with no HOME either, "./.config".
  const std::string config = EnvOr("XDG_CONFIG_HOME", EnvOr("HOME", ".") + "/.config");
  return {ExeDirectory(ExecutablePath()), config + "/kestrel"};
}

std::string LocallanPaths::ReadPath() const {
  const std::string besideExe = exeDir + "locallan";
  std::error_code error;
  // An error from exists counts as not found, so the configuration folder's file is used.
  if (std::filesystem::exists(besideExe, error)) return besideExe;
  return configDir + "/locallan";
}

std::string LocallanPaths::SavePath() const {
  if (FolderWritable(exeDir)) return exeDir + "locallan";
  std::error_code error;
  // The error is ignored here because WriteLocallan reports the open failure at that path.
  std::filesystem::create_directories(configDir, error);  // a failure shows when writing
  return configDir + "/locallan";
}

MessageList SplitLocallanLines(const std::string& text) {
  MessageList lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      // CR followed by LF ends a single line, so "a\r\nb\rc\n" gives "a", "b", "c"; "a\n\n" gives
      // "a" and "".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line.push_back(c);
    }
  }
  // Text ending in a terminator adds no empty trailing line.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

Result<MessageList> ReadLocallan(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return Status(StatusCode::kOpenFailed, "Cannot open file " + path + ".");
  std::string text;
  try {
    // A folder opens like a file and throws on the first read.
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return Status(StatusCode::kShortRead, "Cannot read file " + path + ".");
  }
  // bad() marks a read error; reaching end of file alone is not a failure.
  if (file.bad()) return Status(StatusCode::kShortRead, "Cannot read file " + path + ".");
  constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
  // The mark is dropped before splitting, so it never becomes part of message 0.
  if (text.starts_with(kUtf8Bom)) text.erase(0, kUtf8Bom.size());
  return SplitLocallanLines(text);
}

Status WriteLocallan(const std::string& path, const MessageList& lines) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  // A failed open skips the writes and falls through to the check below with the stream already
  // failed.
  if (file) {
    for (const std::string& line : lines) {
      file.write(line.data(), static_cast<std::streamsize>(line.size()));
      file.write("\r\n", 2);
    }
    file.close();
  }
  // close() flushes, so a failed open, write or flush all leave the stream failed and give this
  // one message.
  if (!file) return Status(StatusCode::kWriteFailed, "Cannot create file " + path + ".");
  return Status::Ok();
}

MessageList LoadLocalMessages(const std::string& path, const MessageList& english) {
  return LoadLocalMessages(path, english, english);
}

MessageList LoadLocalMessages(const std::string& path, const MessageList& english,
                              const MessageList& fill) {
  Result<MessageList> read = ReadLocallan(path);
  // An unreadable file gives english even when a fill list was passed.
  if (!read.ok()) return english;
  MessageList local = std::move(read.value());
  // A file of 35 lines against 42 English texts gets entries 35 to 41 from fill, or from english
  // where fill is shorter.
  for (std::size_t i = local.size(); i < english.size(); ++i) {
    local.push_back(i < fill.size() ? fill[i] : english[i]);
  }
  return local;
}

}  // namespace kestrel
