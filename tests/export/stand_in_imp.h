// A stand-in `imp` put first on PATH (and TMPDIR pointed at a folder of the
// test's) while the object lives: each run appends its arguments, the modes of
// its parameter file and that file's folder, and the file's text to a record.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "i18n/test_temp_dir.h"

namespace kestrel::test_util {

class StandInImp {
 public:
  StandInImp() {
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    if (const char* tmpdir = std::getenv("TMPDIR")) oldTmpdir_ = tmpdir;
    record_ = bin_.file("record");
    WriteBytes(bin_.file("imp"),
               "#!/bin/sh\n"
               "f=\"${1#parfile=}\"\n"
               "{ echo \"ARGS $#:$*\"\n"
               "  echo \"MODES $(stat -c %a \"$f\") $(stat -c %a \"$(dirname \"$f\")\")\"\n"
               "  cat \"$f\"; } >> '" + record_ + "'\n"
               "echo noise; echo noise >&2\n"
               "exit 5\n");
    ::chmod(bin_.file("imp").c_str(), 0755);
    ::setenv("PATH", (bin_.dir() + ":" + oldPath_).c_str(), 1);
    ::setenv("TMPDIR", tmpFolder().c_str(), 1);
  }
  ~StandInImp() {
    ::setenv("PATH", oldPath_.c_str(), 1);
    if (oldTmpdir_) {
      ::setenv("TMPDIR", oldTmpdir_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  StandInImp(const StandInImp&) = delete;
  StandInImp& operator=(const StandInImp&) = delete;

  // Everything the runs recorded, in order ("" when imp never ran).
  std::string record() const { return ReadBytes(record_); }
  const std::string& recordPath() const { return record_; }

  // The folder TMPDIR names while the object lives, without a trailing "/".
  std::string tmpFolder() const { return tmp_.file("").substr(0, tmp_.file("").size() - 1); }

  // The parameter file paths named in the record, in run order.
  std::vector<std::string> parameterFiles() const {
    std::vector<std::string> files;
    const std::string text = record();
    const std::string marker = "ARGS 1:parfile=";
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
      const auto start = at + marker.size();
      files.push_back(text.substr(start, text.find('\n', start) - start));
    }
    return files;
  }

  // What one run records for a parameter file holding connect and dumpFile.
  static std::string Run(const std::string& parameterFile, const std::string& connect,
                         const std::string& dumpFile) {
    return "ARGS 1:parfile=" + parameterFile + "\nMODES 600 700\n" + "userid=" + connect +
           "\nfile=\"" + dumpFile + "\"\nfull=y\n";
  }

 private:
  TempDir bin_;
  TempDir tmp_;
  std::string record_;
  std::string oldPath_;
  std::optional<std::string> oldTmpdir_;
};

}  // namespace kestrel::test_util
