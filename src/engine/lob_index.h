// A BasicFile LOB index read whole: every live leaf entry of its segment,
// grouped by LOB id and ordered by page number. The index is not walked from
// its root: its leaf blocks are found like a table's blocks (the segment
// header's extent map, or the full scan's block map by data object), so a
// damaged branch block loses nothing. docs/format/lobs.md.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "datafile/byte_reader.h"
#include "datafile/datafile_set.h"
#include "engine/table_to_read.h"
#include "log/event_log.h"

namespace kestrel {

inline constexpr std::size_t kLobIndexDataBytes = 32;

struct LobIndexEntry {
  std::uint32_t page = 0;  // the key's page number
  std::array<std::uint8_t, kLobIndexDataBytes> data{};
};

// Keyed by the 10 bytes of the LOB id as a string; entries by page number.
using LobIndexEntries = std::map<std::string, std::vector<LobIndexEntry>>;

// The entries of lob's index. Blocks come from the block maps when the full
// scan has filled them, else from the index's segment header. Unreadable
// blocks and entries are logged (prefixed with tableName) and skipped.
LobIndexEntries LoadLobIndex(const DatafileSet& files, const TableLob& lob, const EventLog& log,
                             const std::string& tableName);

// The entries of one leaf block image (block type 6, index data); none when
// it is no leaf of dataObject. Never reads outside image.
void TakeLobIndexLeaf(Bytes image, ByteOrder order, bool assm, std::uint32_t dataObject,
                      LobIndexEntries& out);

}  // namespace kestrel
