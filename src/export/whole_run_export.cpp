// The whole-run export: the questions, the tables one after another, the
// import tool over the dump files, and the closing words.
#include "export/whole_run_export.h"

#include <set>
#include <vector>

#include "common/trim.h"
#include "export/dump_names.h"
#include "export/import_tool.h"
#include "rows/read_report.h"

namespace kestrel {
namespace {

// A dump file the run wrote.
struct WrittenDump {
  std::size_t table;
  std::string caption;
  std::string path;
};

std::string LostBlocksProblem(const std::string& caption, std::int64_t lost) {
  return caption + ": " + LostBlocksText(lost) + " (see the log)";
}

std::string UnlistedProblem(const std::string& caption) {
  return caption + ": its blocks could not be listed (see the log)";
}

// The run's state as it goes through the tables.
class Run {
 public:
  Run(ExportPrompt& prompt, WholeRunTables& tables, const WholeRunOptions& options,
      const EventLog& log)
      : prompt_(prompt), tables_(tables), options_(options), log_(log) {}

  WholeRunEnd go(bool toDumpFiles, const std::string& folder) {
    const std::size_t count = tables_.count();
    for (std::size_t k = 0; k < count; ++k) {
      const std::string caption = tables_.caption(k);
      if (tables_.cancelRequested()) {
        cancelledAt_ = caption;
        break;
      }
      if (toDumpFiles) {
        const std::optional<WholeRunEnd> stopped = dumpTable(k, caption, folder);
        if (stopped) return *stopped;
      } else {
        loadTable(k, caption);
      }
      if (!cancelledAt_.empty()) break;
      ++done_;
    }
    if (!cancelledAt_.empty()) return cancelled(count);
    if (toDumpFiles) runImports();
    if (count == 0 && options_.quietWithoutTables) return WholeRunEnd::kDone;
    if (!toDumpFiles && !anyConnected_) return WholeRunEnd::kDone;  // every dialog was cancelled
    if (!problems_.empty()) {
      std::string text = "The export ended, but not every table is complete:";
      for (const std::string& problem : problems_) text += "\n" + problem;
      prompt_.tell(text + renameLines());
      return WholeRunEnd::kWithProblems;
    }
    prompt_.tellDone(options_.texts.importSuccess + renameLines());
    return WholeRunEnd::kDone;
  }

 private:
  // One table into its dump file; the run's end when the file could not be
  // made or written (a disk that refuses one file refuses the next).
  std::optional<WholeRunEnd> dumpTable(std::size_t k, const std::string& caption,
                                       const std::string& folder) {
    const std::string fileName = UniqueDumpFileName(caption, takenNames_);
    const DumpOutcome dump = tables_.dump(k, folder + "/" + fileName);
    switch (dump.end) {
      case DumpEnd::kFileRefused:
        prompt_.tell(RefusedFileMessage(options_.texts, dump, options_.dump));
        return WholeRunEnd::kStopped;
      case DumpEnd::kWriteFailed:
        prompt_.tell(DumpProblemMessage(dump));
        return WholeRunEnd::kStopped;
      case DumpEnd::kCancelled:
        cancelledAt_ = caption;
        fileRemoved_ = true;
        return std::nullopt;
      case DumpEnd::kNotRead:
        if (options_.unlistedTableIsProblem) problems_.push_back(UnlistedProblem(caption));
        return std::nullopt;
      case DumpEnd::kIncomplete:
        problems_.push_back(DumpProblemMessage(dump));
        break;
      case DumpEnd::kWhole:
        break;
    }
    written_.push_back({k, caption, dump.path});
    if (const std::string usual = DumpFileNameFor(caption); fileName != usual) {
      renamed_.push_back(caption + ": written to " + fileName + ", as an earlier table of " +
                         "this run was written to " + usual);
      log_.write("dump of " + caption + " written to " + dump.path + ": " + usual +
                 " holds an earlier table of the run");
    }
    if (dump.lostBlocks > 0) problems_.push_back(LostBlocksProblem(caption, dump.lostBlocks));
    return std::nullopt;
  }

