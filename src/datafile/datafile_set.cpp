#include "datafile/datafile_set.h"

#include <algorithm>

#include "datafile/block_checks.h"
#include "datafile/block_format.h"

namespace kestrel {

std::int64_t BlockCountFor(std::int64_t fileSize, std::int32_t blockSize) {
  if (fileSize <= 0 || blockSize <= 0) return 0;
  std::int64_t quotient = fileSize / blockSize;
  std::int64_t twiceRest = (fileSize % blockSize) * 2;
  if (twiceRest > blockSize || (twiceRest == blockSize && quotient % 2 == 1)) ++quotient;
  return quotient;
}

std::size_t ReadBlock(const DatafileSet& set, std::size_t fileIndex, std::int64_t blockNo,
                      std::span<std::uint8_t> buffer) {
  if (fileIndex >= set.dataFiles.size() || blockNo < 0 || set.blockSize <= 0) return 0;
  const auto size = static_cast<std::size_t>(set.blockSize);
  if (buffer.size() < size) return 0;
  if (blockNo > INT64_MAX / set.blockSize) return 0;
  return set.dataFiles[fileIndex].stream.readAt(blockNo * set.blockSize, buffer.first(size));
}

std::optional<BlockLocation> LocateBlock(const DatafileSet& set, std::int64_t globalIndex) {
  if (globalIndex < 0) return std::nullopt;
  std::int64_t before = 0;
  for (std::size_t i = 0; i < set.dataFiles.size(); ++i) {
    const std::int64_t count = std::max<std::int64_t>(set.dataFiles[i].blockCount, 0);
    if (globalIndex - before < count) return BlockLocation{i, globalIndex - before};
    before += count;
  }
  return std::nullopt;
}

std::optional<std::size_t> FindFileByNumber(const DatafileSet& set, std::int32_t fileNo) {
  for (std::size_t i = 0; i < set.dataFiles.size(); ++i) {
    if (set.dataFiles[i].fileNo == fileNo) return i;
  }
  return std::nullopt;
}

OpenResult OpenSystemFile(DatafileSet& set, const std::string& path) {
  set.blockSize = 8192;
  set.byteSwap = false;
  set.dataFiles.clear();  // closes the streams of an earlier run
  set.dataFiles.resize(1);

  auto opened = ReadOnlyFile::Open(path);
  if (!opened.ok()) return {OpenOutcome::kOpenFailed, path, opened.status().message()};
  Trddatafile& system = set.dataFiles[0];
  system.stream = std::move(opened.value());

  std::array<std::uint8_t, block::kHeaderProbeBytes> header{};
  const bool complete = system.stream.readAt(0, header) == header.size();
  if (complete) set.blockSize = BlockSizeFromCode(header[block::kBlockSizeCodeOffset]);
  if (set.blockSize < 0) {
    set.blockSize = 8192;
    return {OpenOutcome::kBadBlockSize, path, "unknown block-size code"};
  }
  // The buffer starts zero-filled, so a marker byte that did not arrive counts
  // as 0 (little-endian); one that did arrive counts even when the rest is short.
  set.byteSwap = header[block::kByteOrderMarkerOffset] != 0;
  system.blockCount = BlockCountFor(system.stream.size(), set.blockSize);
  return {};
}

OpenResult OpenUserFiles(DatafileSet& set, const std::vector<std::string>& paths) {
  set.dataFiles.resize(1);
  for (const std::string& path : paths) {
    auto opened = ReadOnlyFile::Open(path);
    if (!opened.ok()) return {OpenOutcome::kOpenFailed, path, opened.status().message()};
    Trddatafile file;
    file.stream = std::move(opened.value());
    set.dataFiles.push_back(std::move(file));
  }
  return {};
}

}  // namespace kestrel
