// unload: the tables of whole users read by the engine straight from the
// loaded dictionary (no tree, no grid) into a folder of load-ready files.
#include "cli/unload_command.h"

#include <kestrel/value_text.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/database_session.h"
#include "cli/opened_database.h"
#include "cli/postgres_load_command.h"
#include "cli/read_reports.h"
#include "cli/row_output.h"
#include "cli/terminal_text.h"
#include "dictionary/dictionary_queries.h"
#include "dictionary/oracle_types.h"
#include "engine/table_blocks.h"
#include "engine/table_rows.h"
#include "engine/table_to_read.h"
#include "export/dump_file.h"
#include "export/oracle_identifier.h"
#include "export/table_script.h"

namespace kestrel::cli {
namespace {

constexpr const char* kUnloadUsage =
    "usage: kestrel-cli unload --system FILE [--user FILE ...] [--full-scan] "
    "[--skip-free-blocks] [--salvage] [USER ...] --dir DIR [--format csv|tsv] [--jobs N] "
    "[--report FILE]\n"
    "       [--db postgresql://... [--db-user U] [--password-file F] "
    "[--if-exists append|replace|skip]]\n"
    "  --db   the tables go into that PostgreSQL server instead of files, a schema per user\n"
    "         (load's type mapping and COPY); DIR gets the report alone";

// A LOB read from its row holds less than 4000 stored bytes: as UTF-8 text at
// most three bytes for each (a UTF-16 unit, or a single-byte character), as
// hexadecimal two digits each. One read from its LOB segment can be longer:
// its field is as long as the longest text written.
constexpr std::int64_t kInlineLobBytes = 4000;

// The field length SQL*Loader assumes when the control file gives none.
constexpr std::int64_t kDefaultFieldBytes = 255;
// A character decoded into UTF-8 takes at most this many bytes per stored byte.
constexpr std::int64_t kUtf8BytesPerStoredByte = 4;

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
  return UpperAscii(a) == UpperAscii(b);
}

struct TableEntry {
  std::string owner;
  std::string name;
  std::int32_t objNo = 0;
};

// The users to unload: those named (exact name, else the one name equal
// without regard to ASCII case), or every user but SYS and SYSTEM. Names
// no user has are added to missing.
std::vector<const Trduser*> ChosenUsers(const Dictionary& dictionary,
                                        const std::vector<std::string>& named,
                                        std::vector<std::string>& missing) {
  std::vector<const Trduser*> users;
  const auto add = [&users](const Trduser* user) {
    if (std::find(users.begin(), users.end(), user) == users.end()) users.push_back(user);
  };
  if (named.empty()) {
    for (const Trduser& user : dictionary.sysUsers) {
      if (user.name != "SYS" && user.name != "SYSTEM") add(&user);
    }
    return users;
  }
  for (const std::string& name : named) {
    const Trduser* exact = nullptr;
    const Trduser* folded = nullptr;
    int foldedCount = 0;
    for (const Trduser& user : dictionary.sysUsers) {
      if (user.name == name) exact = &user;
      if (EqualIgnoringAsciiCase(user.name, name)) {
        folded = &user;
        ++foldedCount;
      }
    }
    if (exact) {
      add(exact);
    } else if (foldedCount == 1) {
      add(folded);
    } else {
      missing.push_back(name);
    }
  }
  return users;
}

// The tables (OBJ$ type 2, not in the recycle bin) of the users, by owner
// name, then table name, then object number.
std::vector<TableEntry> TablesOf(const Dictionary& dictionary,
                                 const std::vector<const Trduser*>& users) {
  constexpr std::int32_t kTableType = 2;
  constexpr std::int32_t kInRecycleBin = 128;
  std::vector<TableEntry> tables;
  for (const Trdsysobjects& object : dictionary.sysObjects) {
    if (object.typeNo != kTableType || (object.flags & kInRecycleBin) != 0) continue;
    for (const Trduser* user : users) {
      if (user->userNo == object.ownerNo) tables.push_back({user->name, object.name, object.objNo});
    }
  }
  std::sort(tables.begin(), tables.end(), [](const TableEntry& a, const TableEntry& b) {
    if (a.owner != b.owner) return a.owner < b.owner;
    if (a.name != b.name) return a.name < b.name;
    return a.objNo < b.objNo;
  });
  return tables;
}

// A file name stem for OWNER_TABLE that stays inside the folder: ASCII
// letters, digits, '_', '$', '#' and '-' are kept, every other byte becomes
// '_' (so no '/', no leading '.'). A stem already taken (without regard to
// case, for folders that ignore it) gets _2, _3, ...
std::string FileStem(const TableEntry& table, std::set<std::string>& taken) {
  std::string stem;
  for (unsigned char c : table.owner + "_" + table.name) {
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '$' || c == '#' || c == '-';
    stem += kept ? static_cast<char>(c) : '_';
  }
  std::string name = stem;
  for (int k = 2; !taken.insert(UpperAscii(name)).second; ++k) {
    name = stem + "_" + std::to_string(k);
  }
  return name;
}

// The SQL*Loader field of one column: its quoted name, then a mask for the
// date and timestamp types matching the decoder's texts, or a CHAR length
// when the text can be longer than the 255 bytes SQL*Loader assumes.
std::string ControlField(const Trdsyscolumns& column, std::size_t longest) {
  std::string field = QuoteIdentifier(column.name);
  switch (column.typeNo) {
    case oracle_type::kDate:
      return field + " DATE \"YYYY-MM-DD HH24:MI:SS\"";
    case oracle_type::kTimestamp:
    case oracle_type::kTimestampLtz:
      return field + " TIMESTAMP \"YYYY-MM-DD HH24:MI:SS.FF\"";
    case oracle_type::kTimestampTz:
      // The decoder writes the offset right after the fraction: .000000+08:00
      return field + " TIMESTAMP WITH TIME ZONE \"YYYY-MM-DD HH24:MI:SS.FFTZH:TZM\"";
    default:
      break;
  }
  std::int64_t textBytes = 0;
  if (column.typeNo == oracle_type::kVarchar2 || column.typeNo == oracle_type::kChar) {
    textBytes = static_cast<std::int64_t>(column.length) * kUtf8BytesPerStoredByte;
  } else if (column.typeNo == oracle_type::kRaw) {
    textBytes = static_cast<std::int64_t>(column.length) * 2;  // two hex digits a byte
  } else if (column.typeNo == oracle_type::kClob) {
    textBytes = kInlineLobBytes * 3;
  } else if (column.typeNo == oracle_type::kBlob) {
    textBytes = kInlineLobBytes * 2;
  }
  if (column.typeNo == oracle_type::kClob || column.typeNo == oracle_type::kBlob) {
    textBytes = std::max(textBytes, static_cast<std::int64_t>(longest));
  }
  if (textBytes > kDefaultFieldBytes) field += " CHAR(" + std::to_string(textBytes) + ")";
  return field;
}

// The control file that appends dataFile's rows (after its header line) to
// OWNER.TABLE. Lines end in LF; the data file's records end in CR LF (CSV)
// or LF (TSV), named by the INFILE's record terminator.
// longest: the longest field written per column, when known.
std::string ControlFileText(const TableEntry& table, const std::vector<Trdsyscolumns>& columns,
                            const std::string& dataFile, RowFormat format,
                            const std::vector<std::size_t>& longest = {}) {
  const bool csv = format == RowFormat::kCsv;
  std::string text = "OPTIONS (SKIP=1)\nLOAD DATA\nCHARACTERSET AL32UTF8\n";
  text += "INFILE '" + dataFile + "' \"STR X'" + (csv ? "0D0A" : "0A") + "'\"\n";
  text += "APPEND\n";
  text += "INTO TABLE " + QuoteIdentifier(table.owner) + "." + QuoteIdentifier(table.name) + "\n";
  text += csv ? "FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"'\n"
              : "FIELDS TERMINATED BY X'09'\n";
  text += "TRAILING NULLCOLS\n(\n";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    text += "  " + ControlField(columns[i], i < longest.size() ? longest[i] : 0) +
            (i + 1 < columns.size() ? ",\n" : "\n");
  }
  text += ")\n";
  return text;
}

