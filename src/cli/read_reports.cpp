/*
 * Turns a command's read reports into stderr lines, an optional JSON file and the final exit
 * status.
 */
#include "cli/read_reports.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include "cli/database_session.h"

namespace kestrel::cli {

void AddReportOption(ArgSyntax& syntax) { syntax.valueOptions.insert("--report"); }

int FinishWithReports(const std::vector<ReadReport>& finished, const ReadReport* ongoing,
                      const Args& args, int exitCode, std::size_t from) {
  std::vector<const ReadReport*> tables;
  bool lost = false;
  // Reports of the same table and data object that follow each other collapse into the latest. For
  // example, reads A, A, B, A give A (the second), B, A.
  const auto take = [&tables](const ReadReport& report) {
    if (report.dictionaryTable) return;
    const bool again = !tables.empty() && tables.back()->table == report.table &&
                       tables.back()->dataObject == report.dataObject;
    if (again)
      tables.back() = &report;
    else
      tables.push_back(&report);
  };
  for (std::size_t i = from; i < finished.size(); ++i) take(finished[i]);
  if (ongoing) take(*ongoing);
  for (const ReadReport* report : tables) {
    PrintError("read " + report->summary());
    lost = lost || report->lostAny();
  }
  // Each kept report's JSON becomes one element of the array, one per line after the first.
  if (const auto path = args.value("--report")) {
    std::string json = "[";
    for (std::size_t i = 0; i < tables.size(); ++i) {
      json += (i ? ",\n " : "") + tables[i]->json();
    }
    json += "]\n";
    std::ofstream out(*path, std::ios::binary | std::ios::trunc);
    out << json;
    out.close();
    if (!out) {
      PrintError("cannot write the report to " + *path);
      // A failed write turns success into failure but keeps an exit code that already reports a
      // failure.
      return exitCode == kExitOk ? kExitFailed : exitCode;
    }
  }
  if (exitCode == kExitOk && lost) return kExitFailed;
  return exitCode;
}

}  // namespace kestrel::cli
