#include "engine/lob_dictionary.h"

#include "engine/table_to_read.h"

namespace kestrel {
namespace {

// LOB$'s columns the reader takes, in TrdLob's order [ORA S-dcore].
constexpr const char* kLobFieldNames[] = {"OBJ#",  "INTCOL#", "LOBJ#", "IND#",    "TS#",
                                          "FILE#", "BLOCK#",  "CHUNK", "PROPERTY"};

constexpr std::int32_t kPropertyLittleEndian = 0x200;
constexpr std::int32_t kPropertySecureFile = 0x800;

std::int32_t DataObjectOf(const Dictionary& dictionary, std::int32_t objNo) {
  for (const Trdsysobjects& object : dictionary.sysObjects) {
    if (object.objNo == objNo) return object.dataObjNo;
  }
  return 0;
}

}  // namespace

LobRowSink::LobRowSink(const std::vector<Trdsyscolumns>& columns, std::vector<TrdLob>& target)
    : target_(target) {
  for (const char* name : kLobFieldNames) {
    int found = -1;
    for (std::size_t k = 0; k < columns.size() && found < 0; ++k) {
      if (columns[k].name == name) found = static_cast<int>(k);
    }
    positions_.push_back(found);
  }
}

bool LobRowSink::takeRun(RunOutput& run) {
  for (const DecodedRow& row : static_cast<KeptRows&>(run).rows) {
    auto number = [&row, this](std::size_t field) {
      const int k = positions_[field];
      return k >= 0 && static_cast<std::size_t>(k) < row.size()
                 ? TextToInt(row[static_cast<std::size_t>(k)])
                 : kMissingNumber;
    };
    target_.push_back({number(0), number(1), number(2), number(3), number(4), number(5),
                       number(6), number(7), number(8)});
  }
  return true;
}

std::vector<TableLob> TableLobsOf(const Dictionary& dictionary, std::int32_t objNo) {
  std::vector<TableLob> lobs;
  for (const TrdLob& row : dictionary.lobs) {
    if (row.objNo != objNo || row.headerBlock <= 0) continue;
    TableLob lob;
    lob.intColNo = row.intColNo;
    lob.lobDataObjectNo = DataObjectOf(dictionary, row.lobjNo);
    lob.headerFile = AbsoluteFileNo(dictionary, row.tsNo, row.relFileNo);
    lob.headerBlock = row.headerBlock;
    for (const Trdfile& file : dictionary.sysFiles) {
      if (file.tsNo == row.tsNo) lob.relativeFiles.emplace_back(file.relFileNo, file.fileNo);
    }
    lob.chunkBlocks = row.chunk > 0 ? row.chunk : 1;
    const std::int32_t property = row.property == kMissingNumber ? 0 : row.property;
    lob.secureFile = (property & kPropertySecureFile) != 0;
    lob.littleEndianText = (property & kPropertyLittleEndian) != 0;
    for (const Trdindex& index : dictionary.sysIndexes) {
      if (index.objNo != row.indNo) continue;
      lob.indexDataObjectNo = index.dataObjNo;
      lob.indexHeaderFile = index.headerFile;
      lob.indexHeaderBlock = index.headerBlock;
    }
    if (lob.indexDataObjectNo == 0) lob.indexDataObjectNo = DataObjectOf(dictionary, row.indNo);
    lobs.push_back(lob);
  }
  return lobs;
}

}  // namespace kestrel
