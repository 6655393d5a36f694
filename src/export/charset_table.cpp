// Loading the scrambled character-set file and looking up IDs in it.
#include "export/charset_table.h"

#include <filesystem>
#include <fstream>

#include "export/scramble.h"

#ifndef KESTREL_DATA_DIR
// With no data folder compiled in, CharsetFileCandidates leaves that path out.
#define KESTREL_DATA_DIR ""
#endif

namespace kestrel {
namespace {

constexpr const char* kCharsetFileName = "cha";

// The running program's folder through /proc/self/exe; empty when the link cannot be read, which
// drops that candidate.
std::string ExecutableFolder() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : exe.parent_path().string();
}

// Strips blanks, tabs and line ends at both ends, so a CR LF line such as " ab\r" becomes "ab"; an
// all-blank line becomes empty.
std::string_view TrimLine(std::string_view line) {
  const auto first = line.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = line.find_last_not_of(" \t\r\n");
  return line.substr(first, last - first + 1);
}

// A whole unsigned decimal number, or nullopt.
std::optional<std::uint32_t> DecimalId(std::string_view text) {
  // At most nine digits, which a 32-bit value holds without overflow.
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
  std::vector<std::string> candidates{kCharsetFileName};
  if (const std::string dataDir = KESTREL_DATA_DIR; !dataDir.empty()) {
    candidates.push_back(dataDir + "/" + kCharsetFileName);
  }
  if (const std::string exeDir = ExecutableFolder(); !exeDir.empty()) {
    candidates.push_back(exeDir + "/" + kCharsetFileName);
  }
  return candidates;
}

Status LoadCharsetTable(Workspace& ws, const std::vector<std::string>& candidates) {
  // Emptied first, so a failed load leaves no stale lines behind.
  ws.charsetTable.clear();
  for (const std::string& path : candidates) {
    std::ifstream file(path, std::ios::binary);
    // A path that cannot be opened, for whatever reason, is passed over in silence.
    if (!file) continue;
    int lineNo = 0;
    // getline drops the LF; TrimLine drops the CR and the blanks.
    for (std::string line; std::getline(file, line);) {
      ++lineNo;
      const std::string_view trimmed = TrimLine(line);
      if (trimmed.empty()) continue;
      std::optional<std::string> plain = UnscrambleLine(trimmed, ws.settings.charsetKey);
      // Only lines that do not unscramble are left out; no field shape is checked here.
      if (!plain) {
        ws.log.write("character-set file " + path + " line " + std::to_string(lineNo) +
                     " is not scrambled text; left out");
        continue;
      }
      ws.charsetTable.push_back(std::move(*plain));
    }
    // A read error discards everything gathered from this file instead of keeping a partial table.
    if (file.bad()) {
      ws.charsetTable.clear();
      return {StatusCode::kOpenFailed, "cannot read the character-set file " + path};
    }
    // The first file that opens ends the search, whatever its lines held, even if none was kept.
    return Status::Ok();
  }
  std::string tried;
  for (const std::string& path : candidates) tried += (tried.empty() ? "" : ", ") + path;
  return {StatusCode::kOpenFailed, "character-set file not found (looked for " + tried + ")"};
}

// Searches the default places, in CharsetFileCandidates order.
Status LoadCharsetTable(Workspace& ws) { return LoadCharsetTable(ws, CharsetFileCandidates()); }

// Field k lies between the (k-1)-th and k-th bar; without a closing bar the result is empty.
std::string_view CharsetLineField(std::string_view line, int k) {
  std::size_t start = 0;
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
  // The last matching line with a decimal ID wins, and only its low 16 bits are kept, so 70000
  // becomes 4464.
  for (const std::string& line : table) {
    if (CharsetLineField(line, 2) != name) continue;
    if (const auto value = DecimalId(CharsetLineField(line, 1))) {
      id = static_cast<std::uint16_t>(*value & 0xFFFF);
    }
  }
  return id;
}

}  // namespace kestrel
