/*
 * Reads the LOB dictionary tables into the Dictionary and turns their rows into the TableLob list
 * that a table read uses. LobDictionaryTables gives each table's name, the columns taken by name,
 * and a clear and add pair. LobRowSink maps those names to column positions once, then hands each
 * decoded row's numbers to add. TableLobsOf reads only the arrays already filled (LOB$, LOBFRAG$,
 * LOBCOMPPART$, INDPART$, INDSUBPART$, plus OBJ$, FILE$ and IND$) and resolves data objects,
 * absolute files and index headers by linear searches.
 */
#include "engine/lob_dictionary.h"

#include <algorithm>

#include "engine/dictionary_rows.h"
#include "engine/table_to_read.h"

namespace kestrel {
namespace {

// Bits tested in LOB$ PROPERTY (both) and in LOBFRAG$ FRAGPRO (SecureFile only); a PROPERTY of
// 0xA00 sets both flags.
constexpr std::int32_t kPropertyLittleEndian = 0x200;
constexpr std::int32_t kPropertySecureFile = 0x800;

// Data object number of the first OBJ$ row with this object number, found by a linear search; 0
// when no row matches, which the callers treat as not found.
std::int32_t DataObjectOf(const Dictionary& dictionary, std::int32_t objNo) {
  for (const Trdsysobjects& object : dictionary.sysObjects) {
    if (object.objNo == objNo) return object.dataObjNo;
  }
  return 0;
}

}  // namespace

// Built once on first call and returned by reference, so a LobRowSink can keep a reference to an
// entry. Each fields list must match both the v indices in its add and the member order of the
// record that add builds.
const std::vector<LobDictionaryTable>& LobDictionaryTables() {
  // Columns [ORA S-dcore, S-dpart]; docs/format/lobs.md.
  static const std::vector<LobDictionaryTable> tables = {
      {"LOB$",
       {"OBJ#", "INTCOL#", "LOBJ#", "IND#", "TS#", "FILE#", "BLOCK#", "CHUNK", "PROPERTY"},
       [](Dictionary& d) { d.lobs.clear(); },
       [](Dictionary& d, const std::vector<std::int32_t>& v) {
         // v holds one number per field, so v[8] is PROPERTY here.
         d.lobs.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
       }},
      {"LOBFRAG$",
       {"FRAGOBJ#", "PARENTOBJ#", "TABFRAGOBJ#", "INDFRAGOBJ#", "TS#", "FILE#", "BLOCK#", "CHUNK",
        "FRAGPRO"},
       [](Dictionary& d) { d.lobFrags.clear(); },
       [](Dictionary& d, const std::vector<std::int32_t>& v) {
         d.lobFrags.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
       }},
      {"LOBCOMPPART$",
       {"PARTOBJ#", "LOBJ#"},
       [](Dictionary& d) { d.lobCompParts.clear(); },
       [](Dictionary& d, const std::vector<std::int32_t>& v) {
         d.lobCompParts.push_back({v[0], v[1]});
       }},
      {"INDPART$",
       {"OBJ#", "DATAOBJ#", "TS#", "FILE#", "BLOCK#"},
       [](Dictionary& d) { d.indexParts.clear(); },
       [](Dictionary& d, const std::vector<std::int32_t>& v) {
         d.indexParts.push_back({v[0], v[1], v[2], v[3], v[4]});
       }},
      {"INDSUBPART$",
       {"OBJ#", "DATAOBJ#", "TS#", "FILE#", "BLOCK#"},
       [](Dictionary& d) { d.indexSubParts.clear(); },
       [](Dictionary& d, const std::vector<std::int32_t>& v) {
         d.indexSubParts.push_back({v[0], v[1], v[2], v[3], v[4]});
       }},
  };
  return tables;
}

LobRowSink::LobRowSink(const std::vector<Trdsyscolumns>& columns, const LobDictionaryTable& table,
                       Dictionary& target)
    : table_(table), target_(target) {
  // Each field takes the position of the first column with that name; the search stops once found,
  // so a later duplicate name is ignored.
  for (const char* name : table.fields) {
    int found = -1;
    for (std::size_t k = 0; k < columns.size() && found < 0; ++k) {
      if (columns[k].name == name) found = static_cast<int>(k);
    }
    positions_.push_back(found);
  }
}

bool LobRowSink::takeRun(RunOutput& run) {
  // One buffer reused for every row; add receives it in the order of table.fields.
  std::vector<std::int32_t> values(positions_.size());
  // The cast holds because startRun always makes a KeptRows for this sink.
  for (const DecodedRow& row : static_cast<KeptRows&>(run).rows) {
    for (std::size_t field = 0; field < positions_.size(); ++field) {
      const int k = positions_[field];
      values[field] = DictionaryNumber(row, k);
    }
    table_.add(target_, values);
  }
  // Always true: no row's numbers are rejected here.
  return true;
}

namespace {

// Appends one (relative, absolute) file number pair per FILE$ row of tablespace tsNo; nothing is
// added when FILE$ has none.
void AddRelativeFiles(const Dictionary& dictionary, std::int32_t tsNo, TableLob& lob) {
  for (const Trdfile& file : dictionary.sysFiles) {
    if (file.tsNo == tsNo) lob.relativeFiles.emplace_back(file.relFileNo, file.fileNo);
  }
}

// Whether the LOB fragment belongs to the column of LOB$ row: a partition's
// names the column's LOBJ#, a subpartition's its composite partition's
// LOBCOMPPART$ row, which names the LOBJ#.
bool FragmentOf(const Dictionary& dictionary, const TrdLobFrag& frag, const TrdLob& row) {
  if (frag.parentObjNo == row.lobjNo) return true;
  return std::any_of(dictionary.lobCompParts.begin(), dictionary.lobCompParts.end(),
                     [&](const TrdLobCompPart& part) {
                       return part.partObjNo == frag.parentObjNo && part.lobjNo == row.lobjNo;
                     });
}

// The LOB fragments of a partitioned table's column: one TableLob each.
void AddFragments(const Dictionary& dictionary, const TrdLob& row, std::vector<TableLob>& lobs) {
  for (const TrdLobFrag& frag : dictionary.lobFrags) {
    // A fragment whose header block is 0 or less names no segment and gets no TableLob.
    if (frag.headerBlock <= 0 || !FragmentOf(dictionary, frag, row)) continue;
    TableLob lob;
    lob.intColNo = row.intColNo;
    lob.tableFragmentNo = frag.tabFragObjNo;
    lob.lobDataObjectNo = DataObjectOf(dictionary, frag.fragObjNo);
    lob.headerFile = AbsoluteFileNo(dictionary, frag.tsNo, frag.relFileNo);
    lob.headerBlock = frag.headerBlock;
    // A CHUNK of 0 or less reads as one block per chunk.
    lob.chunkBlocks = frag.chunk > 0 ? frag.chunk : 1;
    // A missing FRAGPRO or PROPERTY reads as 0, so its flags stay false.
    const std::int32_t pro = frag.fragPro == kMissingNumber ? 0 : frag.fragPro;
    const std::int32_t property = row.property == kMissingNumber ? 0 : row.property;
    lob.secureFile = (pro & kPropertySecureFile) != 0;
    lob.littleEndianText = (property & kPropertyLittleEndian) != 0;
    // Searches partitions, then subpartitions; each match overwrites the last, so the last
    // matching row wins.
    for (const auto* parts : {&dictionary.indexParts, &dictionary.indexSubParts}) {
      for (const TrdIndexPart& part : *parts) {
        if (part.objNo != frag.indFragObjNo) continue;
        lob.indexDataObjectNo = part.dataObjNo;
        lob.indexHeaderFile = AbsoluteFileNo(dictionary, part.tsNo, part.relFileNo);
        lob.indexHeaderBlock = part.headerBlock;
      }
    }
    // Falls back to OBJ$ when no INDPART$ or INDSUBPART$ row matched or the match had DATAOBJ# 0;
    // the index header then stays as it was.
    if (lob.indexDataObjectNo == 0) {
      lob.indexDataObjectNo = DataObjectOf(dictionary, frag.indFragObjNo);
    }
    AddRelativeFiles(dictionary, frag.tsNo, lob);
    lobs.push_back(std::move(lob));
  }
}

}  // namespace

// Walks LOB$ in stored order, so the TableLobs follow their LOB$ rows; an objNo with no LOB$ rows
// gives an empty list.
std::vector<TableLob> TableLobsOf(const Dictionary& dictionary, std::int32_t objNo) {
  std::vector<TableLob> lobs;
  for (const TrdLob& row : dictionary.lobs) {
    if (row.objNo != objNo) continue;
    // A header block of 0 or less marks a partitioned column whose segments come from its
    // fragments: headerBlock 0 with three matching LOBFRAG$ rows gives three TableLobs.
    if (row.headerBlock <= 0) {
      AddFragments(dictionary, row, lobs);
      continue;
    }
    TableLob lob;
    lob.intColNo = row.intColNo;
    lob.lobDataObjectNo = DataObjectOf(dictionary, row.lobjNo);
    lob.headerFile = AbsoluteFileNo(dictionary, row.tsNo, row.relFileNo);
    lob.headerBlock = row.headerBlock;
    AddRelativeFiles(dictionary, row.tsNo, lob);
    lob.chunkBlocks = row.chunk > 0 ? row.chunk : 1;
    const std::int32_t property = row.property == kMissingNumber ? 0 : row.property;
    lob.secureFile = (property & kPropertySecureFile) != 0;
    lob.littleEndianText = (property & kPropertyLittleEndian) != 0;
    // The LOB index's IND$ row gives its data object and segment header; the last matching row
    // wins.
    for (const Trdindex& index : dictionary.sysIndexes) {
      if (index.objNo != row.indNo) continue;
      lob.indexDataObjectNo = index.dataObjNo;
      lob.indexHeaderFile = index.headerFile;
      lob.indexHeaderBlock = index.headerBlock;
    }
    // Without a matching IND$ row, or with DATAOBJ# 0 in it, OBJ$ supplies the data object.
    if (lob.indexDataObjectNo == 0) lob.indexDataObjectNo = DataObjectOf(dictionary, row.indNo);
    lobs.push_back(lob);
  }
  return lobs;
}

}  // namespace kestrel
