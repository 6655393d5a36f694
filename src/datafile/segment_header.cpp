#include "datafile/segment_header.h"

#include <set>
#include <utility>

#include "datafile/block_checks.h"
#include "datafile/block_format.h"
#include "datafile/byte_reader.h"

namespace kestrel {

void ProbeFileHeaders(DatafileSet& set, const ProgressCallback& progress) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(set.blockSize));
  const auto blockSize = buffer.size();
  for (std::size_t i = 0; i < set.dataFiles.size(); ++i) {
    Trddatafile& file = set.dataFiles[i];
    file.blockCount = BlockCountFor(file.stream.size(), set.blockSize);
    file.assm = 1;
    ProgressReporter reporter(progress);
    for (std::int64_t n = 1; n < file.blockCount; ++n) {
      reporter.update(n + 1, file.blockCount);
      if (ReadBlock(set, i, n, buffer) != blockSize) continue;
      if (n == 1) {
        RdbaBytes rdba{};
        CopyBytes(buffer, rdba, block::kRdbaOffset);
        file.fileNo = RdbaFile(rdba, set.order());
      }
      if (i > 0) break;  // a user datafile needs only its first readable block
      const std::uint8_t type = buffer[block::kTypeOffset];
      if (type == block::kTypeFirstLevelBitmap && BlockChecksumOk(buffer)) {
        file.assm = 1;
        break;
      }
      if (type == block::kTypeSegmentHeader && BlockChecksumOk(buffer)) {
        file.assm = 0;
        break;
      }
    }
  }
}

std::optional<std::int64_t> FindBootstrapSegmentHeader(const DatafileSet& set) {
  if (set.dataFiles.empty()) return std::nullopt;
  const Trddatafile& system = set.dataFiles[0];
  const std::size_t offset =
      block::ExtentMapOffset(system.assm == 1) + block::kSegmentDataObjectField;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(set.blockSize));
  for (std::int64_t n = 1; n < system.blockCount; ++n) {
    if (ReadBlock(set, 0, n, buffer) != buffer.size()) continue;
    const std::uint8_t type = buffer[block::kTypeOffset];
    if (type != block::kTypeSegmentHeader && type != block::kTypeAssmSegmentHeader) continue;
    if (ByteView(buffer, set.order()).u32(offset) == block::kBootstrapDataObject) return n;
  }
  return std::nullopt;
}

std::string ExtentLine(const Extent& extent) {
  return std::to_string(extent.fileNo) + "|" + std::to_string(extent.firstBlock) + "|" +
         std::to_string(extent.length) + "|";
}

std::int32_t ReadSegmentExtents(const DatafileSet& set, std::int32_t fileNo, std::int64_t blockNo,
                                std::vector<Extent>& out) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::max(set.blockSize, 0)));
  std::set<std::pair<std::size_t, std::int64_t>> visited;
  for (;;) {
    const auto fileIndex = FindFileByNumber(set, fileNo);
    if (!fileIndex) return 1;
    if (!visited.emplace(*fileIndex, blockNo).second) return 0;  // the chain came back
    if (buffer.empty() || ReadBlock(set, *fileIndex, blockNo, buffer) != buffer.size()) return 1;

    const ByteView view(buffer, set.order());
    const std::size_t base = block::ExtentMapOffset(set.dataFiles[*fileIndex].assm == 1);
    const std::uint32_t count = view.u32(base + block::kExtentCountField).value_or(0);
    const std::uint32_t next = view.u32(base + block::kNextMapRdbaField).value_or(0);
    for (std::uint64_t m = 0; m < count; ++m) {
      const std::size_t entry = base + block::kFirstExtentField + m * block::kExtentEntryBytes;
      const auto rdba = view.u32(entry);
      const auto length = view.u32(entry + 4);
      if (!rdba || !length) break;  // the count runs past the block
      out.push_back({RdbaFileOf(*rdba), RdbaBlockOf(*rdba), *length});
    }
    if (RdbaFileOf(next) == 0) return 0;
    fileNo = RdbaFileOf(next);
    blockNo = RdbaBlockOf(next);
  }
}

std::int32_t ReadSegmentExtents(const DatafileSet& set, std::int32_t fileNo, std::int64_t blockNo,
                                std::vector<std::string>& lines) {
  std::vector<Extent> extents;
  const std::int32_t result = ReadSegmentExtents(set, fileNo, blockNo, extents);
  for (const Extent& extent : extents) lines.push_back(ExtentLine(extent));
  return result;
}

}  // namespace kestrel
