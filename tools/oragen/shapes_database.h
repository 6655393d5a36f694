// A database of the shapes large real databases hold beyond plain heap
// tables: user SHAPES with range and composite partitioned tables (a
// partition in another tablespace). The demo and the screenshot tour show it;
// the tests build their own smaller fixtures.
#pragma once

#include <cstdint>
#include <string>

#include "oragen/database_model.h"
#include "oragen/sample_database.h"

namespace oragen {

// system01.dbf (file 1), shapes01.dbf (file 4, tablespace SHAPES_A, ASSM) and
// shapes02.dbf (file 5, tablespace SHAPES_B, MSSM). Database character set
// AL32UTF8, national AL16UTF16.
DatabaseDef ShapesDatabase(std::uint32_t blockSize = 8192);

WrittenDatabase WriteShapesDatabase(const std::string& dir, std::uint32_t blockSize = 8192);

}  // namespace oragen
