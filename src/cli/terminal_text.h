// Text from a datafile made safe to print on a terminal: a table or user name
// can hold any byte, and an escape sequence in it would drive the terminal.
#pragma once

#include <string>
#include <string_view>

namespace kestrel::cli {

// text with every control byte (00-1F, 7F) and every C1 control character in
// UTF-8 (C2 80 - C2 9F) written as \xHH per byte; all other bytes are kept.
// With keepLineBreaks, LF stays as it is (a message of several lines).
std::string TerminalText(std::string_view text, bool keepLineBreaks = false);

}  // namespace kestrel::cli