// Writes text as the whole file path; the reason when it cannot.
std::optional<std::string> WriteWholeFile(const std::string& path, const std::string& text) {
  auto file = DumpFile::Create(path);
  if (!file.ok()) return file.status().message();
  DumpFile& out = *file.value();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  if (!out.write({bytes, text.size()}) || !out.close()) return out.error();
  return std::nullopt;
}

// A run's rows as data-file lines, made on the reading thread: NULL is an
// empty field, a text always itself.
class LoadLineRun : public RunOutput {
 public:
  explicit LoadLineRun(RowFormat format) : format_(format) {}
  void addRow(const DecodedRow& row) override {
    if (longest.size() < row.size()) longest.resize(row.size(), 0);
    for (std::size_t k = 0; k < row.size(); ++k) {
      field_.clear();
      AppendDataText(field_, row[k]);
      longest[k] = std::max(longest[k], field_.size());
    }
    AppendDataLine(text, row, format_);
  }
  bool emptyForReuse() override {
    text.clear();
    longest.clear();
    return true;
  }
  std::string text;
  std::vector<std::size_t> longest;  // bytes of the longest field per column

 private:
  RowFormat format_;
  std::string field_;
};

class DataFileSink : public RowBatchSink {
 public:
  DataFileSink(DumpFile& file, RowFormat format) : file_(file), format_(format) {}
  std::unique_ptr<RunOutput> startRun() const override {
    return std::make_unique<LoadLineRun>(format_);
  }
  bool takeRun(RunOutput& run) override {
    const auto& lines = static_cast<LoadLineRun&>(run);
    if (longest.size() < lines.longest.size()) longest.resize(lines.longest.size(), 0);
    for (std::size_t k = 0; k < lines.longest.size(); ++k) {
      longest[k] = std::max(longest[k], lines.longest[k]);
    }
    const std::string& text = lines.text;
    return file_.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  }
  std::vector<std::size_t> longest;  // bytes of the longest field per column, so far

