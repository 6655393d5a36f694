// Builds a whole synthetic database from its description: the SYSTEM datafile
// with a dictionary the loader can read (the bootstrap cluster with TAB$, IND$
// and COL$; TS$ and USER$ in their clusters; FILE$, OBJ$, the stored-source
// table and PROPS$ as heap tables) and the user datafiles with the tables'
// segments. Either byte order, any block size, ASSM or MSSM tablespaces.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "oragen/database_model.h"
#include "oragen/datafile_set_builder.h"

namespace oragen {

// Where one table ended up, as the dictionary describes it.
// A LOB column's segment: where its data blocks are (for file surgery).
struct BuiltLob {
  std::string column;
  std::int32_t lobObjNo = 0;  // also its data object number
  std::uint32_t fileNo = 0;
  std::uint32_t headerBlock = 0;
  std::uint32_t firstDataBlock = 0;
  std::uint32_t dataBlocks = 0;
};

struct BuiltTable {
  std::string owner;
  std::string name;
  std::int32_t objNo = 0;
  std::optional<std::int32_t> dataObjNo;       // none for an index-organized table
  std::optional<std::int32_t> clusterTableNo;  // none when not clustered
  std::uint32_t headerFile = 0;                // segment header (of the cluster, or
  std::uint32_t headerBlock = 0;               // of the index for an IOT); 0 without one
  std::int32_t indexObjNo = 0;                 // IOT: its primary-key index
  std::int32_t indexDataObjNo = 0;
  std::uint64_t rowCount = 0;
  std::vector<BuiltLob> lobs{};  // LOB columns stored in LOB segments
};

struct BuiltDatabase {
  DatafileSetBuilder files;                // SYSTEM datafile first, then the user datafiles
  std::uint32_t bootstrapHeaderBlock = 0;  // in the SYSTEM datafile
  std::vector<BuiltTable> tables;          // dictionary tables first
  std::shared_ptr<const void> rowSources;  // keeps generated blocks' rows alive

  // Throws std::out_of_range when there is no such table.
  const BuiltTable& table(const std::string& owner, const std::string& name) const;
  std::vector<std::string> writeTo(const std::string& dir) const { return files.writeTo(dir); }
};

// Throws std::invalid_argument for a description that names an unknown user,
// tablespace or cluster, or a tablespace without a datafile.
BuiltDatabase BuildDatabase(DatabaseDef def);

}  // namespace oragen
