#include "engine/table_to_read.h"

namespace kestrel {
namespace {

// IND$ type bit of the index that holds an index-organized table's rows.
constexpr std::int32_t kIotIndexTypeBit = 4;

}  // namespace

std::optional<std::string> QualifiedObjectName(const Dictionary& dictionary, std::int32_t objNo) {
  for (const Trdsysobjects& object : dictionary.sysObjects) {
    if (object.objNo != objNo) continue;
    for (const Trduser& user : dictionary.sysUsers) {
      if (user.userNo == object.ownerNo) return user.name + "." + object.name;
    }
    return object.name;
  }
  return std::nullopt;
}

std::optional<TableToRead> FindTableToRead(const Dictionary& dictionary, std::int32_t objNo) {
  for (const TrdTAB& table : dictionary.sysTables) {
    if (table.objNo != objNo) continue;
    TableToRead read;
    read.name = QualifiedObjectName(dictionary, objNo).value_or("object " + std::to_string(objNo));
    read.objectNo = objNo;
    read.dataObjectNo = table.dataObjNo;
    read.tableIndex = table.clusterTableNo == kMissingNumber ? 0 : table.clusterTableNo;
    read.headerFile = table.headerFile;
    read.headerBlock = table.headerBlock;
    read.indexOrganized = table.dataObjNo == kMissingNumber;
    if (read.indexOrganized) {
      // No segment of its own: the rows live in the primary-key index.
      for (const Trdindex& index : dictionary.sysIndexes) {
        if (index.baseObjNo != objNo || (index.typeNo & kIotIndexTypeBit) == 0) continue;
        read.dataObjectNo = index.dataObjNo;
        read.headerFile = index.headerFile;
        read.headerBlock = index.headerBlock;
        break;
      }
    }
    read.columns = LoadColumnDefinitions(dictionary, objNo);
    return read;
  }
  return std::nullopt;
}

}  // namespace kestrel
