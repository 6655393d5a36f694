// The library's face over the engine: Database::Open loads the dictionary,
// the queries answer by name, ReadTable lists the table's blocks, reads them
// and fills the report, in the order the engine requires.
#include <kestrel/database.h>

#include <algorithm>
#include <optional>

#include "dictionary/dictionary_queries.h"
#include "engine/column_list.h"
#include "engine/database.h"
#include "engine/dictionary_load.h"
#include "engine/guessed_dictionary.h"
#include "engine/open_database.h"
#include "engine/table_blocks.h"
#include "engine/table_rows.h"
#include "engine/table_to_read.h"
#include "export/table_script.h"
#include "log/event_log.h"

namespace kestrel {

// Implements the public Database over the engine's loaded database. Database::Open builds a
// DatabaseImpl with an event log, either the caller's logger or the default folder, and its open
// passes the options to the file opener, then loads either the guessed dictionary or the
// dictionary tables. Users, Objects and FindTable answer from that dictionary by name, and
// FindTable resolves a name through Objects before filling columns and partitions. ReadTable lists
// the table's blocks, reads rows from startBlock on, hands each run's rows to the caller's sink
// through RowsToSink, and copies the engine's report into the public ReadSummary. qualifiedName
// joins owner, name and any partition, as in SCOTT.EMP:P1.
std::string TableInfo::qualifiedName() const {
  std::string name = owner + "." + this->name;
  if (!partition.empty()) name += ":" + partition;
  return name;
}

namespace {

// Precision and scale of zero or below become 0. A nullFlag of 0 means nullable. typeName is empty
// when ColumnTypeText gives no text.
ColumnInfo ColumnInfoOf(const Trdsyscolumns& column) {
  ColumnInfo info;
  info.name = column.name;
  info.oracleType = column.typeNo;
  info.typeName = ColumnTypeText(column, ScriptForm::kFile).value_or("");
  info.length = column.length;
  info.precision = column.precisionNo > 0 ? column.precisionNo : 0;
  info.scale = column.scale > 0 ? column.scale : 0;
  info.nullable = column.nullFlag == 0;
  return info;
}

// Hands each run's rows to the caller's sink, in table order.
class RowsToSink : public RowBatchSink {
 public:
  // Keeps a reference only, so the caller's sink must outlive this object.
  explicit RowsToSink(RowSink& sink) : sink_(sink) {}
  // Each run gets its own KeptRows to fill, and takeRun later casts that run back to KeptRows.
  std::unique_ptr<RunOutput> startRun() const override { return std::make_unique<KeptRows>(); }
  // The static_cast assumes run came from startRun. The first row the sink refuses stops the
  // handoff, and the remaining rows of the run are never delivered.
  bool takeRun(RunOutput& run) override {
    for (const DecodedRow& row : static_cast<KeptRows&>(run).rows) {
      if (!sink_.row(row)) return false;
    }
    return true;
  }

 private:
  RowSink& sink_;
};

// With a null summary nothing is copied. blocksSkipped adds up the five counters of blocks that
// hold none of the table's rows without being a loss. rowsLost is taken from unexpandableRows.
void Summarise(const ReadReport& report, ReadSummary* summary) {
  if (summary == nullptr) return;
  summary->finished = report.finished;
  summary->blocksListed = report.blocksListed;
  summary->blocksWithRows = report.blocksWithRows;
  summary->blocksLost = report.lostBlocks();
  summary->blocksSkipped = report.otherObject + report.neverFormatted + report.spaceBlocks +
                           report.jumped + report.repeatedBlocks;
  summary->rows = report.rowsDelivered;
  summary->rowsSalvaged = report.rowsSalvaged;
  summary->brokenChains = report.brokenChains;
  summary->undecodableValues = report.undecodableValues;
  summary->lobsOutOfRow = report.lobsOutOfRow;
  summary->lobsCut = report.lobsCut;
  summary->partialRows = report.partialRows;
  summary->lostValues = report.lostValues;
  summary->rowsLost = report.unexpandableRows;
  summary->lostAny = report.lostAny();
  summary->text = report.summary();
  summary->json = report.json();
}

class DatabaseImpl : public Database {
 public:
  explicit DatabaseImpl(EventLog log) : log_(std::move(log)) {}

