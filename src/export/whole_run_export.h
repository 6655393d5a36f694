// The whole-run export ("import all" in the window, load-all and dump-all on
// the command line): a table and every later table of its user, each into a
// dump file of its own in one folder (then, when asked, the import tool once
// per file, in order) or into the database. The face lists the tables and
// exports one at a time; this job asks, names the files, goes through the
// tables, keeps count of what went wrong and says how the run ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "export/export_prompt.h"
#include "export/table_dump_job.h"
#include "log/event_log.h"

namespace kestrel {

// What one table's load into the database did.
struct TableLoadOutcome {
  bool connected = true;   // false: no connection for this table (its dialog was cancelled)
  bool listed = true;      // false: its blocks could not be listed (the face told why)
  bool completed = false;  // every row was read and offered to the database
  bool cancelled = false;  // the user's cancel ended it
  std::int64_t failedRows = 0;
  std::int64_t lostBlocks = 0;
  std::string stopReason;  // what ended it early, when the face names it ("": see the log)
};

// The face's side of a run: its tables in order, and the export of one.
class WholeRunTables {
 public:
  virtual ~WholeRunTables() = default;
  virtual std::size_t count() const = 0;
  // The table's name as the user sees it; its dump file is named after it.
  virtual std::string caption(std::size_t k) const = 0;
  // Writes table k's dump file at path (see DumpTable).
  virtual DumpOutcome dump(std::size_t k, const std::string& path) = 0;
  // Inserts table k's rows into the database.
  virtual TableLoadOutcome load(std::size_t k) = 0;
  // True once the user asked to stop; asked before each table.
  virtual bool cancelRequested() const { return false; }
  // The import tool's connect string, asked once the dump files are written;
  // nullopt: the import tool is not run.
  virtual std::optional<std::string> importConnect() const { return std::nullopt; }
  // Table k's dump file goes to the import tool next.
  virtual void importing(std::size_t k, const std::string& path) { (void)k, (void)path; }
};

// The run's words and the ways the two faces have always differed.
struct WholeRunOptions {
  ExportTexts texts;
  std::string startTable;  // named in the question whether to begin
  DumpTableOptions dump;   // refusalNamesReason: how a refused file is told
  // A table whose blocks cannot be listed is one of the run's problems (the
  // command line); the window has told it when it happened and goes on.
  bool unlistedTableIsProblem = false;
  // A dump file the import tool could not be started for is named by its
  // path (the command line) rather than by its table.
  bool importProblemNamesFile = false;
  // A run without tables ends without a word (the window).
  bool quietWithoutTables = false;
};

enum class WholeRunEnd {
  kNotStarted,    // a question was answered No, backed out of, or no folder chosen
  kDone,          // every table whole (or nobody to tell: see quietWithoutTables)
  kWithProblems,  // it went through, but not every table is complete (told)
  kStopped,       // a dump file could not be made or written: the run ended there (told)
  kCancelled,     // the user stopped it (told how far it got)
};

// Asks whether to begin from options.startTable, then Yes (dump files) or No
// (the database), for dump files the folder; then exports tables 0.. in
// order. Dump files: each named after its table (UniqueDumpFileName: a name
// an earlier table of the run took gets _2, _3, … and the closing words say
// so); a file that cannot be made or written ends the run; afterwards the
// import tool runs once per file written, one after another (its exit status
// is logged, not judged; one it could not be started for is a problem). The
// closing words go through the prompt: done, what went wrong with single
// tables, or how far a cancelled run got.
WholeRunEnd RunWholeExport(ExportPrompt& prompt, WholeRunTables& tables,
                           const WholeRunOptions& options, const EventLog& log);

}  // namespace kestrel
