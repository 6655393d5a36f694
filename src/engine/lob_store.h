// The LOB store of one table read: fetches the data of its out-of-row LOB
// values from their LOB segments. A BasicFile value's chunks come from the
// locator or the LOB index (read whole when the store is made); a SecureFile
// value's blocks from the extent list of its locator. Every block is checked
// (readable, its type, its data object, its LOB id and page, its checksum)
// before its bytes are taken; the value is cut at the first that fails.
#pragma once

#include <string>
#include <vector>

#include "datafile/datafile_set.h"
#include "engine/lob_index.h"
#include "engine/table_to_read.h"
#include "log/event_log.h"
#include "rows/lob_store.h"

namespace kestrel {

class SegmentLobStore : public LobStore {
 public:
  // Reads the LOB indexes of table's BasicFile LOB columns.
  SegmentLobStore(const DatafileSet& files, const TableToRead& table, const EventLog& log);

  LobFetch fetch(std::int32_t intColNo, Bytes locator,
                 std::vector<std::uint8_t>& out) const override;
  bool littleEndianText(std::int32_t intColNo) const override;

 private:
  struct Column {
    TableLob lob;
    LobIndexEntries index;
  };
  // The column's segment the value lives in: a partitioned table's column
  // has one per partition. nullptr when the column has none.
  const Column* columnFor(std::int32_t intColNo, Bytes locator) const;
  LobFetch fetchBasicFile(const Column& column, Bytes locator,
                          std::vector<std::uint8_t>& out) const;
  LobFetch fetchSecureFile(const Column& column, Bytes locator,
                           std::vector<std::uint8_t>& out) const;
  // Appends the bytes of image, the block at rdba (a data block of column's
  // segment), to out: at most want bytes; false, with a log line, when the
  // block fails a check. page is the block's place in the value (BasicFile).
  bool takeBasicFileBlock(const Column& column, std::uint32_t rdba, Bytes image, Bytes lobId,
                          std::uint32_t page, std::uint64_t want,
                          std::vector<std::uint8_t>& out) const;
  bool takeSecureFileBlock(const Column& column, std::uint32_t rdba, Bytes image,
                           std::uint64_t want, std::vector<std::uint8_t>& out) const;
  // The images of count blocks from rdba on (they follow each other in one
  // file: a chunk, an extent) into buffer, in one read. Returns how many
  // were read whole; those past a file's end or in no open file are not.
  std::size_t readBlocks(const Column& column, std::uint32_t rdba, std::size_t count,
                         std::vector<std::uint8_t>& buffer) const;
  void cut(const Column& column, std::uint32_t rdba, const std::string& why) const;

  const DatafileSet& files_;
  const EventLog& log_;
  std::string tableName_;
  std::vector<Column> columns_;
};

// Bytes of LOB data one block of blockSize holds: BasicFile chunk blocks and
// SecureFile data blocks (docs/format/lobs.md).
std::size_t BasicFileBlockCapacity(std::int32_t blockSize);
std::size_t SecureFileBlockCapacity(std::int32_t blockSize);

}  // namespace kestrel