  // fullScan is inverted into fromSegmentHeaders. skipFreeBlocks is also kept in skipFreeBlocks_
  // because ReadTable's block selection needs it later. Every refused file and unreadable bitmap
  // is collected into one message joined by "; ".
  Status open(const OpenOptions& options) {
    OpenRequest request;
    request.systemPath = options.systemFile;
    request.userPaths = options.userFiles;
    request.fromSegmentHeaders = !options.fullScan;
    request.skipFreeBlocks = options.skipFreeBlocks;
    request.withoutSystemFile = options.noSystemFile;
    skipFreeBlocks_ = options.skipFreeBlocks;
    std::string refusal;
    const auto note = [&refusal](const std::string& text) {
      if (!refusal.empty()) refusal += "; ";
      refusal += text;
    };
    OpenEvents events;
    // A refused file is both logged and noted, so it reaches the event log as well as the returned
    // Status.
    events.refused = [&](const OpenResult& result) {
      const std::string text = "cannot use " + FileProblemText(result);
      log_.write(text);
      note(text);
    };
    events.bitmapFailed = [&] { note("a space bitmap block of a datafile cannot be read"); };
    const Status opened = OpenDatabaseFiles(db_, request, log_, events);
    // When the opener itself fails, its code is kept but the message is the collected refusals.
    if (!opened.ok()) return Status(opened.code(), refusal);
    // Even when the opener succeeds, any refused file or unreadable bitmap still makes Open fail
    // with kOpenFailed.
    if (!refusal.empty()) return Status(StatusCode::kOpenFailed, refusal);
    // Without the SYSTEM file, the guessed dictionary is loaded and open always succeeds from
    // here.
    if (db_.withoutSystemFile) {
      LoadGuessedDictionary(db_, log_);
      return Status::Ok();
    }
    DictionaryLoadSettings settings;
    settings.skipFreeBlocks = options.skipFreeBlocks;
    std::vector<ReadReport> reports;
    // The per-table load reports are not kept; only the returned Status counts.
    return LoadDictionaryTables(db_, settings, log_, DictionaryLoadEvents(), reports);
  }

  // A name shared by several users appears once, because sort then unique removes the repeats.
  std::vector<std::string> Users() const override {
    std::vector<std::string> names;
    for (const Trduser& user : db_.dictionary.sysUsers) names.push_back(user.name);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
  }

  Status Objects(std::string_view user, ObjectType type, bool dropped,
                 std::vector<ObjectInfo>* objects) const override {
    // An unknown user returns kNotFound before *objects is cleared, so the caller's list stays as
    // it was.
    const std::optional<std::int32_t> userNo = userNumber(user);
    if (!userNo) return Status(StatusCode::kNotFound, "no user " + std::string(user));
    objects->clear();
    // The lists the tree and the command-line tool show: an index-organized
    // table's overflow segment is read with its table, not listed.
    const auto typeNo = static_cast<std::int32_t>(type);
    // Tables come from TablesOfUser. Other types use ObjectsOfUser with the enum's value as the
    // type number, and each entry's dropped flag is the one asked for.
    for (const Trdsysobjects* object :
         type == ObjectType::kTable ? TablesOfUser(db_.dictionary, *userNo, dropped)
                                    : ObjectsOfUser(db_.dictionary, *userNo, typeNo, dropped)) {
      objects->push_back({std::string(user), object->name, type, object->objNo, dropped});
    }
    return Status::Ok();
  }

  Status FindTable(std::string_view name, TableInfo* table) const override {
    // The first '.' ends the owner, and the ':' is searched from there. For "SCOTT.EMP:P1", dot is
    // 5 and colon is 9, giving name substr(6, 3) "EMP" and partition "P1". A partition "P1.SUB1"
    // is kept whole.
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
      return Status(StatusCode::kInvalidArgument,
                    "a table is named OWNER.TABLE or OWNER.TABLE:PARTITION, not " +
                        std::string(name));
    }
    const std::size_t colon = name.find(':', dot);
    TableInfo found;
    found.owner = std::string(name.substr(0, dot));
    found.name = std::string(name.substr(dot + 1, colon == std::string_view::npos
                                                      ? std::string_view::npos
                                                      : colon - dot - 1));
    if (colon != std::string_view::npos) found.partition = std::string(name.substr(colon + 1));
    std::vector<ObjectInfo> tables;
    // Only tables that are not dropped are searched, and the first one whose name matches as
    // stored is taken.
    if (Status s = Objects(found.owner, ObjectType::kTable, false, &tables); !s.ok()) return s;
    const auto match = std::find_if(tables.begin(), tables.end(),
                                    [&](const ObjectInfo& t) { return t.name == found.name; });
    if (match == tables.end()) {
      return Status(StatusCode::kNotFound, "no table " + found.owner + "." + found.name);
    }
    found.objectNo = match->objectNo;
    // The table must still resolve to a whole table or to the named partition. The error message
    // tells which of the two failed.
    const std::optional<TableToRead> read = tableToRead(found);
    if (!read) {
      return Status(StatusCode::kNotFound,
                    found.partition.empty()
                        ? "no TAB$ entry for " + found.owner + "." + found.name
                        : found.owner + "." + found.name + " has no partition " + found.partition);
    }
    for (const Trdsyscolumns& column : read->columns) found.columns.push_back(ColumnInfoOf(column));
    found.partitions = PartitionNames(db_.dictionary, found.objectNo);
    *table = std::move(found);
    return Status::Ok();
  }

