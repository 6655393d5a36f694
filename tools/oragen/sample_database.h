// The bundled sample database (SCOTT's demo tables, HR's tables of every shape
// and type, stored code, a dropped table) and the large dictionary the
// dictionary-load benchmark reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "oragen/database_builder.h"
#include "oragen/database_model.h"

namespace oragen {

// system01.dbf (file 1; ASSM SYSTEM with systemAssm), users01.dbf (file 4,
// tablespace USERS, ASSM) and users02.dbf (file 5, tablespace EXAMPLE, MSSM).
// Database character set AL32UTF8, national AL16UTF16, version 11.2.0.4.0.
DatabaseDef SampleDatabase(std::uint32_t blockSize = 8192, bool bigEndian = false,
                           bool systemAssm = false);

// Builds the sample and writes it into dir; returns the built set and the
// paths written (SYSTEM datafile first).
struct WrittenDatabase {
  BuiltDatabase database;
  std::vector<std::string> paths;
};
WrittenDatabase WriteSampleDatabase(const std::string& dir, std::uint32_t blockSize = 8192,
                                    bool bigEndian = false, bool systemAssm = false);

// A dictionary of objectCount tables owned by BENCH with columnCount columns
// in total (spread evenly), described only: no user datafiles, no segments.
DatabaseDef LargeDictionary(std::uint32_t objectCount, std::uint64_t columnCount,
                            std::uint32_t blockSize = 8192, bool bigEndian = false);

// Writes just the SYSTEM datafile of LargeDictionary into dir.
WrittenDatabase WriteLargeDictionary(const std::string& dir, std::uint32_t objectCount,
                                     std::uint64_t columnCount, std::uint32_t blockSize = 8192);

}  // namespace oragen
