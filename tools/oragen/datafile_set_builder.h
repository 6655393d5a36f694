// A set of synthetic datafiles that belong together: one block size and byte
// order for all, the SYSTEM datafile first, user datafiles after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oragen/tablespace_file.h"

namespace oragen {

class DatafileSetBuilder {
 public:
  DatafileSetBuilder(std::uint32_t blockSize, bool bigEndian);

  // The first file added is the SYSTEM datafile. fileName is relative to the
  // folder given to writeTo. bigfile: the file of a bigfile tablespace.
  TablespaceFile& addFile(const std::string& fileName, std::uint32_t fileNo,
                          std::uint32_t blockCount, bool assm, std::uint32_t dataAreaStart = 8,
                          bool bigfile = false);

  std::size_t fileCount() const { return files_.size(); }
  TablespaceFile& file(std::size_t index) { return *files_.at(index).file; }
  const TablespaceFile& file(std::size_t index) const { return *files_.at(index).file; }
  const std::string& fileName(std::size_t index) const { return files_.at(index).name; }

  // Writes every file into dir (created when missing) and returns their
  // paths in the order they were added.
  std::vector<std::string> writeTo(const std::string& dir) const;

 private:
  struct Entry {
    std::string name;
    std::unique_ptr<TablespaceFile> file;
  };

  std::uint32_t blockSize_;
  bool bigEndian_;
  std::vector<Entry> files_;
};

}  // namespace oragen
