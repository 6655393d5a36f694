// kestrel-cli decode: the display text of stored column values given in
// hexadecimal, one line per value.
#pragma once

#include "cli/cli_args.h"

namespace kestrel::cli {

// --type TYPE#, --charset ID, --big-endian.
ArgSyntax DecodeArgSyntax();

// Decodes each positional HEX value, or, when the only positional is "-", one
// HEX value per line of standard input. Blanks between byte pairs and CR LF
// line ends are accepted; an empty line is an empty value. Bad hex or a missing --type
// is a usage error (exit 2); lines before a bad input line are still printed.
int RunDecode(const Args& args);

}  // namespace kestrel::cli
