// The commands over a loaded dictionary: users, objects and rows.
#include "cli/database_commands.h"

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_interaction.h"
#include "cli/database_session.h"
#include "cli/read_reports.h"
#include "cli/row_output.h"
#include "cli/table_selection.h"
#include "cli/terminal_text.h"
#include "common/locale_decimal_point.h"
#include "dictionary/object_tree_fill.h"
#include "engine/table_blocks.h"
#include "engine/table_rows.h"
#include "shell/table_view.h"

namespace kestrel::cli {
namespace {

ArgSpec WithDatabaseOptions(std::set<std::string> values, std::set<std::string> flags) {
  ArgSpec spec = DatabaseArgSpec();
  spec.valueOptions.merge(values);
  spec.flags.merge(flags);
  return spec;
}

int Usage(const std::string& text) {
  PrintError(text);
  return kExitUsage;
}

int Failed(const std::string& text) {
  PrintError(text);
  return kExitFailed;
}

// A loaded database and its object tree, driven the way the window's clicks drive it.
struct Session {
  Workspace ws;
  MainFormModel form;
  CliInteraction ui;

  explicit Session(const Args& args) : form(FormFromArgs(args)) {}

  ObjectTree& tree() { return form.TreeView1; }

  std::optional<NodeId> user(const std::string& name) { return FindUserNode(tree(), name); }

  // Opens a user and one of its categories; returns the category node.
  std::optional<NodeId> category(NodeId user, std::int32_t type) {
    return OpenCategory(ws, form, user, type);
  }
};

std::optional<std::int32_t> CategoryOfType(const std::string& type) {
  static const std::map<std::string, std::int32_t> kTypes = {{"table", kCategoryTable},
                                                             {"procedure", kCategoryProcedure},
                                                             {"function", kCategoryFunction},
                                                             {"trigger", kCategoryTrigger}};
  auto it = kTypes.find(type);
  if (it == kTypes.end()) return std::nullopt;
  return it->second;
}

constexpr const char* kObjectsUsage =
    "usage: kestrel-cli objects --system FILE [--user FILE ...] [--full-scan] "
    "[--skip-free-blocks] USER [--type table|procedure|function|trigger] [--dropped]";
constexpr const char* kRowsUsage =
    "usage: kestrel-cli rows --system FILE [--user FILE ...] [--full-scan] [--skip-free-blocks] "
    "[--salvage] USER.TABLE|--obj N [--dropped] [--page N | --all [--jobs N]] "
    "[--format tsv|csv] [--report FILE]";

void WriteLine(const std::string& line) { std::fwrite(line.data(), 1, line.size(), stdout); }

// Rows as text lines on standard output: each run's lines are made on the
// thread that read it, and written in the table's order.
class TextRun : public RunOutput {
 public:
  explicit TextRun(RowFormat format) : format_(format) {}
  void addRow(const DecodedRow& row) override { AppendFormattedLine(text, row, format_); }
  std::string text;

 private:
  RowFormat format_;
};

class TextRowSink : public RowBatchSink {
 public:
  explicit TextRowSink(RowFormat format) : format_(format) {}
  std::unique_ptr<RunOutput> startRun() const override {
    return std::make_unique<TextRun>(format_);
  }
  bool takeRun(RunOutput& run) override {
    const std::string& text = static_cast<TextRun&>(run).text;
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  }

