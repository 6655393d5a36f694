#include "datafile/block_verdict.h"

#include <algorithm>

#include "datafile/block_format.h"
#include "datafile/rdba.h"

namespace kestrel {
namespace {

// Types that share a segment's extents with its data blocks, and the file's
// own header and space blocks a damaged extent may reach.
bool IsSpaceManagementType(std::uint8_t type) {
  switch (type) {
    case block::kTypeFileHeader:
    case block::kTypeFileSpaceHeader:
    case block::kTypeFileSpaceBitmap:
    case block::kTypeSegmentHeader:
    case block::kTypeExtentMap:
    case block::kTypeFirstLevelBitmap:
    case block::kTypeSecondLevelBitmap:
    case block::kTypeThirdLevelBitmap:
    case block::kTypeAssmSegmentHeader:
      return true;
    default:
      return false;
  }
}

}  // namespace

BlockVerdict CheckListedBlock(Bytes image, ByteOrder order, std::int32_t fileNo,
                              std::int64_t blockNo, std::uint32_t dataObject, bool bigfile) {
  const ByteView view(image, order);
  const auto type = view.u8(block::kTypeOffset);
  // Only a block without a type can be blank; a typed block is never scanned whole.
  if (type == 0 && std::all_of(image.begin(), image.end(), [](std::uint8_t b) { return b == 0; })) {
    return BlockVerdict::kNeverFormatted;
  }
  const auto rdba = view.u32(block::kRdbaOffset);
  const auto object = view.u32(block::kDataObjectOffset);
  if (!type || !rdba || !object) return BlockVerdict::kWrongType;
  if (*type != block::kTypeData) {
    return IsSpaceManagementType(*type) ? BlockVerdict::kSpaceBlock : BlockVerdict::kWrongType;
  }
  if (!RdbaNamesBlock(*rdba, fileNo, blockNo, bigfile)) {
    return BlockVerdict::kWrongAddress;
  }
  if (*object != dataObject) return BlockVerdict::kOtherObject;
  return BlockVerdict::kSegmentData;
}

std::string_view BlockVerdictName(BlockVerdict verdict) {
  switch (verdict) {
    case BlockVerdict::kSegmentData:
      return "data";
    case BlockVerdict::kNeverFormatted:
      return "never formatted";
    case BlockVerdict::kSpaceBlock:
      return "space management";
    case BlockVerdict::kWrongType:
      return "wrong block type";
    case BlockVerdict::kWrongAddress:
      return "wrong address";
    case BlockVerdict::kOtherObject:
      return "another object's";
  }
  return "";
}

}  // namespace kestrel
