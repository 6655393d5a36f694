// The commands over a loaded dictionary: users, objects and rows.
#include "cli/database_commands.h"

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/database_session.h"
#include "cli/opened_database.h"
#include "cli/read_reports.h"
#include "cli/row_output.h"
#include "cli/table_selection.h"
#include "cli/terminal_text.h"
#include "common/locale_decimal_point.h"
#include "dictionary/dictionary_queries.h"
#include "engine/guessed_dictionary.h"
#include "engine/table_rows.h"

namespace kestrel::cli {
namespace {

// The common database options plus the command's own; a name both sets hold is kept once.
ArgSyntax WithDatabaseOptions(std::set<std::string> values, std::set<std::string> flags) {
  ArgSyntax syntax = DatabaseArgSyntax();
  syntax.valueOptions.merge(values);
  syntax.flags.merge(flags);
  return syntax;
}

int Usage(const std::string& text) {
  PrintError(text);
  return kExitUsage;
}

int Failed(const std::string& text) {
  PrintError(text);
  return kExitFailed;
}

// Maps the --type word to the dictionary's object type; any other word, in any other case, gives
// nullopt and so the usage text.
std::optional<std::int32_t> ObjectTypeOf(const std::string& type) {
  static const std::map<std::string, std::int32_t> kTypes = {{"table", kObjectTypeTable},
                                                             {"procedure", kObjectTypeProcedure},
                                                             {"function", kObjectTypeFunction},
                                                             {"trigger", kObjectTypeTrigger}};
  auto it = kTypes.find(type);
  if (it == kTypes.end()) return std::nullopt;
  return it->second;
}

constexpr const char* kObjectsUsage =
    "usage: kestrel-cli objects --system FILE [--user FILE ...] [--full-scan] "
    "[--skip-free-blocks] USER [--type table|procedure|function|trigger] [--dropped] [--partitions]";
constexpr const char* kRowsUsage =
    "usage: kestrel-cli rows --system FILE [--user FILE ...] [--full-scan] [--skip-free-blocks] "
    "[--salvage] [--deleted] USER.TABLE|--obj N [--dropped] [--page N | --all [--jobs N]] "
    "[--format tsv|csv] [--report FILE]";

// fwrite writes the line byte for byte, with no format string to interpret.
void WriteLine(const std::string& line) { std::fwrite(line.data(), 1, line.size(), stdout); }

// Rows as text lines on standard output: each run's lines are made on the
// thread that read it, and written in the table's order.
class TextRun : public RunOutput {
 public:
  // Collects one run's rows as text lines in text; emptyForReuse clears the text and answers that
  // the run can be used again.
  TextRun(RowFormat format, char decimalSeparator)
      : format_(format), decimalSeparator_(decimalSeparator) {}
  void addRow(const DecodedRow& row) override {
    AppendRowLine(text, row, format_, decimalSeparator_);
  }
  bool emptyForReuse() override {
    text.clear();
    return true;
  }
  std::string text;

 private:
  RowFormat format_;
  char decimalSeparator_;
};

class TextRowSink : public RowBatchSink {
 public:
  TextRowSink(RowFormat format, char decimalSeparator)
      : format_(format), decimalSeparator_(decimalSeparator) {}
  std::unique_ptr<RunOutput> startRun() const override {
    return std::make_unique<TextRun>(format_, decimalSeparator_);
  }
  // Writes the whole run's text at once; returns false when fewer bytes were written than it
  // holds.
  bool takeRun(RunOutput& run) override {
    const std::string& text = static_cast<TextRun&>(run).text;
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  }