 private:
  RowFormat format_;
};

// Every row of the table, read by the engine straight from its block list
// into text: no grid, no pages, the same rows in the same order.
int WriteAllRows(Session& s, const Args& args, const TableTarget& target, RowFormat format,
                 int jobs) {
  std::string why;
  const auto node = FindTableNode(s.ws, s.form, target, why);
  if (!node) return Failed(why);
  const auto table = FindTableToRead(s.ws.dictionary, s.tree().Node(*node).data);
  if (!table) return Failed("no TAB$ entry for " + s.tree().Node(*node).text);

  ReadReport report;
  report.table = table->name;
  report.dataObject = table->dataObjectNo;
  BlockSelection selection;
  selection.fromSegmentHeaders = s.ws.fromSegmentHeaders;
  selection.skipFreeBlocks = s.form.CheckBox4;
  std::vector<std::int64_t> blocks;
  if (!ListTableBlocks(s.ws.files, *table, selection, s.ws.log, report, blocks)) {
    return Failed(s.ws.text(Msg::kGetTableId) + std::to_string(table->dataObjectNo) +
                  s.ws.text(Msg::kDataError));
  }
  report.blocksListed = static_cast<std::int64_t>(blocks.size()) + report.missing;

  std::vector<std::string> names;
  for (const Trdsyscolumns& column : table->columns) names.push_back(column.name);
  WriteLine(FormatLine(names, format));
  RowReadSettings settings;
  settings.jobs = jobs;
  settings.decimalSeparator = LocaleDecimalPoint();
  settings.salvage = s.form.chksalvage;
  TextRowSink sink(format);
  const bool written =
      ReadTableRows(s.ws.files, *table, blocks, settings, s.ws.log, s.ws.messages, report, sink);
  std::fflush(stdout);
  if (!written || std::ferror(stdout)) return Failed("cannot write the rows to standard output");
  report.finished = true;
  s.ws.log.write("read report " + report.summary());
  s.ws.finishedReports.push_back(report);
  return FinishWithReports(s.ws, args, kExitOk);
}

}  // namespace

ArgSpec UsersArgSpec() { return DatabaseArgSpec(); }
ArgSpec ObjectsArgSpec() { return WithDatabaseOptions({"--type"}, {"--dropped"}); }
ArgSpec RowsArgSpec() {
  return WithDatabaseOptions({"--page", "--format", "--obj", "--report", "--jobs"},
                             {"--all", "--dropped"});
}

int RunUsers(const Args& args) {
  if (!args.value("--system") || !args.positionals().empty()) {
    return Usage(
        "usage: kestrel-cli users --system FILE [--user FILE ...] [--full-scan] "
        "[--skip-free-blocks]");
  }
  Session s(args);
  if (!LoadDatabase(s.ws, s.form, s.ui)) return kExitFailed;
  for (NodeId id : s.tree().Node(s.tree().Root()).children) {
    std::printf("%s\n", TerminalText(s.tree().Node(id).text).c_str());
  }
  return kExitOk;
}

int RunObjects(const Args& args) {
  const auto type = CategoryOfType(args.value("--type").value_or("table"));
  if (!args.value("--system") || args.positionals().size() != 1 || !type) {
    return Usage(kObjectsUsage);
  }
  Session s(args);
  s.form.CheckBox12 = args.flag("--dropped");
  if (!LoadDatabase(s.ws, s.form, s.ui)) return kExitFailed;
  const std::string& name = args.positionals().front();
  const auto user = s.user(name);
  if (!user) return Failed("no user " + name);
  const auto category = s.category(*user, *type);
  if (!category) return Failed("no category for user " + name);
  for (NodeId id : s.tree().Node(*category).children) {
    const TreeNode& node = s.tree().Node(id);
    std::printf("%s\t%d\n", TerminalText(node.text).c_str(), node.data);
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
  long long page = 1;
  if (auto text = args.value("--page")) {
    const auto number = ParseInteger(*text);
    if (!number || *number < 1) return Usage("--page takes a page number from 1");
    page = *number;
  }
  const std::string formatName = args.value("--format").value_or("tsv");
  if (formatName != "tsv" && formatName != "csv") return Usage("--format takes tsv or csv");
  const RowFormat format = formatName == "csv" ? RowFormat::kCsv : RowFormat::kTsv;
  const bool all = args.flag("--all");
  if (!args.value("--system") || (all && args.value("--page"))) {
    return Usage(kRowsUsage);
  }
  const std::optional<int> jobs = JobsFromArgs(args);
  if (!jobs) return Usage(kJobsUsage);
  if (args.value("--jobs") && !all) return Usage("--jobs goes with --all");

  Session s(args);
  s.form.CheckBox12 = args.flag("--dropped");
  if (all) {
    if (!LoadDatabase(s.ws, s.form, s.ui)) return kExitFailed;
    return WriteAllRows(s, args, *target, format, *jobs);
  }
  if (!LoadAndSelectTable(s.ws, s.form, s.ui, *target)) return kExitFailed;
  const StringGrid& grid = s.form.StringGrid1;
  WriteLine(FormatLine(GridLine(grid, 0), format));
  for (long long shown = 1; shown < page; ++shown) {
    if (!s.form.Button4Enabled) {
      return Failed("page " + std::to_string(page) + " is past the last page, " +
                    std::to_string(shown));
    }
    Button4Click(s.ws, s.form, s.ui);
    if (s.ui.reportedFailure()) return kExitFailed;
  }
  WritePageRows(grid, format, stdout);
  std::fflush(stdout);
  // Every row that could be read is out; the report says what could not.
  return FinishWithReports(s.ws, args, s.ui.reportedFailure() ? kExitFailed : kExitOk);
}

}  // namespace kestrel::cli
