// The character-set table: the plain "id|name|" lines of the scrambled `cha`
// file, and the Oracle character-set IDs the dump header takes from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "log/event_log.h"

namespace kestrel {

// Where `cha` is looked for, in order: the current directory, the data folder
// compiled into the program (the build tree's data folder), and the folder of
// the running executable.
std::vector<std::string> CharsetFileCandidates();

// Empties table, then fills it with the unscrambled lines (key) of the first
// candidate file that is usable, in file
// order. Line ends (LF or CR LF) and blanks around a line are dropped; a line
// that does not unscramble to an "id|name|" line is left out and logged. A
// candidate that does not exist is passed over in silence; one that exists
// but is a folder or no regular file, cannot be read, is empty, or has no line
// that reads with the key (a wrong KESTREL_CHARSET_KEY) is a problem: logged,
// added to *problems (when given) for the user to see, and the search goes on.
// Fails with kOpenFailed, the table left empty, when no candidate is usable.
Status ReadCharsetTable(std::vector<std::string>& table, const std::string& key,
                        const EventLog& log, const std::vector<std::string>& candidates,
                        std::vector<std::string>* problems = nullptr);

// What to tell the user after LoadCharsetTable: each problem on a line of its
// own, then the failure when no file was usable; empty when all went well.
std::string CharsetLoadMessage(const Status& loaded, const std::vector<std::string>& problems);

// Field k (from 1) of a "|"-terminated line: the text between the (k-1)-th and
// the k-th "|"; empty when no "|" follows it.
std::string_view CharsetLineField(std::string_view line, int k);

// The ID of the character-set name (exact, case-sensitive) in the table: the
// first field of the last line whose second field is name, read as a decimal
// number; 0 when no line names it. Lines whose first field is not a decimal
// number are passed over; an empty name has the ID 0. Only the low 16 bits are kept, as the dump
// stores them.
std::uint16_t CharsetIdOf(const std::vector<std::string>& table, std::string_view name);

}  // namespace kestrel