 private:
  DumpFile& file_;
  RowFormat format_;
};

struct UnloadSettings {
  std::string dir;
  RowFormat format = RowFormat::kCsv;
  int jobs = 1;
  bool onTerminal = false;
};

struct TableOutcome {
  std::string name;  // OWNER.TABLE
  ReadReport report;
  double seconds = 0;
  std::string failure;  // empty when the table was written whole
};

// A table's outcome before its work, named OWNER.TABLE.
TableOutcome StartOutcome(const TableEntry& entry) {
  TableOutcome outcome;
  outcome.name = entry.owner + "." + entry.name;
  outcome.report.table = outcome.name;
  return outcome;
}

// The outcome with its failure ("" when whole) and the time since started.
TableOutcome FinishOutcome(TableOutcome& outcome, std::chrono::steady_clock::time_point started,
                           std::string failure) {
  outcome.failure = std::move(failure);
  outcome.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return outcome;
}

// Reads one table into DIR/STEM.csv (.tsv), STEM.ctl and STEM.sql.
TableOutcome UnloadTable(const OpenedDatabase& opened, const TableEntry& entry,
                         const std::string& stem, const UnloadSettings& settings) {
  const auto started = std::chrono::steady_clock::now();
  TableOutcome outcome = StartOutcome(entry);
  const auto finish = [&](std::string failure) {
    return FinishOutcome(outcome, started, std::move(failure));
  };
  auto table = FindTableToRead(opened.db.dictionary, entry.objNo);
  if (!table) return finish("no TAB$ entry");
  outcome.report.table = table->name;
  outcome.report.dataObject = table->dataObjectNo;

  const std::string dataName = stem + (settings.format == RowFormat::kCsv ? ".csv" : ".tsv");
  if (auto why = WriteWholeFile(settings.dir + "/" + stem + ".sql",
                                TableScript(entry.name, table->columns, ScriptForm::kFile))) {
    return finish(*why);
  }
  if (auto why =
          WriteWholeFile(settings.dir + "/" + stem + ".ctl",
                         ControlFileText(entry, table->columns, dataName, settings.format))) {
    return finish(*why);
  }

  std::vector<std::int64_t> blocks;
  if (!ListTableBlocks(opened.db.files, *table, opened.blockSelection(), opened.log, outcome.report,
                       blocks).ok()) {
    return finish("the extent map of data object " + std::to_string(table->dataObjectNo) +
                  " cannot be read");
  }
  outcome.report.blocksListed = static_cast<std::int64_t>(blocks.size()) + outcome.report.missing;

  auto file = DumpFile::Create(settings.dir + "/" + dataName);
  if (!file.ok()) return finish(file.status().message());
  DumpFile& out = *file.value();
  std::vector<std::string> names;
  for (const Trdsyscolumns& column : table->columns) names.push_back(column.name);
  const std::string header = FormatLine(names, settings.format);
  out.write({reinterpret_cast<const std::uint8_t*>(header.data()), header.size()});

  RowReadSettings read = opened.readSettings(settings.jobs);
  if (settings.onTerminal) {
    const std::string shown = TerminalText(outcome.name);
    read.progress = [shown](std::int64_t done, std::int64_t total) {
      std::fprintf(stderr, "\r%s: %lld/%lld blocks", shown.c_str(), static_cast<long long>(done),
                   static_cast<long long>(total));
      std::fflush(stderr);
    };
  }
  DataFileSink sink(out, settings.format);
  (void)ReadTableRows(opened.db.files, *table, blocks, read, opened.log, outcome.report, sink);
  if (settings.onTerminal) std::fputs("\r\033[K", stderr);
  if (!out.close()) return finish(out.error());
  // LOB fields as long as the longest value written.
  if (auto why = WriteWholeFile(
          settings.dir + "/" + stem + ".ctl",
          ControlFileText(entry, table->columns, dataName, settings.format, sink.longest))) {
    return finish(*why);
  }
  outcome.report.finished = true;
  opened.log.write("read report " + outcome.report.summary());
  return finish("");
}

