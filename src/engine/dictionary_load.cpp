#include "engine/dictionary_load.h"

#include "engine/dictionary_rows.h"

#include "common/progress.h"
#include "engine/bigfile_numbers.h"
#include "engine/dictionary_text.h"
#include "engine/guessed_dictionary.h"
#include "engine/lob_dictionary.h"
#include "engine/partition_dictionary.h"
#include "engine/table_blocks.h"
#include "engine/table_rows.h"

namespace kestrel {
namespace {

// TS$ flags bit of a tablespace with automatic segment space management.
constexpr std::int32_t kAssmTablespaceFlag = 0x20;

struct DictionaryTable {
  std::int32_t objNo;
  std::int32_t dataObjNo;   // 2, 6 and 10 are clusters of several dictionary tables
  std::int32_t tableNo;     // within the cluster
  bool inBootstrapCluster;  // its segment header is the bootstrap cluster's
  const char* name;
};

// Each table needs the ones before it: COL$ defines every other table's
// columns, TAB$ locates their segments, IND$ the index-organized ones.
constexpr DictionaryTable kDictionaryTables[] = {
    {kObjCol, 2, 5, true, "COL$"},     {kObjTab, 2, 1, true, "TAB$"},
    {kObjTs, 6, 2, false, "TS$"},      {kObjFile, 17, 0, false, "FILE$"},
    {kObjInd, 2, 3, false, "IND$"},    {kObjObj, 18, 0, false, "OBJ$"},
    {kObjUser, 10, 1, false, "USER$"},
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

// Keeps one run's rows for the hand-over; they go into the dictionary on
// the caller's thread, in table order.
class DictionaryRowSink : public RowBatchSink {
 public:
  DictionaryRowSink(Dictionary& dictionary, std::int32_t objNo)
      : dictionary_(dictionary), objNo_(objNo) {}
  std::unique_ptr<RunOutput> startRun() const override { return std::make_unique<KeptRows>(); }
  bool takeRun(RunOutput& run) override {
    for (const DecodedRow& row : static_cast<KeptRows&>(run).rows) {
      StoreDictionaryRow(dictionary_, objNo_, row);
    }
    return true;
  }

 private:
  Dictionary& dictionary_;
  std::int32_t objNo_;
};

// "get table ID<data object>data error" in the words the face handed down,
// for the log lines of tables the load does without.
std::string FailureText(const ReadLogWords& words, const DictionaryLoadFailure& failure) {
  return words.getTableId + std::to_string(failure.dataObjectNo) + words.dataError;
}

// Reads one dictionary table into its array; the failure when its segment
// cannot be found or its block list cannot be built.
std::optional<DictionaryLoadFailure> ReadDictionaryTable(
    LoadedDatabase& db, const DictionaryTable& entry, const DictionaryLoadSettings& settings,
    const EventLog& log, const DictionaryLoadEvents& events, std::vector<ReadReport>& reports,
    std::vector<TrdPartition>* partitionRows = nullptr,
    const LobDictionaryTable* lobTable = nullptr) {
  const DictionaryLoadFailure failure{entry.dataObjNo};
  TableToRead table;
  table.name = entry.name ? std::string("SYS.") + entry.name
                          : QualifiedObjectName(db.dictionary, entry.objNo)
                                .value_or("object " + std::to_string(entry.objNo));
  table.objectNo = entry.objNo;
  table.dataObjectNo = entry.dataObjNo;
  table.tableIndex = entry.tableNo;
  if (partitionRows != nullptr) {
    partitionRows->clear();
  } else if (lobTable != nullptr) {
    lobTable->clear(db.dictionary);
  } else {
    EmptyTarget(db.dictionary, entry.objNo);
  }
  table.columns = LoadColumnDefinitions(db.dictionary, entry.objNo);
  // Names are stored in the database character set, which PROPS$ names last.
  KeepStoredBytes(table.columns);

  if (entry.inBootstrapCluster) {
    table.headerFile = db.files.dataFiles.front().fileNo;
    table.headerBlock = static_cast<std::int32_t>(db.bootstrapSegmentHeader.value_or(0));
  } else if (db.fromSegmentHeaders) {
    const std::optional<TableToRead> located = FindTableToRead(db.dictionary, entry.objNo);
    if (!located) {
      log.write("object " + std::to_string(entry.objNo) + " is not in TAB$");
      return failure;
    }
    table.headerFile = located->headerFile;
    table.headerBlock = located->headerBlock;
  }
  if (events.tableStarts) events.tableStarts(table);

  ReadReport report;
  report.table = table.name;
  report.dataObject = table.dataObjectNo;
  report.dictionaryTable = true;
  BlockSelection selection;
  selection.fromSegmentHeaders = db.fromSegmentHeaders;
  selection.skipFreeBlocks = settings.skipFreeBlocks;
  selection.systemFileOnly = true;
  std::vector<std::int64_t> blocks;
  if (!ListTableBlocks(db.files, table, selection, log, report, blocks).ok()) {
    log.write("the extent map of object " + std::to_string(table.objectNo) + " at file " +
              std::to_string(table.headerFile) + " block " + std::to_string(table.headerBlock) +
              " cannot be read");
    return failure;
  }
  report.blocksListed = static_cast<std::int64_t>(blocks.size()) + report.missing;

  RowReadSettings read = settings.read;
  read.deletedRows = false;  // the dictionary is what its live rows say
  ProgressReporter progress(events.progress);
  read.progress = [&progress](std::int64_t done, std::int64_t total) {
    progress.update(done, total);
  };
  DictionaryRowSink dictionarySink(db.dictionary, entry.objNo);
  std::optional<PartitionRowSink> partitionSink;
  if (partitionRows != nullptr) partitionSink.emplace(table.columns, *partitionRows);
  std::optional<LobRowSink> lobSink;
  if (lobTable != nullptr) lobSink.emplace(table.columns, *lobTable, db.dictionary);
  RowBatchSink& sink = partitionSink ? static_cast<RowBatchSink&>(*partitionSink)
                       : lobSink     ? static_cast<RowBatchSink&>(*lobSink)
                                     : dictionarySink;
  (void)ReadTableRows(db.files, table, blocks, read, log, report, sink);
  report.finished = true;
  log.write("read report " + report.summary());
  reports.push_back(std::move(report));
  return std::nullopt;
}

void TakeNlsValues(LoadedDatabase& db) {
  for (const Trdprop& prop : db.dictionary.sysProps) {
    if (prop.name == "NLS_CHARACTERSET") db.nlsCharacterSet = prop.value;
    if (prop.name == "NLS_NCHAR_CHARACTERSET") db.nlsNcharCharacterSet = prop.value;
    if (prop.name == "NLS_RDBMS_VERSION") db.nlsRdbmsVersion = prop.value;
  }
}

}  // namespace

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

namespace {

// The dictionary could not be read whole: the face hears which table, and
// the Status says it in the library's words.
Status Missing(const DictionaryLoadEvents& events, const DictionaryLoadFailure& failure) {
  if (events.missingTable) events.missingTable(failure);
  return Status(StatusCode::kNotFound, "the dictionary table of data object " +
                                           std::to_string(failure.dataObjectNo) +
                                           " cannot be found or its blocks listed");
}

}  // namespace

Status LoadDictionaryTables(LoadedDatabase& db, const DictionaryLoadSettings& settings,
                            const EventLog& log, const DictionaryLoadEvents& events,
                            std::vector<ReadReport>& reports) {
  if (db.fromSegmentHeaders && !db.bootstrapSegmentHeader) {
    // Without the bootstrap cluster's segment header the first dictionary
    // table (COL$, data object 2) cannot be read.
    log.write("no segment header with data object 2 in the SYSTEM datafile");
    return Missing(events, DictionaryLoadFailure{2});
  }
  log.write("opened " + std::to_string(db.files.dataFiles.size()) + " datafiles, block size " +
            std::to_string(db.files.blockSize) +
            (db.files.byteSwap ? ", big-endian" : ", little-endian"));

  db.dictionary.propsObject = 0;
  db.dictionary.textCharsetId = 0;
  db.nlsCharacterSet.clear();
  db.nlsNcharCharacterSet.clear();
  db.nlsRdbmsVersion.clear();
  for (const DictionaryTable& table : kDictionaryTables) {
    if (auto failure = ReadDictionaryTable(db, table, settings, log, events, reports)) {
      return Missing(events, *failure);
    }
  }

  // The partition tables have no fixed object numbers either. A dictionary
  // without them (or whose copies cannot be read) has tables of one segment.
  for (const PartitionTable& partitionTable : PartitionTables()) {
    std::vector<TrdPartition>& rows = db.dictionary.*partitionTable.rows;
    rows.clear();
    const std::int32_t objNo = SysTableObject(db.dictionary, partitionTable.name);
    if (objNo == 0) {
      log.write(std::string("OBJ$ has no ") + partitionTable.name);
      continue;
    }
    std::int32_t dataObjNo = objNo;
    for (const Trdsysobjects& object : db.dictionary.sysObjects) {
      if (object.objNo == objNo) dataObjNo = object.dataObjNo;
    }
    const DictionaryTable entry{objNo, dataObjNo, 0, false, partitionTable.name};
    if (auto failure = ReadDictionaryTable(db, entry, settings, log, events, reports, &rows)) {
      log.write(FailureText(settings.read.logWords, *failure) + " (" + partitionTable.name +
                "): partitioned tables read as empty");
      rows.clear();
    }
  }

  // Nor have LOB$ and the LOB partition tables. Without LOB$ (or when it cannot be
  // read) every LOB stored out of row shows as such; without LOBFRAG$ those
  // of partitioned tables.
  for (const LobDictionaryTable& lobTable : LobDictionaryTables()) {
    lobTable.clear(db.dictionary);
    const std::int32_t objNo = SysTableObject(db.dictionary, lobTable.name);
    if (objNo == 0) {
      log.write(std::string("OBJ$ has no ") + lobTable.name);
      continue;
    }
    std::int32_t dataObjNo = objNo;
    for (const Trdsysobjects& object : db.dictionary.sysObjects) {
      if (object.objNo == objNo) dataObjNo = object.dataObjNo;
    }
    const DictionaryTable entry{objNo, dataObjNo, 0, false, lobTable.name};
    if (auto failure =
            ReadDictionaryTable(db, entry, settings, log, events, reports, nullptr, &lobTable)) {
      log.write(FailureText(settings.read.logWords, *failure) + " (" + lobTable.name +
                "): LOBs stored out of row there are not read");
      lobTable.clear(db.dictionary);
    }
  }

  // PROPS$ has no fixed object number; without an OBJ$ entry for it the
  // character sets and version stay unknown.
  db.dictionary.sysProps.clear();
  for (const Trdsysobjects& object : db.dictionary.sysObjects) {
    if (object.name != "PROPS$") continue;
    db.dictionary.propsObject = object.objNo;
    const DictionaryTable props{object.objNo, object.dataObjNo, 0, false, nullptr};
    if (auto failure = ReadDictionaryTable(db, props, settings, log, events, reports)) {
      return Missing(events, *failure);
    }
    break;
  }
  if (db.dictionary.propsObject == 0) log.write("OBJ$ has no PROPS$");
  TakeNlsValues(db);
  const std::int32_t textCharset =
      DictionaryTextCharset(db.dictionary, db.nlsCharacterSet, db.charsets);
  if (db.charsets.idOf(db.nlsCharacterSet) != textCharset) {
    log.write("database character set \"" + db.nlsCharacterSet +
              "\" unknown: dictionary names read as " + std::string(db.charsets.name(textCharset)));
  }
  DecodeDictionaryText(db.dictionary, textCharset, db.charsets);

  AssignBigfileNumbers(db.dictionary, db.files, log);
  for (std::size_t i = 1; i < db.files.dataFiles.size(); ++i) {
    Trddatafile& file = db.files.dataFiles[i];
    file.assm = TablespaceIsAssm(db.dictionary, file.fileNo);
  }
  // Table blocks in the user datafiles that no dictionary row names (their
  // rows lost with damaged dictionary blocks) become guessed tables.
  AddGuessedGroups(db, log);
  return Status::Ok();
}

}  // namespace kestrel
