/*
 * Reads the dictionary's partition tables by column name. PartitionTables lists the three tables
 * with the Dictionary member each fills, and SysTableObject finds a table's object number in OBJ$.
 * PartitionRowSink maps each wanted field to its stored column position once, then turns every
 * decoded row of a run into a TrdPartition.
 */
#include "engine/dictionary_rows.h"
#include "engine/partition_dictionary.h"

namespace kestrel {
namespace {

// TABPART$/TABCOMPART$ name the table BO#, TABSUBPART$ names its composite
// partition POBJ#; PART# is SUBPART# in TABSUBPART$.
constexpr const char* kFieldNames[][2] = {
    {"OBJ#", nullptr},  {"DATAOBJ#", nullptr}, {"BO#", "POBJ#"}, {"PART#", "SUBPART#"},
    {"TS#", nullptr},   {"FILE#", nullptr},    {"BLOCK#", nullptr}, {"FLAGS", nullptr},
};

}  // namespace

const std::vector<PartitionTable>& PartitionTables() {
  // Built once on first use; its order is the order the tables are read in.
  static const std::vector<PartitionTable> tables = {
      {"TABPART$", &Dictionary::tabParts},
      {"TABCOMPART$", &Dictionary::tabComParts},
      {"TABSUBPART$", &Dictionary::tabSubParts},
  };
  return tables;
}

std::int32_t SysTableObject(const Dictionary& dictionary, const std::string& name) {
  for (const Trdsysobjects& object : dictionary.sysObjects) {
    // The first match wins, and 0 doubles as "not found".
    if (object.ownerNo == 0 && object.typeNo == 2 && object.name == name) return object.objNo;
  }
  return 0;
}

PartitionRowSink::PartitionRowSink(const std::vector<Trdsyscolumns>& columns,
                                   std::vector<TrdPartition>& target)
    : target_(target) {
  // Each field takes the first column matching either of its names, so the order of kFieldNames
  // fixes both the order of positions_ and the order of the TrdPartition fields below.
  for (const auto& names : kFieldNames) {
    int found = -1;
    for (std::size_t k = 0; k < columns.size() && found < 0; ++k) {
      for (const char* name : names) {
        if (name != nullptr && columns[k].name == name) found = static_cast<int>(k);
      }
    }
    positions_.push_back(found);
  }
}

bool PartitionRowSink::takeRun(RunOutput& run) {
  // The run was made by startRun, so it is a KeptRows.
  for (const DecodedRow& row : static_cast<KeptRows&>(run).rows) {
    auto number = [&row, this](std::size_t field) {
      const int k = positions_[field];
      // A position of -1 is passed on as it stands for a column the table lacks, which the header
      // says reads as missing.
      return DictionaryNumber(row, k);
    };
    target_.push_back({number(0), number(1), number(2), number(3), number(4), number(5),
                       number(6), number(7)});
  }
  return true;
}

}  // namespace kestrel
