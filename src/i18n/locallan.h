// The locallan file: the local-language message texts, one per line, line k
// translating message k. Where it is found, how it is read and how it is written.
#pragma once

#include <string>

#include "common/status.h"
#include "i18n/message_table.h"

namespace kestrel {

// The part of path up to and including its last "/"; empty when path has none
// (the file is then looked for in the current directory).
std::string ExeDirectory(const std::string& path);

// The running executable's full path (/proc/self/exe), or "" when unknown.
std::string ExecutablePath();

// The two places a locallan file can live: beside the executable and in the
// user's configuration folder.
struct LocallanPaths {
  std::string exeDir;     // ExeDirectory of the executable: ends with "/" or is empty
  std::string configDir;  // $XDG_CONFIG_HOME/kestrel, default ~/.config/kestrel; no trailing "/"

  static LocallanPaths Default();

  // The file beside the executable when it exists, else the one in configDir.
  std::string ReadPath() const;
  // Beside the executable when that folder is writable, else in configDir,
  // which is created when missing.
  std::string SavePath() const;
};

// Splits text into lines: CR LF, a bare CR or a bare LF ends a line, and a
// final line without terminator counts. Lines are not trimmed.
MessageList SplitLocallanLines(const std::string& text);

// Reads the file's lines; a leading UTF-8 byte-order mark is dropped.
Result<MessageList> ReadLocallan(const std::string& path);

// Replaces the file with one line per entry, each ended by CR LF. The error
// message is "Cannot create file <path>.".
Status WriteLocallan(const std::string& path, const MessageList& lines);

// The local list from the file at path: a short file is filled up with the
// English texts from its first missing index, extra lines are kept, and a
// missing or unreadable file gives a copy of english.
MessageList LoadLocalMessages(const std::string& path, const MessageList& english);
// The same, with a short file filled up from fill (BuildChineseFill for a
// Chinese locallan); a missing or unreadable file still gives english.
MessageList LoadLocalMessages(const std::string& path, const MessageList& english,
                              const MessageList& fill);

}  // namespace kestrel
