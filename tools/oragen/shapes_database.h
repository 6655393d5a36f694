// A database of the shapes large real databases hold beyond plain heap
// tables: user SHAPES with range and composite partitioned tables (a
// partition in another tablespace), BIG_EVENTS in a bigfile tablespace
// (several extents, a migrated and a chained row), IOT_NOTES, an
// index-organized table with an overflow segment, and DOCS, a table of LOB
// columns whose values leave the row. The demo and the screenshot tour show it;
// the tests build their own smaller fixtures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "oragen/database_model.h"
#include "oragen/sample_database.h"
#include "oragen/values.h"

namespace oragen {

// DOCS (ID NUMBER, BODY CLOB, NOTES CLOB, PICTURE BLOB) of rows 1..5: BODY
// BasicFile, chunks of 2 blocks, values up to 200 bytes in the row and the
// chunk addresses of larger ones in their locators (up to 12 chunks); NOTES
// BasicFile with storage in row disabled (everything through the LOB index);
// PICTURE SecureFile, up to 100 bytes in the row. Values of one, several and
// many chunks, empty values and NULLs.
TableDef DocsTable(const std::string& owner, const std::string& tablespace);
// The values DocsTable holds (nullopt: NULL): column 1 BODY, 2 NOTES as
// UTF-8 text, 3 PICTURE as bytes.
std::optional<std::string> DocsText(int id, int column);
std::optional<ValueBytes> DocsPicture(int id);

// ARCHIVE (ID NUMBER, BODY CLOB, PICTURE BLOB), partitioned: OLD (rows 2,
// 4 of ArchiveIds, in SHAPES_A), RECENT (rows 5, 1, in SHAPES_B), FUTURE (no
// segment). BODY holds DocsText(id, 2), BasicFile through the LOB index;
// PICTURE DocsPicture(id), SecureFile: a LOB fragment per partition.
TableDef ArchiveTable(const std::string& owner);
// The ids of ARCHIVE in partition order.
std::vector<int> ArchiveIds();

// system01.dbf (file 1), shapes01.dbf (file 4, tablespace SHAPES_A, ASSM),
// shapes02.dbf (file 5, tablespace SHAPES_B, MSSM) and shapes_big.dbf (file 6,
// the bigfile tablespace SHAPES_BIG, ASSM). Database character set
// AL32UTF8, national AL16UTF16.
DatabaseDef ShapesDatabase(std::uint32_t blockSize = 8192);

// SHAPES.BIG_EVENTS holds rows ID 1..kBigEventRows with these KIND and NOTE
// texts; row kBigEventChainedId is the one chained over three blocks.
inline constexpr int kBigEventRows = 182;
inline constexpr int kBigEventChainedId = kBigEventRows;
std::string BigEventKind(int id);
std::string BigEventNote(int id);
// SHAPES.IOT_NOTES holds rows ID 1..kIotNoteRows: ID and TITLE in the leaf
// rows, BODY and TAGS in the overflow segment.
inline constexpr int kIotNoteRows = 40;
std::string IotNoteTitle(int id);
std::string IotNoteBody(int id);
std::string IotNoteTags(int id);

WrittenDatabase WriteShapesDatabase(const std::string& dir, std::uint32_t blockSize = 8192);

}  // namespace oragen
