// DatafileSetBuilder: files that share block size and byte order.
#include "oragen/datafile_set_builder.h"

#include <filesystem>

namespace oragen {

// Only the shared block size and byte order are kept here; every file added later takes both, so a
// set cannot mix them.
DatafileSetBuilder::DatafileSetBuilder(std::uint32_t blockSize, bool bigEndian)
    : blockSize_(blockSize), bigEndian_(bigEndian) {}

TablespaceFile& DatafileSetBuilder::addFile(const std::string& fileName, std::uint32_t fileNo,
                                            std::uint32_t blockCount, bool assm,
                                            std::uint32_t dataAreaStart, bool bigfile) {
  // Aggregate initialisation follows DatafileLayout's field order: blockSize, bigEndian, fileNo,
  // blockCount, assm, bigfile.
  DatafileLayout design{blockSize_, bigEndian_, fileNo, blockCount, assm, bigfile};
  // Each file is held by unique_ptr, so the reference returned below stays valid when files_
  // reallocates on later additions.
  files_.push_back({fileName, std::make_unique<TablespaceFile>(design, dataAreaStart)});
  return *files_.back().file;
}

std::vector<std::string> DatafileSetBuilder::writeTo(const std::string& dir) const {
  // The directory is created before any file is written. A failure in one file's writeTo throws
  // and leaves the files written before it in place.
  std::filesystem::create_directories(dir);
  std::vector<std::string> paths;
  for (const Entry& entry : files_) {
    const std::string path = (std::filesystem::path(dir) / entry.name).string();
    entry.file->image().writeTo(path);
    paths.push_back(path);
  }
  return paths;
}

}  // namespace oragen