  void loadTable(std::size_t k, const std::string& caption) {
    const TableLoadOutcome load = tables_.load(k);
    anyConnected_ = anyConnected_ || load.connected;
    if (load.cancelled) {
      cancelledAt_ = caption;
      return;
    }
    if (!load.listed) {
      problems_.push_back(UnlistedProblem(caption));
      return;
    }
    if (load.lostBlocks > 0 && load.connected) {
      problems_.push_back(LostBlocksProblem(caption, load.lostBlocks));
    }
    if (load.failedRows > 0) {
      problems_.push_back(caption + ": " + std::to_string(load.failedRows) +
                          " rows could not be inserted (see the log)");
    } else if (!load.completed && load.connected) {
      problems_.push_back(caption + ": the export did not complete" +
                          (load.stopReason.empty() ? " (see the log)" : ": " + load.stopReason));
    }
  }

  // Nothing more is written or imported: says how far the run got.
  WholeRunEnd cancelled(std::size_t count) {
    std::string text = "The export was cancelled at " + cancelledAt_ + ": " +
                       std::to_string(done_) + " of " + std::to_string(count) +
                       " tables were exported before it";
    if (fileRemoved_) text += "; the unfinished dump file of " + cancelledAt_ + " was removed";
    for (const std::string& problem : problems_) text += "\n" + problem;
    log_.write(text);
    prompt_.tell(text + renameLines());
    return WholeRunEnd::kCancelled;
  }

  // The import tool once per dump file, each after the one before ended.
  void runImports() {
    const std::optional<std::string> connectText = tables_.importConnect();
    if (!connectText) return;
    const std::string connect(TrimControls(*connectText));
    for (const WrittenDump& dump : written_) {
      tables_.importing(dump.table, dump.path);
      Result<int> ran = RunImportTool(connect, dump.path);
      if (ran.ok()) {
        log_.write("imp " + dump.path + " ended with status " + std::to_string(ran.value()));
      } else {
        log_.write("imp not run for " + dump.path + ": " + ran.status().message());
        const std::string& named = options_.importProblemNamesFile ? dump.path : dump.caption;
        problems_.push_back(named + ": the import tool was not run: " + ran.status().message());
      }
    }
  }

  // The closing lines that tell which tables went to a file of another name.
  std::string renameLines() const {
    std::string text;
    for (const std::string& line : renamed_) text += "\n" + line;
    return text;
  }

  ExportPrompt& prompt_;
  WholeRunTables& tables_;
  const WholeRunOptions& options_;
  const EventLog& log_;
  std::vector<WrittenDump> written_;   // the dump files written, in order
  std::vector<std::string> renamed_;   // tables whose file name an earlier table took
  std::set<std::string> takenNames_;   // file names this run has used
  std::vector<std::string> problems_;  // what went wrong with single tables
  bool anyConnected_ = false;          // false: every connection dialog was cancelled
  std::string cancelledAt_;            // the table the user's cancel stopped, if any
  std::size_t done_ = 0;               // tables the run went through whole
  bool fileRemoved_ = false;           // the cancelled table's unfinished dump file was removed
};

}  // namespace

WholeRunEnd RunWholeExport(ExportPrompt& prompt, WholeRunTables& tables,
                           const WholeRunOptions& options, const EventLog& log) {
  const ExportTexts& texts = options.texts;
  if (!prompt.askYesNo(texts.beginFromTable + options.startTable + texts.toImport)) {
    return WholeRunEnd::kNotStarted;
  }
  const std::optional<bool> toDumpFiles = prompt.askYesNoOrCancel(texts.dumpOrDatabase);
  if (!toDumpFiles) return WholeRunEnd::kNotStarted;  // backing out chooses neither
  std::string folder;
  if (*toDumpFiles) {
    const std::optional<std::string> chosen = prompt.chooseFolder();
    if (!chosen) return WholeRunEnd::kNotStarted;
    folder = *chosen;
  }
  return Run(prompt, tables, options, log).go(*toDumpFiles, folder);
}

}  // namespace kestrel
