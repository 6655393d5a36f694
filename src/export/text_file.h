// Writing a whole text file at once, with write errors reported by file name.
#pragma once

#include <string>
#include <string_view>

#include "common/status.h"

namespace kestrel {

// Creates or truncates path and writes text exactly as given (no line-end
// translation). On failure the message names the file and the system's reason;
// what was written before the failure stays in the file.
Status WriteTextFile(const std::string& path, std::string_view text);

}  // namespace kestrel