// Loads one table into PostgreSQL, into the schema of its owner, as load does.
TableOutcome LoadTableInto(PgConnection& connection, OpenedDatabase& opened, const Args& args,
                           IfRowsExist ifExists, const TableEntry& entry, int jobs) {
  const auto started = std::chrono::steady_clock::now();
  TableOutcome outcome = StartOutcome(entry);
  const auto finish = [&](std::string failure) {
    return FinishOutcome(outcome, started, std::move(failure));
  };
  auto table = FindTableToRead(opened.db.dictionary, entry.objNo);
  if (!table) return finish("no TAB$ entry");
  const Trdsysobjects* object = FindObjectByNumber(opened.db.dictionary, entry.objNo);
  const auto schema = PostgresSchemaFor(args, connection, opened, object ? object->ownerNo : -1);
  if (!schema) return finish("no schema to load into");
  const std::size_t reportsBefore = opened.reports.size();
  const PgTableOutcome loaded = LoadTableIntoPostgres(connection, opened, ifExists, *schema,
                                                      entry.name, outcome.name, *table, jobs);
  if (opened.reports.size() > reportsBefore) outcome.report = opened.reports.back();
  if (loaded.refused) return finish("not loaded");
  if (!loaded.complete) return finish("not every row went into PostgreSQL");
  return finish("");
}

