// What a block of a table's block list turns out to be once it is read: a
// data block of this segment, or something whose rows must not be taken.
// Checked before any row is taken, in every reading mode, so a block of
// another object, a stray copy or garbage never shows as the table's rows.
#pragma once

#include <cstdint>
#include <string_view>

#include "datafile/byte_order.h"
#include "datafile/byte_reader.h"

namespace kestrel {

enum class BlockVerdict {
  kSegmentData,     // type 6, its own address, the segment's data object
  kNeverFormatted,  // every byte 0: space the segment owns but never used
  kSpaceBlock,      // segment header, extent map or space bitmap block
  kWrongType,       // a block type no segment holds: damage
  kWrongAddress,    // its RDBA names another file or block: damage or a misplaced copy
  kOtherObject,     // another data object's block (e.g. left behind by a TRUNCATE)
};

// Classifies a whole block image read from block blockNo of the file whose
// Oracle file number is fileNo (0 when unknown: only the block number is
// compared), expected to belong to data object dataObject; bigfile: the file
// of a bigfile tablespace, whose blocks carry their block number as the whole
// address. Never reads outside image; an image shorter than a block header is
// kWrongType.
BlockVerdict CheckListedBlock(Bytes image, ByteOrder order, std::int32_t fileNo,
                              std::int64_t blockNo, std::uint32_t dataObject, bool bigfile = false);

// "another object's", "never formatted", ... as the completeness report words it.
std::string_view BlockVerdictName(BlockVerdict verdict);

}  // namespace kestrel
