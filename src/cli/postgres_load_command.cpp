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

constexpr int kConnectSeconds = 10;

// How many rows the table holds; nullopt when there is no such table.
Result<std::optional<std::int64_t>> RowsOf(PgConnection& connection, const std::string& table) {
  auto found = connection.query("SELECT to_regclass($1) IS NOT NULL", {table});
  if (!found.ok()) return found.status();
  if (found.value().empty() || found.value()[0][0] != "t") return std::optional<std::int64_t>();
  auto counted = connection.query("SELECT count(*) FROM " + table, {});
  if (!counted.ok()) return counted.status();
  return std::optional<std::int64_t>(std::stoll(counted.value()[0][0].value_or("0")));
}

Status SchemaExists(PgConnection& connection, const std::string& schema) {
  auto found = connection.query("SELECT 1 FROM pg_namespace WHERE nspname = $1", {schema});
  if (!found.ok()) return found.status();
  if (found.value().empty()) {
    return Status(StatusCode::kNotFound, "PostgreSQL has no schema " + PgQuoteIdentifier(schema));
  }
  return Status::Ok();
}

int Fail(const std::string& message) {
  PrintError(message);
  return kExitFailed;
}

}  // namespace

int RunPostgresLoad(const Args& args, const LoadRequest& request, int jobs) {
  // The server first: nothing is read when it cannot take the rows.
  auto connected =
      PgConnection::Connect(request.connect.server, request.connect.user, request.connect.password,
                            kConnectSeconds);
  if (!connected.ok()) return Fail(connected.status().message());
  PgConnection& connection = *connected.value();
  const std::optional<std::string> chosenSchema = args.value("--schema");
  if (chosenSchema) {
    if (Status status = SchemaExists(connection, *chosenSchema); !status.ok()) {
      return Fail(status.message());
    }
  }

  OpenedDatabase opened;
  if (!OpenDatabaseFromArgs(args, opened)) return kExitFailed;
  const Trdsysobjects* object = FindTargetObject(opened, request.target, args.flag("--dropped"));
  if (!object) return kExitFailed;
  std::string caption;
  auto table = FindTargetTable(opened, request.target, args.flag("--dropped"), &caption);
  if (!table) return kExitFailed;
  const Trduser* owner = FindUserByNumber(opened.db.dictionary, object->ownerNo);
  const std::string schema = chosenSchema.value_or(owner ? owner->name : "UNKNOWN");
  if (!chosenSchema) {
    if (Status status = connection.exec("CREATE SCHEMA IF NOT EXISTS " + PgQuoteIdentifier(schema));
        !status.ok()) {
      return Fail("cannot make schema " + PgQuoteIdentifier(schema) + ": " + status.message());
    }
  }
  const std::string target = PgQualifiedName(schema, object->name);
  std::vector<PgColumn> columns;
  for (const Trdsyscolumns& column : table->columns) columns.push_back(PostgresColumn(column));

  auto held = RowsOf(connection, target);
  if (!held.ok()) return Fail(held.status().message());
  // The table the rows go into: the target, or for replace a new one that
  // takes the old one's place only once every row is in (a load that fails
  // leaves the old rows).
  std::string loadName = object->name;
  if (held.value() && *held.value() > 0) {
    const std::string holds = target + " already holds " + std::to_string(*held.value()) + " rows";
    switch (request.ifExists) {
      case IfRowsExist::kAsk:
        return Fail(caption + ": " + holds + "; say --if-exists append, replace or skip");
      case IfRowsExist::kSkip:
        std::printf("%s: passed over: %s\n", TerminalText(caption).c_str(), holds.c_str());
        return kExitOk;
      case IfRowsExist::kAppend:
        break;
      case IfRowsExist::kReplace:
        loadName = "kestrel_load_" + std::to_string(::getpid());
        break;
    }
  }
  const bool replacing = loadName != object->name;
  const std::string loadInto = PgQualifiedName(schema, loadName);
  if (!held.value() || replacing) {
    if (replacing) (void)connection.exec("DROP TABLE IF EXISTS " + loadInto);
    if (Status status = connection.exec(PgCreateTable(schema, loadName, columns)); !status.ok()) {
      return Fail("cannot make table " + loadInto + ": " + status.message());
    }
  }

  ReadReport report;
  std::vector<std::int64_t> blocks;
  if (!ListBlocksOf(opened, *table, report, blocks)) return kExitFailed;
  PgCopyLoad load(connection, loadInto, columns, caption, opened.log);
  const bool read =
      ReadTableRows(opened.db.files, *table, blocks, opened.readSettings(jobs), opened.log, report,
                    load)
          .ok();
  const bool sent = load.finish();
  report.finished = true;
  opened.log.write("read report " + report.summary());
  opened.reports.push_back(std::move(report));
  const PgLoadCounts& counts = load.counts();
  bool complete = read && sent && counts.failed == 0;
  if (replacing) {
    if (complete) {
      const Status swapped = connection.exec(
          "BEGIN; DROP TABLE " + target + "; ALTER TABLE " + loadInto + " RENAME TO " +
          PgQuoteIdentifier(object->name) + "; COMMIT");
      if (!swapped.ok()) {
        (void)connection.exec("ROLLBACK");
        PrintError("the old rows are kept: " + swapped.message());
        complete = false;
      }
    }
    if (!complete) (void)connection.exec("DROP TABLE IF EXISTS " + loadInto);
  }
  std::printf("%s: %lld rows inserted into %s, %lld failed, %lld cells written NULL\n",
              TerminalText(caption).c_str(), static_cast<long long>(counts.inserted),
              TerminalText(target).c_str(), static_cast<long long>(counts.failed),
              static_cast<long long>(counts.nullCells));
  if (counts.failed > 0 || counts.nullCells > 0) {
    PrintError("rows refused and cells written NULL are each in the event log in " +
               opened.log.folder());
  }
  if (!sent) PrintError("the load stopped: " + load.stopReason());
  std::fflush(stdout);
  return FinishWithReports(opened.reports, nullptr, args, complete ? kExitOk : kExitFailed);
}

}  // namespace kestrel::cli
