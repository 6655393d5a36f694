// Making, writing, closing and judging a table's dump file.
#include "export/table_dump_job.h"

#include <filesystem>

#include "export/table_dump.h"

namespace kestrel {

bool TableDumpWriter::create() {
  Result<std::unique_ptr<DumpFile>> created = DumpFile::Create(path_);
  if (!created.ok()) {
    log_.write(created.status().message());
    refused_ = created.status().message();
    return false;
  }
  file_ = std::move(created.value());
  return true;
}

bool TableDumpWriter::write(const DumpRead& read) {
  if (!file_ && (!refused_.empty() || !create())) return false;
  if (file_->headerWritten) {
    log_.write("dump " + path_ + ": a second table is not written into it");
    return false;
  }
  script_ = WriteDumpHead(*file_, read.tableName, read.table.columns, read.db, read.charsetTable,
                          read.log);
  RowReadSettings settings = read.settings;
  settings.dumpRecords = true;
  // The user's stop is told apart from a write error when the file is judged.
  settings.stop = [this, stop = read.settings.stop] {
    cancelled_ = stop && stop();
    return cancelled_;
  };
  DumpRecordSink sink(*file_);
  const bool whole = ReadTableRows(read.db.files, read.table, read.blocks, settings, read.log,
                                   read.report, sink).ok();
  lostBlocks_ = read.report.lostBlocks();
  if (whole) WriteDumpTrailer(*file_);
  return whole && !file_->failed();
}

void TableDumpWriter::removeFile(const std::string& why) {
  file_->close();
  std::error_code error;
  std::filesystem::remove(file_->path(), error);
  log_.write("dump " + file_->path() + ": " + why + ", file removed");
}

DumpOutcome TableDumpWriter::finish() {
  DumpOutcome outcome;
  outcome.path = path_;
  outcome.lostBlocks = lostBlocks_;
  if (!refused_.empty()) {
    outcome.end = DumpEnd::kFileRefused;
    outcome.error = refused_;
    return outcome;
  }
  if (!file_) return outcome;  // kNotRead: made only once the table was listed
  if (!file_->headerWritten && !file_->failed()) {
    // No table was chosen, or its block list could not be built (already
    // told). An empty file helps nobody.
    removeFile("no table was read");
    return outcome;
  }
  const bool stoppedEarly = file_->headerWritten && !file_->trailerWritten;
  if (stoppedEarly && cancelled_) {
    // A dump cut short by the user is not mistaken for a whole one later.
    removeFile("the export was cancelled");
    outcome.end = DumpEnd::kCancelled;
    return outcome;
  }
  // A read that ended early still gets its trailer, so the import tool can
  // load the rows that were read.
  if (stoppedEarly && !file_->failed()) WriteDumpTrailer(*file_);
  file_->close();
  if (file_->failed()) {
    log_.write("dump export failed: " + file_->error());
    outcome.end = DumpEnd::kWriteFailed;
    outcome.error = file_->error();
  } else if (stoppedEarly) {
    log_.write("dump " + file_->path() + " is incomplete: the table read stopped early");
    outcome.end = DumpEnd::kIncomplete;
  } else {
    outcome.end = DumpEnd::kWhole;
  }
  return outcome;
}

DumpOutcome DumpTable(const std::string& path, DumpTableReader& reader,
                      const DumpTableOptions& options, const EventLog& log) {
  TableDumpWriter writer(path, log);
  if (!options.createBeforeRead || writer.create()) reader.readInto(writer);
  return writer.finish();
}

std::string DumpProblemMessage(const DumpOutcome& outcome) {
  switch (outcome.end) {
    case DumpEnd::kWriteFailed:
      return "Export failed, the dump file is not usable: " + outcome.error;
    case DumpEnd::kIncomplete:
      return "The dump file " + outcome.path +
             " is incomplete: reading the table stopped at a block that could not be read; it "
             "holds the rows read before that block";
    case DumpEnd::kCancelled:
      return "The export was cancelled; the unfinished dump file " + outcome.path + " was removed";
    default:
      return "";
  }
}

std::string RefusedFileMessage(const ExportTexts& texts, const DumpOutcome& outcome,
                               const DumpTableOptions& options) {
  return options.refusalNamesReason ? texts.fileOpenError + ": " + outcome.error
                                    : texts.fileOpenError;
}

std::optional<DumpOutcome> ExportTableDump(ExportPrompt& prompt, const ExportTexts& texts,
                                           const std::string& caption, DumpTableReader& reader,
                                           const DumpTableOptions& options, const EventLog& log) {
  const std::optional<std::string> folder = prompt.chooseFolder();
  if (!folder) return std::nullopt;
  const DumpOutcome outcome =
      DumpTable(*folder + "/" + DumpFileNameFor(caption), reader, options, log);
  if (outcome.end == DumpEnd::kFileRefused) {
    prompt.tell(RefusedFileMessage(texts, outcome, options));
  } else if (!DumpProblemMessage(outcome).empty()) {
    prompt.tell(DumpProblemMessage(outcome));
  }
  return outcome;
}

}  // namespace kestrel
