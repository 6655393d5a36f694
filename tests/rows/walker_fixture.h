// Shared helpers of the walker tests: a sink that records what it gets, column
// definitions in one line, builder images opened as a datafile set, and a
// walk context over them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "block_formats.h"
#include "datafile/datafile_fixture.h"
#include "datafile/datafile_set.h"
#include "oragen/datafile_image.h"
#include "oragen/row_blocks.h"
#include "rows/row_sink.h"
#include "value_rows.h"
#include "rows/row_walker.h"

namespace kestrel::walker_test {

// Rows as the grid shows them: each value's display text.
using Cells = std::vector<std::string>;
using Rows = std::vector<Cells>;

struct RecordingSink : RowSink {
  Rows grid;
  std::vector<std::pair<std::int32_t, Cells>> dictionary;
  std::vector<std::vector<std::uint8_t>> records;

  void addGridRow(const DecodedRow& row) override { grid.push_back(test_util::DisplayRow(row)); }
  void storeDictionaryRow(std::int32_t objectNo, const DecodedRow& row) override {
    dictionary.emplace_back(objectNo, test_util::DisplayRow(row));
  }
  void appendDumpRecord(Bytes record) override {
    records.emplace_back(record.begin(), record.end());
  }
  // Set: dump records are built straight into this buffer instead.
  ByteBuffer* recordBuffer = nullptr;
  ByteBuffer* dumpRecordBuffer() override { return recordBuffer; }
  std::size_t delivered() const { return grid.size() + dictionary.size() + records.size(); }
};

// A column definition: Oracle type, SEGCOL#, character set.
inline Trdsyscolumns Col(std::int32_t typeNo, std::int32_t segColNo, std::int32_t charsetId = 1) {
  Trdsyscolumns column;
  column.typeNo = typeNo;
  column.segColNo = segColNo;
  column.charsetId = charsetId;
  return column;
}
inline constexpr std::int32_t kVarchar = 1;
inline constexpr std::int32_t kNumber = 2;
inline constexpr std::int32_t kRaw = 23;

using datafile_test::TempDir;

// Writes the images and opens them as one set, in order, with the block size,
// byte order and ASSM flags of their designs (the first image's for the set).
inline DatafileSet OpenImages(const TempDir& dir,
                              const std::vector<const oragen::DatafileImage*>& images) {
  DatafileSet set;
  set.blockSize = static_cast<std::int32_t>(images.front()->design().blockSize);
  set.byteSwap = images.front()->design().bigEndian;
  for (std::size_t i = 0; i < images.size(); ++i) {
    const std::string path = dir.file("f" + std::to_string(i) + ".dbf");
    images[i]->writeTo(path);
    auto opened = ReadOnlyFile::Open(path);
    EXPECT_TRUE(opened.ok());
    Trddatafile file;
    file.fileNo = static_cast<std::int32_t>(images[i]->design().fileNo);
    file.stream = std::move(opened.value());
    file.assm = images[i]->design().assm ? 1 : 0;
    file.blockCount = BlockCountFor(file.stream.size(), set.blockSize);
    set.dataFiles.push_back(std::move(file));
  }
  return set;
}

// A walk over a set: columns, sink and context in one place.
struct Walk {
  explicit Walk(std::vector<Trdsyscolumns> definitions, const DatafileSet* files = nullptr)
      : columns(std::move(definitions)) {
    context.files = files;
    context.columns = columns;
    if (files) context.decode.order = files->order();
    context.sink = &sink;
  }
  std::vector<Trdsyscolumns> columns;
  RecordingSink sink;
  WalkContext context;
};

inline oragen::DatafileLayout Design(std::uint32_t blockSize, bool bigEndian, bool assm = false,
                                     std::uint32_t blockCount = 8) {
  oragen::DatafileLayout design;
  design.blockSize = blockSize;
  design.bigEndian = bigEndian;
  design.assm = assm;
  design.blockCount = blockCount;
  return design;
}

using test_util::AllFormats;
using test_util::Format;
using test_util::FormatName;

inline std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline oragen::ValueBytes Repeated(std::size_t count, std::uint8_t byte) {
  return oragen::ValueBytes(count, byte);
}

}  // namespace kestrel::walker_test
