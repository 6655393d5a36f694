// One table's export dump file, written from the engine's read; the window
// and the command line both dump a table through this job. The file is made
// new at its path, the face reads the table into it (header and table
// section, the rows' records in table order, the trailer), and the job then
// closes and judges it. An empty file and one whose read the user stopped
// are removed, so a half dump is never taken for a whole one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/database.h"
#include "engine/table_rows.h"
#include "engine/table_to_read.h"
#include "export/dump_file.h"
#include "export/dump_names.h"
#include "export/export_prompt.h"
#include "log/event_log.h"
#include "rows/read_report.h"

namespace kestrel {

// How a table's dump ended.
enum class DumpEnd {
  kWhole,        // header, the rows of every listed block and the trailer written
  kNotRead,      // nothing was read into it (no table, or its blocks could not be
                 // listed); no file is left of it
  kFileRefused,  // the file could not be made (error says why)
  kIncomplete,   // the read ended early, neither stopped by the user nor by a
                 // write error; the trailer was added after the rows read
  kWriteFailed,  // a write failed; the file is not usable (error names it)
  kCancelled,    // the user stopped the read; the unfinished file was removed
};

struct DumpOutcome {
  DumpEnd end = DumpEnd::kNotRead;
  std::string path;
  std::string error;            // kFileRefused, kWriteFailed
  std::int64_t lostBlocks = 0;  // listed blocks whose rows could not be read
};

// How each face has always gone about a dump.
struct DumpTableOptions {
  // Make the file before the table is read (the window: a file that cannot
  // be made is told before any reading) instead of once its blocks are listed
  // (the command line: a table that cannot be listed leaves a file already
  // at the path as it was).
  bool createBeforeRead = false;
  // A file that cannot be made is told with its reason after the face's
  // "file open error" words (the command line), not with those words alone.
  bool refusalNamesReason = false;
};

// The table as the face hands it to the dump once its blocks are listed.
struct DumpRead {
  const LoadedDatabase& db;  // the files, the character sets and their names
  const TableToRead& table;
  const std::string& tableName;  // the name the dump's statements give it
  std::span<const std::int64_t> blocks;
  // The face's read settings. settings.stop is the user's cancel: when it
  // ends the read the unfinished file is removed. Records are asked for here.
  RowReadSettings settings;
  const std::vector<std::string>& charsetTable;  // plain "id|name|" lines
  const EventLog& log;
  ReadReport& report;  // what the read counts is added to it
};

class DumpTableReader;

// The dump file of one table while the face reads the table into it.
class TableDumpWriter {
 public:
  // Writes the header (the IDs of the database's character sets in
  // charsetTable, 0 for one it does not list) and the table section, the
  // records of the rows of read.blocks in their order and, when the read got
  // through the whole list, the trailer. Makes the file first when it was not
  // made before the read. False when the file could not be made or written,
  // or the read was stopped; call once.
  bool write(const DumpRead& read);
  // The script form of the CREATE TABLE statement in the table section.
  const std::string& script() const { return script_; }
  // The file could not be made (once the table was listed): nothing was read.
  bool fileRefused() const { return !refused_.empty(); }

 private:
  friend DumpOutcome DumpTable(const std::string& path, DumpTableReader& reader,
                               const DumpTableOptions& options, const EventLog& log);
  TableDumpWriter(std::string path, const EventLog& log) : path_(std::move(path)), log_(log) {}
  bool create();
  DumpOutcome finish();
  void removeFile(const std::string& why);

  std::string path_;
  const EventLog& log_;
  std::unique_ptr<DumpFile> file_;
  std::string refused_;  // why the file could not be made
  std::string script_;
  bool cancelled_ = false;
  std::int64_t lostBlocks_ = 0;
};

// The face's side of a dump: finding the table and reading it.
class DumpTableReader {
 public:
  virtual ~DumpTableReader() = default;
  // Finds the table and lists its blocks, then calls writer.write() once with
  // them. Leaves the writer alone when there is no table to read or its blocks
  // cannot be listed, having told the user why.
  virtual void readInto(TableDumpWriter& writer) = 0;
};

// Writes the dump file of the table reader reads at path, and tells how it
// ended. Logs anything but a whole dump; never leaves an empty or cancelled
// file behind.
DumpOutcome DumpTable(const std::string& path, DumpTableReader& reader,
                      const DumpTableOptions& options, const EventLog& log);

// The message telling the user what an incomplete, failed or cancelled dump
// holds ("" for the other ends, which the callers word themselves).
std::string DumpProblemMessage(const DumpOutcome& outcome);
// The message telling the user that the file could not be made.
std::string RefusedFileMessage(const ExportTexts& texts, const DumpOutcome& outcome,
                               const DumpTableOptions& options);

// The data export's dump of one table: the folder from the prompt, then the
// table's dump file there, named after caption (DumpFileNameFor). A refused
// file and a dump that is not whole are told through the prompt; a whole dump
// and a table that was not read are left to the face to word. nullopt when
// no folder was chosen.
std::optional<DumpOutcome> ExportTableDump(ExportPrompt& prompt, const ExportTexts& texts,
                                           const std::string& caption, DumpTableReader& reader,
                                           const DumpTableOptions& options, const EventLog& log);

}  // namespace kestrel
