/*
 * Loads a table, or a run of tables, read from the datafiles into a PostgreSQL server.
 * RunPostgresLoad and RunPostgresLoadAll connect first, then open the database and pick the
 * schema. They then hand each table to LoadTableIntoPostgres. That function weighs the target's
 * existing rows against --if-exists, makes the table when needed and streams the rows through a
 * PgCopyLoad sink. For replace, it swaps a staging table into place. Every load appends its read
 * report to opened.reports, and FinishWithReports turns those reports into the exit status. One
 * connection serves every table of a run.
 */
#include "cli/postgres_load_command.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "cli/database_session.h"
#include "cli/opened_database.h"
#include "cli/read_reports.h"
#include "cli/terminal_text.h"
#include "db/postgres_connection.h"
#include "dictionary/dictionary_queries.h"
#include "export/load_target.h"
#include "export/postgres_load.h"
#include "export/postgres_table.h"

namespace kestrel::cli {
namespace {

// Passed to PgConnection::Connect as its last argument, next to the server, user and password.
constexpr int kConnectSeconds = 10;

// How many rows the table holds; nullopt when there is no such table.
Result<std::optional<std::int64_t>> RowsOf(PgConnection& connection, const std::string& table) {
  // to_regclass gives NULL for a name that resolves to no relation, so the answer is "t" only when
  // the table exists; the name goes in as a parameter.
  auto found = connection.query("SELECT to_regclass($1) IS NOT NULL", {table});
  if (!found.ok()) return found.status();
  // An empty result, a NULL cell or any answer other than "t" all count as no table.
  if (found.value().empty() || found.value()[0][0] != "t") return std::optional<std::int64_t>();
  // The name is spliced into the SQL text; both callers pass a name already quoted by
  // PgQualifiedName.
  auto counted = connection.query("SELECT count(*) FROM " + table, {});
  if (!counted.ok()) return counted.status();
  // A NULL count is read as "0"; std::stoll throws on text that is not a number.
  return std::optional<std::int64_t>(std::stoll(counted.value()[0][0].value_or("0")));
}

// The name is compared with nspname exactly, so a schema differing only in letter case is not
// found.
Status SchemaExists(PgConnection& connection, const std::string& schema) {
  auto found = connection.query("SELECT 1 FROM pg_namespace WHERE nspname = $1", {schema});
  if (!found.ok()) return found.status();
  if (found.value().empty()) {
    return Status(StatusCode::kNotFound, "PostgreSQL has no schema " + PgQuoteIdentifier(schema));
  }
  return Status::Ok();
}

// Lets a caller print and give up in one return statement.
int Fail(const std::string& message) {
  PrintError(message);
  return kExitFailed;
}

}  // namespace

// --schema is only checked here and never created, unlike the owner-named schema that
// PostgresSchemaFor makes.
std::unique_ptr<PgConnection> ConnectPostgresTarget(const Args& args,
                                                   const ConnectAnswer& connect) {
  auto connected =
      PgConnection::Connect(connect.server, connect.user, connect.password, kConnectSeconds);
  if (!connected.ok()) {
    PrintError(connected.status().message());
    return nullptr;
  }
  if (const auto schema = args.value("--schema")) {
    if (Status status = SchemaExists(*connected.value(), *schema); !status.ok()) {
      PrintError(status.message());
      return nullptr;
    }
  }
  // Moves the connection out of the Result so the caller owns it.
  return std::move(connected.value());
}

// --schema is returned as given, since ConnectPostgresTarget already found it. Otherwise the
// owner's name is used, or "UNKNOWN" when ownerNo matches no user, and IF NOT EXISTS lets repeated
// runs reuse the schema.
std::optional<std::string> PostgresSchemaFor(const Args& args, PgConnection& connection,
                                             const OpenedDatabase& opened,
                                             std::int32_t ownerNo) {
  if (const auto chosen = args.value("--schema")) return *chosen;
  const Trduser* owner = FindUserByNumber(opened.db.dictionary, ownerNo);
  const std::string schema = owner ? owner->name : "UNKNOWN";
  if (Status status = connection.exec("CREATE SCHEMA IF NOT EXISTS " + PgQuoteIdentifier(schema));
      !status.ok()) {
    PrintError("cannot make schema " + PgQuoteIdentifier(schema) + ": " + status.message());
    return std::nullopt;
  }
  return schema;
}

PgTableOutcome LoadTableIntoPostgres(PgConnection& connection, OpenedDatabase& opened,
                                     IfRowsExist ifExists, const std::string& schema,
                                     const std::string& tableName, const std::string& caption,
                                     TableToRead& table, int jobs) {
  PgTableOutcome outcome;
  // The quoted, qualified name used in SQL; tableName stays unquoted for the rename below.
  const std::string target = PgQualifiedName(schema, tableName);
  std::vector<PgColumn> columns;
  // The column list is mapped once and serves both CREATE TABLE and the COPY.
  for (const Trdsyscolumns& column : table.columns) columns.push_back(PostgresColumn(column));

  // nullopt means there is no table; a value of 0 means an empty table.
  auto held = RowsOf(connection, target);
  if (!held.ok()) {
    PrintError(caption + ": " + held.status().message());
    return outcome;
  }
  // The table the rows go into: the target, or for replace a new one that
  // takes the old one's place only once every row is in (a load that fails
  // leaves the old rows).
  std::string loadName = tableName;
  // Only a table holding rows brings in the --if-exists choice; an existing empty table is loaded
  // into directly, as with append.
  if (held.value() && *held.value() > 0) {
    const std::string holds = target + " already holds " + std::to_string(*held.value()) + " rows";
    switch (ifExists) {
      // A refused table leaves complete false.
      case IfRowsExist::kAsk:
        PrintError(caption + ": " + holds + "; say --if-exists append, replace or skip");
        outcome.refused = true;
        return outcome;
      // A passed-over table counts as complete, so a run that skips tables can still exit 0.
      case IfRowsExist::kSkip:
        std::printf("%s: passed over: %s\n", TerminalText(caption).c_str(), holds.c_str());
        outcome.complete = true;
        return outcome;
      case IfRowsExist::kAppend:
        break;
      case IfRowsExist::kReplace:
        // For example, process 4321 loads into kestrel_load_4321 in the same schema. The name is
        // the same for every table of one process, so each load-all table reuses it after the
        // previous swap or drop.
        loadName = "kestrel_load_" + std::to_string(::getpid());
        break;
    }
  }
  const bool replacing = loadName != tableName;
  const std::string loadInto = PgQualifiedName(schema, loadName);
  // A missing table is created, and replace gets a fresh staging table; append onto an existing
  // table creates nothing.
  if (!held.value() || replacing) {
    // Removes a staging table left under the same name; a failure here is ignored because the
    // CREATE reports any problem.
    if (replacing) (void)connection.exec("DROP TABLE IF EXISTS " + loadInto);
    if (Status status = connection.exec(PgCreateTable(schema, loadName, columns)); !status.ok()) {
      PrintError(caption + ": cannot make table " + loadInto + ": " + status.message());
      return outcome;
    }
  }

  ReadReport report;
  std::vector<std::int64_t> blocks;
  if (!ListBlocksOf(opened, table, report, blocks)) return outcome;
  PgCopyLoad load(connection, loadInto, columns, caption, opened.log);
  const bool read =
      ReadTableRows(opened.db.files, table, blocks, opened.readSettings(jobs), opened.log, report,
                    load)
          .ok();
  // finish runs even after a failed read, to end the COPY; false means the load stopped, and
  // stopReason says why.
  const bool sent = load.finish();
  report.finished = true;
  opened.log.write("read report " + report.summary());
  // Taken before the report is moved into opened.reports.
  const bool whole = !report.lostAny();
  opened.reports.push_back(std::move(report));
  const PgLoadCounts& counts = load.counts();
  // Lost blocks do not lower complete here; FinishWithReports still turns them into exit status 1.
  outcome.complete = read && sent && counts.failed == 0;
  if (replacing) {
    // Only a load that lost nothing replaces the old rows.
    bool swapped = outcome.complete && whole;
    if (swapped) {
      // Drop and rename run in one transaction, so the old table goes only if the rename succeeds
      // too.
      const Status status = connection.exec("BEGIN; DROP TABLE " + target + "; ALTER TABLE " +
                                            loadInto + " RENAME TO " +
                                            PgQuoteIdentifier(tableName) + "; COMMIT");
      if (!status.ok()) {
        (void)connection.exec("ROLLBACK");
        PrintError(caption + ": " + status.message());
        swapped = false;
      }
    }
    // The staging table is dropped and the old rows stay. complete becomes false even for a load
    // that went in fully but whose read lost blocks.
    if (!swapped) {
      (void)connection.exec("DROP TABLE IF EXISTS " + loadInto);
      // held.value() is set here, because replacing happens only when the table held rows.
      PrintError(caption + ": " + target + " keeps its " + std::to_string(*held.value()) +
                 " old rows");
      outcome.complete = false;
    }
  }
  std::printf("%s: %lld rows inserted into %s, %lld failed, %lld cells written NULL\n",
              TerminalText(caption).c_str(), static_cast<long long>(counts.inserted),
              TerminalText(target).c_str(), static_cast<long long>(counts.failed),
              static_cast<long long>(counts.nullCells));
  if (counts.failed > 0 || counts.nullCells > 0) {
    PrintError(caption + ": rows refused and cells written NULL are each in the event log in " +
               opened.log.folder());
  }
  if (!sent) PrintError(caption + ": the load stopped: " + load.stopReason());
  std::fflush(stdout);
  return outcome;
}

// The owner number and name come from the dictionary object, and the rows from the table found for
// the same target. The outcome sets the exit code, which FinishWithReports may still raise to
// failure.
int RunPostgresLoad(const Args& args, const LoadRequest& request, int jobs) {
  // The server first: nothing is read when it cannot take the rows.
  const std::unique_ptr<PgConnection> connection = ConnectPostgresTarget(args, request.connect);
  if (!connection) return kExitFailed;
  OpenedDatabase opened;
  if (!OpenDatabaseFromArgs(args, opened)) return kExitFailed;
  const Trdsysobjects* object = FindTargetObject(opened, request.target, args.flag("--dropped"));
  if (!object) return kExitFailed;
  std::string caption;
  auto table = FindTargetTable(opened, request.target, args.flag("--dropped"), &caption);
  if (!table) return kExitFailed;
  // The schema is chosen after the target is found, so a missing table creates no schema.
  const auto schema = PostgresSchemaFor(args, *connection, opened, object->ownerNo);
  if (!schema) return kExitFailed;
  const PgTableOutcome outcome = LoadTableIntoPostgres(*connection, opened, request.ifExists, *schema,
                                            object->name, caption, *table, jobs);
  return FinishWithReports(opened.reports, nullptr, args,
                           outcome.complete ? kExitOk : kExitFailed);
}

int RunPostgresLoadAll(const Args& args, const LoadRequest& request, const ListRunTables& list,
                       int jobs) {
  const std::unique_ptr<PgConnection> connection = ConnectPostgresTarget(args, request.connect);
  if (!connection) return kExitFailed;
  OpenedDatabase opened;
  if (!OpenDatabaseFromArgs(args, opened)) return kExitFailed;
  auto run = list(opened);
  // A list that fails or names no table ends the run with failure.
  if (!run || run->empty()) return kExitFailed;
  const Trdsysobjects* first = FindObjectByNumber(opened.db.dictionary, run->front().table.objectNo);
  // Every table of the run goes into one schema, from the first table's owner; -1 is passed when
  // that object is not found.
  const auto schema = PostgresSchemaFor(args, *connection, opened, first ? first->ownerNo : -1);
  if (!schema) return kExitFailed;
  // Without --if-exists, a run any of whose tables holds rows is refused
  // before any table is loaded, each such table named.
  if (request.ifExists == IfRowsExist::kAsk) {
    bool refused = false;
    for (const PgRunTable& table : *run) {
      const std::string target = PgQualifiedName(*schema, table.caption);
      auto held = RowsOf(*connection, target);
      // An error counting any table's rows stops the whole run before anything is loaded.
      if (!held.ok()) return Fail(held.status().message());
      if (held.value() && *held.value() > 0) {
        PrintError(table.caption + ": " + target + " already holds " +
                   std::to_string(*held.value()) + " rows");
        refused = true;
      }
    }
    if (refused) return Fail("nothing loaded; say --if-exists append, replace or skip");
  }
  bool complete = true;
  // Later tables are still loaded after one fails; any incomplete table makes the run fail.
  // LoadTableIntoPostgres checks the rows again, so a table filled after the pre-check is refused
  // there.
  for (PgRunTable& table : *run) {
    const PgTableOutcome outcome = LoadTableIntoPostgres(*connection, opened, request.ifExists, *schema,
                                              table.caption, table.caption, table.table, jobs);
    complete = complete && outcome.complete;
  }
  return FinishWithReports(opened.reports, nullptr, args, complete ? kExitOk : kExitFailed);
}

}  // namespace kestrel::cli
