// Shared helpers of the datafile tests: a temporary folder per test, writing
// builder images into it, and opening them the way a "2 tables" run does.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "block_formats.h"
#include "datafile/datafile_set.h"
#include "oragen/block_writer.h"
#include "oragen/datafile_image.h"

namespace kestrel::datafile_test {

class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kestrel-datafile-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string dir() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string WriteImage(const TempDir& dir, const oragen::DatafileImage& image,
                              const std::string& name) {
  const std::string path = dir.file(name);
  image.writeTo(path);
  return path;
}

// OpenSystemFile, then OpenUserFiles; both must succeed.
inline DatafileSet OpenFiles(const std::string& systemPath,
                             const std::vector<std::string>& userPaths = {}) {
  DatafileSet set;
  const OpenResult system = OpenSystemFile(set, systemPath);
  EXPECT_EQ(system.outcome, OpenOutcome::kOk) << system.detail;
  const OpenResult users = OpenUserFiles(set, userPaths);
  EXPECT_EQ(users.outcome, OpenOutcome::kOk) << users.detail;
  return set;
}

// A u32 as the files of a set store it (what the block map keeps for dataObj).
inline std::array<std::uint8_t, 4> StoredU32(std::uint32_t value, bool bigEndian) {
  std::array<std::uint8_t, 4> bytes{};
  oragen::BlockWriter(bytes, bigEndian ? oragen::Endian::kBig : oragen::Endian::kLittle)
      .u32(0, value);
  return bytes;
}

using test_util::AllFormats;
using test_util::Format;
using test_util::FormatName;

}  // namespace kestrel::datafile_test