  Status ReadTable(const TableInfo& info, const ReadOptions& options, RowSink& sink,
                   ReadSummary* summary) override {
    // A column list given in the options replaces the dictionary's columns, and columnsAsStored is
    // cleared for the reader.
    std::optional<TableToRead> table = tableToRead(info);
    if (!table) return Status(StatusCode::kNotFound, "no table " + info.qualifiedName());
    table->name = info.qualifiedName();
    if (!options.columns.empty()) {
      std::string error;
      const auto columns = ParseColumnList(options.columns, error);
      if (!columns) return Status(StatusCode::kInvalidArgument, error);
      table->columns = OverrideColumns(table->columns, *columns);
      table->columnsAsStored = false;
    }
    ReadReport report;
    report.table = table->name;
    report.dataObject = table->dataObjectNo;
    std::vector<std::int64_t> blocks;
    BlockSelection selection;
    selection.fromSegmentHeaders = db_.fromSegmentHeaders;
    selection.skipFreeBlocks = skipFreeBlocks_;
    selection.salvage = options.salvage;
    selection.dictionary = &db_.dictionary;
    if (Status listed = ListTableBlocks(db_.files, *table, selection, log_, report, blocks);
        !listed.ok()) {
      return listed;
    }
    // blocksListed also counts the blocks the listing found missing.
    report.blocksListed = static_cast<std::int64_t>(blocks.size()) + report.missing;
    if (options.startBlock < 0) {
      return Status(StatusCode::kInvalidArgument, "the start block must not be negative");
    }
    // A startBlock past the end is clamped. With 100 listed blocks and startBlock 250, start is
    // 100 and the list is empty.
    const std::size_t start =
        std::min(blocks.size(), static_cast<std::size_t>(options.startBlock));
    RowReadSettings settings;
    // jobs below 1 become 1.
    settings.jobs = std::max(1, options.jobs);
    settings.salvage = options.salvage;
    settings.deletedRows = options.deletedRows;
    settings.progress = options.progress;
    settings.stop = options.stop;
    RowsToSink rows(sink);
    const std::span<const std::int64_t> list(blocks.data() + start, blocks.size() - start);
    // A stop, a sink refusal or any read failure only leaves finished false. ReadTable still
    // returns Ok once the blocks were listed, so callers must check the summary.
    report.finished =
        ReadTableRows(db_.files, *table, list, settings, log_, report, rows).ok();
    log_.write("read report " + report.summary());
    Summarise(report, summary);
    return Status::Ok();
  }

 private:
  std::optional<std::int32_t> userNumber(std::string_view name) const {
    const Trduser* user = FindUserByName(db_.dictionary, name);
    return user ? std::optional<std::int32_t>(user->userNo) : std::nullopt;
  }

  // Without a partition the whole table is looked up by object number; otherwise the named
  // partition of that object is.
  std::optional<TableToRead> tableToRead(const TableInfo& info) const {
    if (info.partition.empty()) return FindTableToRead(db_.dictionary, info.objectNo);
    return FindPartitionToRead(db_.dictionary, info.objectNo, info.partition);
  }

  // Holds the opened files and the dictionary that every query reads. ReadTable also takes
  // fromSegmentHeaders from it.
  LoadedDatabase db_;
  EventLog log_;
  // The engine's log lines name blocks and files with these words.
  bool skipFreeBlocks_ = false;
};

}  // namespace

Status Database::Open(const OpenOptions& options, std::unique_ptr<Database>* db) {
  // A logger in the options is wrapped by the EventLog; otherwise the default folder's event log
  // is used.
  auto opened = std::make_unique<DatabaseImpl>(options.logger ? EventLog(options.logger)
                                                              : EventLog(EventLog::DefaultFolder()));
  // *db is set only on success and is left untouched when opening fails.
  if (Status status = opened->open(options); !status.ok()) return status;
  *db = std::move(opened);
  return Status::Ok();
}

}  // namespace kestrel
