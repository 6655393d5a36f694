// The library's face: open a database from its datafiles, list its users and
// their objects by name, and read a table's rows as typed values into a sink,
// with the read's completeness report. Datafiles are only ever read.
//
//   kestrel::OpenOptions options;
//   options.systemFile = "system01.dbf";
//   options.userFiles = {"users01.dbf"};
//   std::unique_ptr<kestrel::Database> db;
//   kestrel::Status s = kestrel::Database::Open(options, &db);
//   kestrel::TableInfo emp;
//   if (s.ok()) s = db->FindTable("SCOTT.EMP", &emp);
//   kestrel::ReadSummary report;
//   if (s.ok()) s = db->ReadTable(emp, kestrel::ReadOptions(), sink, &report);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <kestrel/logger.h>
#include <kestrel/status.h>
#include <kestrel/value.h>

namespace kestrel {

struct OpenOptions {
  std::string systemFile;              // the SYSTEM datafile (unused with noSystemFile)
  std::vector<std::string> userFiles;  // the user datafiles
  // No SYSTEM datafile: tables are found in the user datafiles' blocks alone,
  // as UNKNOWN.OBJ<n> with guessed columns COL1..COLn.
  bool noSystemFile = false;
  // Find blocks by a scan of every block instead of the segment headers'
  // extent maps (for damaged segment headers).
  bool fullScan = false;
  bool skipFreeBlocks = false;  // full scan: leave out blocks the space bitmaps mark free
  // Diagnostic lines; none = the event log in its default folder
  // ($KESTREL_LOG_DIR, else ~/.local/state/kestrel/Client_Logtmp).
  std::shared_ptr<Logger> logger;
};

enum class ObjectType { kTable = 2, kProcedure = 7, kFunction = 8, kTrigger = 12 };

struct ObjectInfo {
  std::string owner;
  std::string name;
  ObjectType type = ObjectType::kTable;
  std::int32_t objectNo = 0;
  bool dropped = false;  // in the recycle bin
};

struct ColumnInfo {
  std::string name;
  std::int32_t oracleType = 0;  // TYPE#: 1 VARCHAR2, 2 NUMBER, 12 DATE, 112 CLOB, ...
  std::string typeName;         // "VARCHAR2(20)", "NUMBER(7,2)", "DATE", ...
  std::int32_t length = 0;      // bytes
  std::int32_t precision = 0;   // NUMBER precision; 0 when none was declared
  std::int32_t scale = 0;
  bool nullable = true;
};

struct TableInfo {
  std::string owner;
  std::string name;
  std::string partition;  // "P1" or "P1.SUB1" when one partition is read alone
  std::int32_t objectNo = 0;
  std::vector<ColumnInfo> columns;
  std::vector<std::string> partitions;  // of a partitioned table, in partition order
  // "OWNER.TABLE" or "OWNER.TABLE:PARTITION".
  std::string qualifiedName() const;
};

struct ReadOptions {
  int jobs = 1;              // threads reading blocks; rows come in table order whatever the number
  bool salvage = false;      // take the whole rows of blocks whose checksum fails
  bool deletedRows = false;  // deleted rows whose bytes are still whole, instead of the live rows
  // Column definitions given by the user, TYPE#[:CHARSETID][@SEGCOL#] comma
  // separated, instead of the table's own (a guessed table's, say); empty: the table's.
  std::string columns;
  std::int64_t startBlock = 0;  // position in the table's block list to start at
  // Called between runs of blocks with the blocks done and the total.
  std::function<void(std::int64_t done, std::int64_t total)> progress;
  // Asked between runs of blocks: true stops the read there.
  std::function<bool()> stop;
};

// Where a read's rows go, in table order, one at a time, on the caller's thread.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // One row, a value per column. Returning false stops the read.
  virtual bool row(const std::vector<Value>& values) = 0;
};

// What a read found: the record of every block and value it could not take.
struct ReadSummary {
  bool finished = false;  // the read reached the end of the block list
  std::int64_t blocksListed = 0;
  std::int64_t blocksWithRows = 0;
  std::int64_t blocksSkipped = 0;  // not the table's rows, not a loss (another object's, free, ...)
  std::int64_t blocksLost = 0;     // their rows, if any, could not be taken
  std::int64_t rows = 0;
  std::int64_t rowsSalvaged = 0;
  std::int64_t brokenChains = 0;
  std::int64_t undecodableValues = 0;
  std::int64_t lobsOutOfRow = 0;
  std::int64_t lobsCut = 0;
  // Rows given with values lost (ValueKind::kLost) where their chain broke,
  // those values, and rows left out because they cannot be rebuilt.
  std::int64_t partialRows = 0;
  std::int64_t lostValues = 0;
  std::int64_t rowsLost = 0;
  // Anything at all lost: blocks, parts of rows, rows, the ends of LOBs.
  bool lostAny = false;
  std::string text;  // one line (and one per partition), as the command-line tool prints it
  std::string json;  // the same as a JSON object
};

class Database {
 public:
  // Opens the datafiles read-only and loads the data dictionary. Fails when a
  // file cannot be opened or is refused, or the dictionary cannot be loaded.
  static Status Open(const OpenOptions& options, std::unique_ptr<Database>* db);

  virtual ~Database() = default;

  // The users, sorted by name.
  virtual std::vector<std::string> Users() const = 0;
  // A user's objects of one type sorted by name (dropped ones only with
  // dropped set); fails for a user the dictionary does not have.
  virtual Status Objects(std::string_view user, ObjectType type, bool dropped,
                         std::vector<ObjectInfo>* objects) const = 0;
  // The table OWNER.TABLE or one partition of it, OWNER.TABLE:PARTITION
  // (PARTITION.SUBPARTITION for a subpartition); names are matched as
  // stored, so give them in upper case unless they were quoted.
  virtual Status FindTable(std::string_view name, TableInfo* table) const = 0;
  // Reads the table's rows into sink and summarises the read in *summary
  // (when given). Damaged blocks are skipped and counted, never fatal; fails
  // only when the table's blocks cannot be listed or the options are wrong.
  virtual Status ReadTable(const TableInfo& table, const ReadOptions& options, RowSink& sink,
                           ReadSummary* summary) = 0;
};

}  // namespace kestrel