 private:
  RowFormat format_;
  char decimalSeparator_;
};

// The header line's names, in the table's column order.
std::vector<std::string> ColumnNames(const TableToRead& table) {
  std::vector<std::string> names;
  for (const Trdsyscolumns& column : table.columns) names.push_back(column.name);
  return names;
}

// Every row of the table, read by the engine straight from its block list
// into text: no grid, no pages, the same rows in the same order.
int WriteAllRows(OpenedDatabase& opened, const Args& args, TableToRead& table,
                 RowFormat format, int jobs) {
  ReadReport report;
  std::vector<std::int64_t> blocks;
  // With no block list, the command fails before the header line is written.
  if (!ListBlocksOf(opened, table, report, blocks)) return kExitFailed;
  WriteLine(FormatLine(ColumnNames(table), format));
  TextRowSink sink(format, LocaleDecimalPoint());
  // jobs goes into the read settings; the sink writes each run's text in the table's order.
  const bool written = ReadTableRows(opened.db.files, table, blocks, opened.readSettings(jobs),
                                     opened.log, report, sink).ok();
  // Flushed before ferror is checked, so a failed write of the buffered tail is caught too.
  std::fflush(stdout);
  if (!written || std::ferror(stdout)) return Failed("cannot write the rows to standard output");
  // Only after a complete read is the report marked finished, logged and added to the opened
  // reports handed to FinishWithReports.
  report.finished = true;
  opened.log.write("read report " + report.summary());
  opened.reports.push_back(report);
  return FinishWithReports(opened.reports, nullptr, args, kExitOk);
}

// Page `page` of the table as the window pages it: the blocks are read a page
// at a time, and only the asked page's rows are written, each with exactly
// the table's columns.
int WritePage(OpenedDatabase& opened, const Args& args, TableToRead& table, RowFormat format,
              long long page) {
  ReadReport report;
  std::vector<std::int64_t> blocks;
  if (!ListBlocksOf(opened, table, report, blocks)) return kExitFailed;
  WriteLine(FormatLine(ColumnNames(table), format));
  const RowReadSettings settings = opened.readSettings(1);
  std::vector<DecodedRow> rows;
  std::size_t next = 0;
  // Pages are read from the start, each one beginning at next, the block index where the page
  // before it stopped. Page 3 reads pages 1 and 2 and throws their rows away, since rows is
  // cleared on each pass.
  for (long long shown = 1;; ++shown) {
    rows.clear();
    next = ReadTablePage(opened.db.files, table, blocks, next, settings, opened.log, report,
                         rows);
    // The check for the asked page comes before the end check, so the last page can still be asked
    // for and written.
    if (shown == page) break;
    // Blocks ran out before the asked page: the error names the last page there is, shown.
    if (next >= blocks.size()) {
      return Failed("page " + std::to_string(page) + " is past the last page, " +
                    std::to_string(shown));
    }
  }
  std::string text;
  for (DecodedRow& row : rows) {
    // Each row is cut or padded to the table's column count, so every line has as many fields as
    // the header.
    row.resize(table.columns.size());
    AppendRowLine(text, row, format, LocaleDecimalPoint());
  }
  WriteLine(text);
  std::fflush(stdout);
  if (next >= blocks.size()) {
    // The list's end: the report is complete, and a loss is said as the window says it.
    report.finished = true;
    opened.log.write("read report " + report.summary());
    opened.reports.push_back(report);
    if (report.lostAny()) {
      std::fprintf(stderr, "%s (%s)\n", opened.text(Msg::kGetDataError).c_str(),
                   LossText(report).c_str());
    }
    return FinishWithReports(opened.reports, nullptr, args, kExitOk);
  }
  // Short of the list's end the report is incomplete: it is not added to opened.reports but passed
  // on its own.
  return FinishWithReports(opened.reports, &report, args, kExitOk);
}

}  // namespace

ArgSyntax UsersArgSyntax() { return DatabaseArgSyntax(); }
ArgSyntax ObjectsArgSyntax() {
  return WithDatabaseOptions({"--type"}, {"--dropped", "--partitions"});
}
ArgSyntax RowsArgSyntax() {
  return WithDatabaseOptions({"--page", "--format", "--obj", "--report", "--jobs", "--columns"},
                             {"--all", "--dropped", "--deleted"});
}

int RunUsers(const Args& args) {
  // users takes no positional arguments.
  if (!NamesDatafiles(args) || !args.positionals().empty()) {
    return Usage(
        "usage: kestrel-cli users --system FILE [--user FILE ...] [--full-scan] "
        "[--skip-free-blocks]");
  }
  OpenedDatabase opened;
  if (!OpenDatabaseFromArgs(args, opened)) return kExitFailed;
  for (const Trduser* user : UsersInNameOrder(opened.db.dictionary)) {
    std::printf("%s\n", TerminalText(user->name).c_str());
  }
  return kExitOk;
}

namespace {

// "\toverflow segment SYS_IOT_OVER_n" after an index-organized table whose
// columns past the leaf lie in an overflow segment (read with the table);
// empty for any other object.
std::string OverflowText(const Dictionary& dictionary, std::int32_t objNo) {
  // Looks for a table whose base object is objNo and that is an overflow of an index-organized
  // table; the first found names the segment by its own object number.
  for (const TrdTAB& table : dictionary.sysTables) {
    if (table.baseObjNo != objNo || !IsIotOverflow(table)) continue;
    if (const Trdsysobjects* overflow = FindObjectByNumber(dictionary, table.objNo)) {
      return "\toverflow segment " + TerminalText(overflow->name);
    }
  }
  return {};
}

}  // namespace

int RunObjects(const Args& args) {
  // The type defaults to table; an unknown --type gives the usage text.
  const auto type = ObjectTypeOf(args.value("--type").value_or("table"));
  if (!NamesDatafiles(args) || args.positionals().size() != 1 || !type) {
    return Usage(kObjectsUsage);
  }
  OpenedDatabase opened;
  if (!OpenDatabaseFromArgs(args, opened)) return kExitFailed;
  const std::string& name = args.positionals().front();
  const Trduser* user = FindUserByName(opened.db.dictionary, name);
  if (!user) return Failed("no user " + name);
  const bool dropped = args.flag("--dropped");
  // Tables come from TablesOfUser and other types from ObjectsOfUser, with --dropped passed to
  // either.
  for (const Trdsysobjects* object :
       *type == kObjectTypeTable ? TablesOfUser(opened.db.dictionary, user->userNo, dropped)
                                 : ObjectsOfUser(opened.db.dictionary, user->userNo, *type, dropped)) {
    // A guessed table gets this one line only: no overflow text and no partition lines.
    if (const GuessedGroup* group = GuessedGroupOf(opened.db, object->objNo)) {
      // A guessed table: its data object, rows, and each column's guess.
      std::printf("%s\t%d\tdata object %d\t%lld rows\t%s\n", TerminalText(object->name).c_str(),
                  object->objNo, group->dataObjectNo, static_cast<long long>(group->rows),
                  GuessedColumnsText(*group).c_str());
      continue;
    }
    std::printf("%s\t%d%s\n", TerminalText(object->name).c_str(), object->objNo,
                OverflowText(opened.db.dictionary, object->objNo).c_str());
    // --partitions applies only to tables; other objects print just their name and number.
    if (!args.flag("--partitions") || *type != kObjectTypeTable) continue;
    // Each partition (PARTITION.SUBPARTITION of a composite table) as
    // TABLE:PARTITION, the name rows takes, with its own object number.
    const auto table = FindTableToRead(opened.db.dictionary, object->objNo);
    // An object with no table description to read gets no partition lines.
    if (!table) continue;
    for (const TableSegment& segment : table->segments) {
      std::printf("%s:%s\t%d\n", TerminalText(object->name).c_str(),
                  TerminalText(segment.name).c_str(), segment.objectNo);
    }
  }
  return kExitOk;
}

int RunRows(const Args& args) {
  std::string why;
  const auto target = TableTargetFromArgs(args, why);
  if (!target) {
    PrintError(why);
    return Usage(kRowsUsage);
  }
  // Without --page, the first page is written.
  long long page = 1;
  if (auto text = args.value("--page")) {
    const auto number = ParseDecimal<long long>(*text);
    // Text that is no number, 0 and negative numbers are all refused.
    if (!number || *number < 1) return Usage("--page takes a page number from 1");
    page = *number;
  }
  const std::string formatName = args.value("--format").value_or("tsv");
  if (formatName != "tsv" && formatName != "csv") return Usage("--format takes tsv or csv");
  const RowFormat format = formatName == "csv" ? RowFormat::kCsv : RowFormat::kTsv;
  const bool all = args.flag("--all");
  // --all and --page exclude each other.
  if (!NamesDatafiles(args) || (all && args.value("--page"))) {
    return Usage(kRowsUsage);
  }
  const std::optional<int> jobs = JobsFromArgs(args);
  // --jobs is checked for a valid value first and then refused unless --all is given.
  if (!jobs) return Usage(kJobsUsage);
  if (args.value("--jobs") && !all) return Usage("--jobs goes with --all");

  OpenedDatabase opened;
  opened.deletedRows = args.flag("--deleted");
  if (!OpenDatabaseFromArgs(args, opened)) return kExitFailed;
  // When no table is found the command fails; --dropped is passed through to the search.
  auto table = FindTargetTable(opened, *target, args.flag("--dropped"));
  if (!table) return kExitFailed;
  // --all streams the whole table through the row sink; otherwise a single page is written.
  if (all) return WriteAllRows(opened, args, *table, format, *jobs);
  return WritePage(opened, args, *table, format, page);
}

}  // namespace kestrel::cli
