// The dump command: the engine reads the table's stored rows straight into
// DIR/TABLE.dmp, with as many threads as asked, in the table's order.
#include "cli/dump_command.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/database_session.h"
#include "cli/opened_database.h"
#include "cli/read_reports.h"
#include "cli/terminal_text.h"
#include "export/charset_file.h"
#include "export/dump_file.h"
#include "export/dump_names.h"
#include "export/table_dump.h"
#include "shell/settings.h"

namespace kestrel::cli {
namespace {

constexpr const char* kDumpUsage =
    "usage: kestrel-cli dump --system FILE [--user FILE ...] [--full-scan] [--skip-free-blocks] "
    "USER.TABLE|--obj N [--dropped] --dir DIR [--jobs N] [--report FILE]";

// The character-set table the dump header's IDs come from; without it the
// dump is still written, with character-set IDs 0.
std::vector<std::string> CharsetTableOrWarn(const OpenedDatabase& opened) {
  std::vector<std::string> table;
  std::vector<std::string> problems;
  const Status loaded = ReadCharsetTable(table, Settings::FromEnvironment().charsetKey,
                                         opened.log, CharsetFileCandidates(), &problems);
  for (const std::string& problem : problems) PrintError("warning: " + problem);
  if (!loaded.ok()) {
    PrintError("warning: " + loaded.message() + "; the dump gets character-set IDs 0");
  }
  return table;
}

}  // namespace

ArgSpec DumpArgSpec() {
  ArgSpec spec = DatabaseArgSpec();
  spec.valueOptions.insert({"--dir", "--obj", "--report", "--jobs"});
  spec.flags.insert("--dropped");
  return spec;
}

int RunDump(const Args& args) {
  const auto dir = args.value("--dir");
  std::string why;
  const auto target = TableTargetFromArgs(args, why);
  if (!target || !args.value("--system") || !dir) {
    if (!target) PrintError(why);
    PrintError(kDumpUsage);
    return kExitUsage;
  }
  const std::optional<int> jobs = JobsFromArgs(args);
  if (!jobs) {
    PrintError(kJobsUsage);
    return kExitUsage;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(*dir, error)) {
    PrintError("no folder " + *dir);
    return kExitFailed;
  }

  OpenedDatabase opened;
  const std::vector<std::string> charsetTable = CharsetTableOrWarn(opened);
  if (!OpenDatabaseFromArgs(args, opened)) return kExitFailed;
  std::string caption;
  const auto table = FindTargetTable(opened, *target, args.flag("--dropped"), &caption);
  if (!table) return kExitFailed;
  ReadReport report;
  std::vector<std::int64_t> blocks;
  if (!ListBlocksOf(opened, *table, report, blocks)) return kExitFailed;

  const std::string path = *dir + "/" + DumpFileNameFor(caption);
  auto created = DumpFile::Create(path);
  if (!created.ok()) {
    opened.log.write(created.status().message());
    PrintError(opened.text(Msg::kFileOpenError) + ": " + created.status().message());
    return kExitFailed;
  }
  DumpFile& file = *created.value();
  WriteDumpHead(file, caption, table->columns, opened.db, charsetTable, opened.log);
  RowReadSettings settings = opened.readSettings(*jobs);
  settings.dumpRecords = true;
  DumpRecordSink sink(file);
  ReadTableRows(opened.db.files, *table, blocks, settings, opened.log, opened.messages, report,
                sink);
  report.finished = true;
  opened.log.write("read report " + report.summary());
  opened.reports.push_back(report);
  if (!file.failed()) WriteDumpTrailer(file);
  file.close();
  if (file.failed()) {
    opened.log.write("dump export failed: " + file.error());
    PrintError("Export failed, the dump file is not usable: " + file.error());
    return FinishWithReports(opened.reports, nullptr, args, kExitFailed);
  }
  opened.log.write(opened.text(Msg::kImportSuccess) + caption);
  std::printf("%s\n", TerminalText(path).c_str());
  std::fflush(stdout);
  return FinishWithReports(opened.reports, nullptr, args, kExitOk);
}

}  // namespace kestrel::cli
