// The "2 tables" run: opening steps, then the dictionary tables read in
// dependency order with the table reader, PROPS$, and the user tree.
#include "shell/load_dictionary.h"

#include <string>

#include "engine/dictionary_text.h"
#include "dictionary/object_tree_fill.h"
#include "shell/open_datafiles.h"
#include "shell/table_view.h"
#include "shell/gauge_interaction.h"

namespace kestrel {
namespace {

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// TS$ flags bit of a tablespace with automatic segment space management.
constexpr std::int32_t kAssmTablespaceFlag = 0x20;
// IND$ type of the index that holds an index-organized table's rows.
constexpr std::int32_t kIotIndexType = 4;

struct DictionaryTable {
  std::int32_t objNo;
  std::int32_t dataObjNo;   // 2, 6 and 10 are clusters of several dictionary tables
  std::int32_t tableNo;     // within the cluster
  bool inBootstrapCluster;  // its segment header is the bootstrap cluster's
};

// Each table needs the ones before it: COL$ defines every other table's
// columns, TAB$ locates their segments, IND$ the index-organized ones.
constexpr DictionaryTable kDictionaryTables[] = {
    {kObjCol, 2, 5, true},    {kObjTab, 2, 1, true},  {kObjTs, 6, 2, false},
    {kObjFile, 17, 0, false}, {kObjInd, 2, 3, false}, {kObjObj, 18, 0, false},
    {kObjUser, 10, 1, false},
};

void EmptyTarget(Dictionary& d, std::int32_t objNo) {
  switch (objNo) {
    case kObjCol:
      d.sysColumns.clear();
      break;
    case kObjTab:
      d.sysTables.clear();
      break;
    case kObjTs:
      d.sysTablespaces.clear();
      break;
    case kObjFile:
      d.sysFiles.clear();
      break;
    case kObjInd:
      d.sysIndexes.clear();
      break;
    case kObjObj:
      d.sysObjects.clear();
      break;
    case kObjUser:
      d.sysUsers.clear();
      break;
    default:
      d.sysProps.clear();
      break;
  }
}

// Reads one dictionary table into its array; false (reported) when its
// segment cannot be found or its block list cannot be built.
bool ReadDictionaryTable(Workspace& ws, MainFormModel& form, Interaction& ui,
                         const DictionaryTable& table) {
  form.Edit3 = std::to_string(table.objNo);
  form.Edit4 = std::to_string(table.dataObjNo);
  form.Edit16 = std::to_string(table.tableNo);
  EmptyTarget(ws.dictionary, table.objNo);
  ws.columns = LoadColumnDefinitions(ws.dictionary, table.objNo);
  // Names are stored in the database character set, which PROPS$ names last.
  KeepStoredBytes(ws.columns);
  if (table.objNo == kObjUser) PrepareGrid(ws, form);

  const std::string failure =
      ws.text(Msg::kGetTableId) + std::to_string(table.dataObjNo) + ws.text(Msg::kDataError);
  if (table.inBootstrapCluster) {
    ws.segHeaderFile = ws.files.dataFiles.front().fileNo;
    ws.segHeaderBlock = static_cast<std::int32_t>(ws.bootstrapSegmentHeader.value_or(0));
  } else if (ws.fromSegmentHeaders && !LocateSegmentHeader(ws, table.objNo)) {
    ws.log.write("object " + std::to_string(table.objNo) + " is not in TAB$");
    ui.showMessage(failure);
    return false;
  }
  ws.blockList.clear();
  if (LoadTableData(ws, form, ui, table.objNo, table.dataObjNo, table.tableNo) != 0) {
    ws.log.write("the extent map of object " + std::to_string(table.objNo) + " at file " +
                 std::to_string(ws.segHeaderFile) + " block " + std::to_string(ws.segHeaderBlock) +
                 " cannot be read");
    ui.showMessage(failure);
    return false;
  }
  return true;
}

void TakeNlsValues(Workspace& ws) {
  for (const Trdprop& prop : ws.dictionary.sysProps) {
    if (prop.name == "NLS_CHARACTERSET") ws.nlsCharacterSet = prop.value;
    if (prop.name == "NLS_NCHAR_CHARACTERSET") ws.nlsNcharCharacterSet = prop.value;
    if (prop.name == "NLS_RDBMS_VERSION") ws.nlsRdbmsVersion = prop.value;
  }
}

// A dictionary table that lost blocks may hide users, tables or columns: the
// status line says which (each read's report is in the log already).
void ShowDictionaryLosses(const Workspace& ws, MainFormModel& form) {
  std::string text;
  for (const ReadReport& report : ws.finishedReports) {
    if (!report.dictionaryTable || report.lostBlocks() == 0) continue;
    text += (text.empty() ? "dictionary incomplete: " : "; ") + report.table + ": " +
            LostBlocksText(report);
  }
  if (!text.empty()) form.Label9 = text;
}

}  // namespace

bool LocateSegmentHeader(Workspace& ws, std::int32_t objNo) {
  for (const TrdTAB& table : ws.dictionary.sysTables) {
    if (table.objNo != objNo) continue;
    ws.segHeaderFile = table.headerFile;
    ws.segHeaderBlock = table.headerBlock;
    if (table.dataObjNo == kMissingNumber) {
      for (const Trdindex& index : ws.dictionary.sysIndexes) {
        if (index.baseObjNo == objNo && index.typeNo == kIotIndexType) {
          ws.segHeaderFile = index.headerFile;
          ws.segHeaderBlock = index.headerBlock;
          break;
        }
      }
    }
    return true;
  }
  return false;
}

std::uint8_t TablespaceIsAssm(const Dictionary& dictionary, std::int32_t fileNo) {
  for (const Trdfile& file : dictionary.sysFiles) {
    if (file.fileNo != fileNo) continue;
    for (const Trdtablespace& tablespace : dictionary.sysTablespaces) {
      if (tablespace.tsNo == file.tsNo) return (tablespace.flags & kAssmTablespaceFlag) ? 1 : 0;
    }
    return 1;
  }
  return 1;
}

void LoadDictionary(Workspace& ws, MainFormModel& form, Interaction& frontEnd) {
  GaugeInteraction ui(frontEnd, form);
  const OpenRequest request{Trim(form.Edit1), form.ListBox1, OptionsFromForm(form)};
  const OpenStage stage = OpenAndMapDatafiles(ws, request, ui);
  // Once the block size is known the SYSTEM datafile stays the one of this run.
  if (stage != OpenStage::kNothingOpened) form.BitBtn1Enabled = false;
  if (stage != OpenStage::kComplete) return;

  if (ws.fromSegmentHeaders && !ws.bootstrapSegmentHeader) {
    // Without the bootstrap cluster's segment header the first dictionary
    // table (COL$, data object 2) cannot be read.
    ws.log.write("no segment header with data object 2 in the SYSTEM datafile");
    ui.showMessage(ws.text(Msg::kGetTableId) + "2" + ws.text(Msg::kDataError));
    return;
  }
  ws.log.write("opened " + std::to_string(ws.files.dataFiles.size()) + " datafiles, block size " +
               std::to_string(ws.files.blockSize) +
               (ws.files.byteSwap ? ", big-endian" : ", little-endian"));

  // A second run after a complete load reads the dictionary again, so its
  // rows must go to the dictionary store, not to the grid.
  ws.dictionaryMode = true;
  ws.finishedReports.clear();  // the reports of this run's reads start here
  ws.dictionary.propsObject = 0;
  ws.dictionary.textCharsetId = 0;
  ws.nlsCharacterSet.clear();
  ws.nlsNcharCharacterSet.clear();
  ws.nlsRdbmsVersion.clear();
  for (const DictionaryTable& table : kDictionaryTables) {
    if (!ReadDictionaryTable(ws, form, ui, table)) return;
  }

  // PROPS$ has no fixed object number; without an OBJ$ entry for it the
  // character sets and version stay unknown.
  ws.dictionary.sysProps.clear();
  for (const Trdsysobjects& object : ws.dictionary.sysObjects) {
    if (object.name != "PROPS$") continue;
    ws.dictionary.propsObject = object.objNo;
    if (!ReadDictionaryTable(ws, form, ui, {object.objNo, object.dataObjNo, 0, false})) return;
    break;
  }
  if (ws.dictionary.propsObject == 0) ws.log.write("OBJ$ has no PROPS$");
  TakeNlsValues(ws);
  const std::int32_t textCharset =
      DictionaryTextCharset(ws.dictionary, ws.nlsCharacterSet, ws.charsets);
  if (ws.charsets.idOf(ws.nlsCharacterSet) != textCharset) {
    ws.log.write("database character set \"" + ws.nlsCharacterSet +
                 "\" unknown: dictionary names read as " +
                 std::string(ws.charsets.name(textCharset)));
  }
  DecodeDictionaryText(ws.dictionary, textCharset, ws.charsets);
  form.Label14 = ws.nlsRdbmsVersion + "|" + ws.nlsCharacterSet;

  for (std::size_t i = 1; i < ws.files.dataFiles.size(); ++i) {
    Trddatafile& file = ws.files.dataFiles[i];
    file.assm = TablespaceIsAssm(ws.dictionary, file.fileNo);
  }
  AddUsersToTree(ws.dictionary, form.TreeView1);
  ShowDictionaryLosses(ws, form);
  ws.dictionaryMode = false;
  form.CheckBox2Enabled = true;
  form.Button2Enabled = true;
  form.Button3Enabled = true;
  form.Button5Enabled = true;
}

}  // namespace kestrel