std::int64_t BlocksRead(const ReadReport& report) {
  return std::max<std::int64_t>(0, report.blocksListed - report.lostBlocks() - report.jumped);
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

// ", P partial rows, C LOBs cut" when rows came out incomplete; nothing
// otherwise. sep goes before each figure.
std::string RowLossFigures(const ReadReport& report, const std::string& sep) {
  std::string text;
  if (report.partialRows > 0) {
    text += sep + std::to_string(report.partialRows) + " partial rows (" +
            std::to_string(report.lostValues) + " values lost)";
  }
  if (report.unexpandableRows > 0) {
    text += sep + std::to_string(report.unexpandableRows) + " rows that cannot be rebuilt";
  }
  if (report.lobsCut > 0) text += sep + std::to_string(report.lobsCut) + " LOBs cut short";
  if (report.segmentsClaimedTwice > 0) {
    text += sep + std::to_string(report.segmentsClaimedTwice) + " partitions another one claims";
  }
  if (report.segmentsOfAnotherObject > 0) {
    text += sep + std::to_string(report.segmentsOfAnotherObject) +
            " segments the dictionary and blocks disagree on";
  }
  return text;
}

// A line for each partial row of the table, by its head piece's address:
// "\tpartial row at file 4 block 9 slot 4", and a last one for those not
// listed.
std::string PartialRowLines(const ReadReport& report) {
  std::string text;
  for (const std::string& head : report.partialRowHeads) text += "\tpartial row at " + head + "\n";
  const auto listed = static_cast<std::int64_t>(report.partialRowHeads.size());
  if (report.partialRows > listed) {
    text += "\tand " + std::to_string(report.partialRows - listed) + " partial rows more\n";
  }
  return text;
}

// "N rows, R blocks read, L blocks lost[, P partial rows ...], S s" of one table.
std::string ReadFigures(const TableOutcome& outcome) {
  return std::to_string(outcome.report.rowsDelivered) + " rows, " +
         std::to_string(BlocksRead(outcome.report)) + " blocks read, " +
         std::to_string(outcome.report.lostBlocks()) + " blocks lost" +
         RowLossFigures(outcome.report, ", ") + ", " + Seconds(outcome.seconds) + " s";
}

// One report line: OWNER.TABLE, rows, blocks read, blocks lost, seconds,
// tab-separated; a table that failed says why at the end. The table's
// partial rows follow, a line each.
std::string ReportLine(const TableOutcome& outcome) {
  std::string line = outcome.name + "\t" + std::to_string(outcome.report.rowsDelivered) +
                     " rows\t" + std::to_string(BlocksRead(outcome.report)) + " blocks read\t" +
                     std::to_string(outcome.report.lostBlocks()) + " blocks lost" +
                     RowLossFigures(outcome.report, "\t") + "\t" + Seconds(outcome.seconds) + " s";
  if (!outcome.failure.empty()) line += "\tFAILED: " + outcome.failure;
  return line + "\n" + PartialRowLines(outcome.report);
}

std::optional<RowFormat> FormatFromArgs(const Args& args) {
  const std::string name = args.value("--format").value_or("csv");
  if (name == "csv") return RowFormat::kCsv;
  if (name == "tsv") return RowFormat::kTsv;
  return std::nullopt;
}

}  // namespace

ArgSyntax UnloadArgSyntax() {
  ArgSyntax syntax = DatabaseArgSyntax();
  syntax.valueOptions.insert(
      {"--dir", "--format", "--jobs", "--db", "--db-user", "--password-file", "--if-exists"});
  AddReportOption(syntax);
  return syntax;
}

