// A table's dump file from the engine's read: the header with the database's
// character-set IDs, the table section, the row records in table order as
// the read hands them over, and the trailer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dictionary/dictionary_records.h"
#include "engine/database.h"
#include "engine/table_rows.h"
#include "export/dump_file.h"
#include "log/event_log.h"

namespace kestrel {

// Writes the header (the IDs of db's NLS_CHARACTERSET and
// NLS_NCHAR_CHARACTERSET in charsetTable, 0 for a name it does not list) and
// the table section of tableName and columns; names go out in the database
// character set. Names that had to be changed are logged. Returns the script
// form of the CREATE TABLE statement. A write error is kept by the file.
std::string WriteDumpHead(DumpFile& file, const std::string& tableName,
                          const std::vector<Trdsyscolumns>& columns, const LoadedDatabase& db,
                          const std::vector<std::string>& charsetTable, const EventLog& log);

// Writes the trailer and closes the file.
void WriteDumpTrailer(DumpFile& file);

// Row records into an open dump file, in table order. The read stops when
// the file cannot be written.
class DumpRecordSink : public RowBatchSink {
 public:
  explicit DumpRecordSink(DumpFile& file) : file_(file) {}
  std::unique_ptr<RunOutput> startRun() const override;
  bool takeRun(RunOutput& run) override;

 private:
  DumpFile& file_;
};

}  // namespace kestrel
