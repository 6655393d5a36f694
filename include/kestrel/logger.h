// Where the library's diagnostic lines go: a line per block a read skips,
// per value a load could not bind, ... The default writes the event log, one
// text file per month; a caller may give its own.
#pragma once

#include <string_view>

namespace kestrel {

class Logger {
 public:
  virtual ~Logger() = default;
  // One line, without a line end. Called from several threads at once; must
  // not throw.
  virtual void log(std::string_view line) = 0;
};

}  // namespace kestrel