int RunUnload(const Args& args) {
  const auto dir = args.value("--dir");
  if (!NamesDatafiles(args) || !dir || dir->empty()) {
    PrintError(kUnloadUsage);
    return kExitUsage;
  }
  const auto format = FormatFromArgs(args);
  if (!format) {
    PrintError("--format takes csv or tsv");
    return kExitUsage;
  }
  const std::optional<int> jobs = JobsFromArgs(args);
  if (!jobs) {
    PrintError(kJobsUsage);
    return kExitUsage;
  }

  // Into PostgreSQL: the server reached before any datafile is read.
  std::unique_ptr<PgConnection> postgres;
  IfRowsExist ifExists = IfRowsExist::kAsk;
  if (const auto server = args.value("--db")) {
    if (!IsPostgresServer(*server)) {
      PrintError("unload --db takes a PostgreSQL server (postgresql://... or key=value pairs)");
      return kExitUsage;
    }
    if (const auto word = args.value("--if-exists")) {
      const auto parsed = ParseIfRowsExist(*word);
      if (!parsed) {
        PrintError("--if-exists takes append, replace or skip");
        return kExitUsage;
      }
      ifExists = *parsed;
    }
    std::string why;
    const auto connect = ConnectAnswerFromArgs(args, why);
    if (!connect) {
      PrintError(why);
      return kExitFailed;
    }
    postgres = ConnectPostgresTarget(args, *connect);
    if (!postgres) return kExitFailed;
  }

  if (::mkdir(dir->c_str(), 0755) != 0 && errno != EEXIST) {
    PrintError("cannot make the folder " + *dir + ": " + std::strerror(errno));
    return kExitFailed;
  }

  OpenedDatabase opened;
  if (!OpenDatabaseFromArgs(args, opened)) return kExitFailed;

  bool anythingFailed = false;
  std::vector<std::string> missing;
  const auto users = ChosenUsers(opened.db.dictionary, args.positionals(), missing);
  for (const std::string& name : missing) {
    PrintError("no user " + name);
    anythingFailed = true;
  }

  UnloadSettings settings;
  settings.dir = *dir;
  settings.format = *format;
  settings.jobs = *jobs;
  settings.onTerminal = ::isatty(STDERR_FILENO) != 0;

  std::set<std::string> taken;
  std::vector<TableOutcome> outcomes;
  for (const TableEntry& entry : TablesOf(opened.db.dictionary, users)) {
    outcomes.push_back(postgres
                           ? LoadTableInto(*postgres, opened, args, ifExists, entry, *jobs)
                           : UnloadTable(opened, entry, FileStem(entry, taken), settings));
    const TableOutcome& outcome = outcomes.back();
    const bool lost = outcome.report.lostAny();
    anythingFailed = anythingFailed || lost || !outcome.failure.empty();
    if (!outcome.failure.empty()) {
      PrintError(outcome.name + ": " + outcome.failure);
    } else {
      std::fprintf(stderr, "%s: %s\n", TerminalText(outcome.name).c_str(),
                   ReadFigures(outcome).c_str());
    }
  }

  std::int64_t rows = 0;
  std::int64_t lostBlocks = 0;
  ReadReport rowLosses;  // partial rows and cut LOBs of every table
  double seconds = 0;
  std::size_t failedTables = 0;
  std::string report;
  for (const TableOutcome& outcome : outcomes) {
    report += ReportLine(outcome);
    rows += outcome.report.rowsDelivered;
    lostBlocks += outcome.report.lostBlocks();
    rowLosses.partialRows += outcome.report.partialRows;
    rowLosses.lostValues += outcome.report.lostValues;
    rowLosses.unexpandableRows += outcome.report.unexpandableRows;
    rowLosses.lobsCut += outcome.report.lobsCut;
    rowLosses.segmentsClaimedTwice += outcome.report.segmentsClaimedTwice;
    rowLosses.segmentsOfAnotherObject += outcome.report.segmentsOfAnotherObject;
    seconds += outcome.seconds;
    if (!outcome.failure.empty()) ++failedTables;
  }
  report += "total\t" + std::to_string(outcomes.size()) + " tables\t" + std::to_string(rows) +
            " rows\t" + std::to_string(lostBlocks) + " blocks lost" +
            RowLossFigures(rowLosses, "\t") + "\t" + Seconds(seconds) + " s\t" +
            std::to_string(failedTables) + " failed\n";
  if (auto why = WriteWholeFile(*dir + "/unload-report.txt", report)) {
    PrintError(*why);
    anythingFailed = true;
  }
  if (const auto path = args.value("--report")) {
    std::string json = "[";
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      json += (i ? ",\n " : "") + outcomes[i].report.json();
    }
    if (auto why = WriteWholeFile(*path, json + "]\n")) {
      PrintError(*why);
      anythingFailed = true;
    }
  }
  return anythingFailed ? kExitFailed : kExitOk;
}

}  // namespace kestrel::cli
