// The table a load writes into, looked at before the first row goes in: how
// many rows it already holds, and, when the load is to replace them, the
// staging table the rows go into until the load is known to be whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "db/database_session.h"
#include "dictionary/dictionary_records.h"

namespace kestrel {

// What a load does with a target table that already holds rows. kAsk: the
// face has not said; the command line refuses, the window asks.
enum class IfRowsExist { kAsk, kAppend, kReplace, kSkip };

// "append", "replace", "skip" as the command line spells them; nullopt for
// any other text.
std::optional<IfRowsExist> ParseIfRowsExist(std::string_view text);

// The rows of the table a load of `caption` inserts into, named as the insert
// statement names it; 0 when the database has no such table (the load
// creates it).
Result<std::int64_t> TargetTableRows(DatabaseSession& session, std::string_view caption);

// Replacing a table's rows so that a load that fails part way leaves the old
// rows as they were.
//
// A load commits a batch at a time (a long load does not hold one huge
// transaction open, and a batch that fails is retried row by row), so the
// old rows cannot simply be deleted in the first batch's transaction: a
// later batch failing would leave the table half new. Nor can the whole load
// be one transaction without giving up the per-batch retry. Instead the rows
// go into a staging table of the same columns, created empty beside the
// target; only when every row read went in are the target's rows deleted and
// the staging table's copied in, both in one transaction, so the target holds
// either all of its old rows or all of the new ones. The staging table is
// dropped either way. Until that last transaction, readers of the target see
// its old rows.
class TableReplacement {
 public:
  // The staging table's name beside caption's: "<caption>$KESTREL".
  static std::string StagingCaption(std::string_view caption);

  TableReplacement(DatabaseSession& session, std::string caption,
                   const std::vector<Trdsyscolumns>& columns)
      : session_(session), caption_(std::move(caption)), columns_(columns) {}

  // Creates the empty staging table from its script. Fails when a table of
  // that name is already there (left by a load that was killed; a table this
  // load did not make is never dropped) or cannot be created. Leaves the
  // session's SQL text empty.
  Status begin();
  // In one transaction: the target's rows deleted and the staging table's
  // copied in; on failure neither happens. Then the staging table is dropped
  // (a failure to drop it is returned in *dropError, the rows are replaced).
  Status commit(std::string* dropError);
  // Drops the staging table (when begin made it); the target is left alone.
  Status abandon();

 private:
  Status dropStaging();

  DatabaseSession& session_;
  std::string caption_;
  const std::vector<Trdsyscolumns>& columns_;
  bool staged_ = false;
};

}  // namespace kestrel
