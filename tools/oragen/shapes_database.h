// A database of the shapes large real databases hold beyond plain heap
// tables: user SHAPES with range and composite partitioned tables (a
// partition in another tablespace) and BIG_EVENTS in a bigfile tablespace
// (several extents, a migrated and a chained row) and IOT_NOTES, an
// index-organized table with an overflow segment. The demo and the screenshot tour show it;
// the tests build their own smaller fixtures.
#pragma once

#include <cstdint>
#include <string>

#include "oragen/database_model.h"
#include "oragen/sample_database.h"

namespace oragen {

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
