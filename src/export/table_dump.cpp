/*
 * Writes one table's dump in three steps. WriteDumpHead writes the header with the two
 * character-set IDs and the table section, encodes names into stored text and logs each name,
 * character or type it had to change. During the read, DumpRecordSink gives each run its own
 * RecordRun buffer and appends each run's records to the file in the order the read hands them
 * over. WriteDumpTrailer then writes the trailer, marks the file and closes it.
 */
#include "export/table_dump.h"

#include "export/charset_file.h"
#include "export/dump_header.h"
#include "export/dump_table_section.h"
#include "export/table_script.h"
#include "rows/database_text.h"

namespace kestrel {
namespace {

// One run's records, made on the thread that read it.
class RecordRun : public RunOutput {
 public:
  ByteBuffer records;
  // Decoded rows are ignored; only the raw records reach the dump.
  void addRow(const DecodedRow&) override {}
  void addRecord(Bytes record) override {
    records.append(record);
  }
  ByteBuffer* recordBuffer() override { return &records; }
  bool emptyForReuse() override {
    records.clear();
    return true;
  }
};

}  // namespace

std::string WriteDumpHead(DumpFile& file, const std::string& tableName,
                          const std::vector<Trdsyscolumns>& columns, const LoadedDatabase& db,
                          const std::vector<std::string>& charsetTable, const EventLog& log) {
  const std::uint16_t databaseId = CharsetIdOf(charsetTable, db.nlsCharacterSet);
  const std::uint16_t nationalId = CharsetIdOf(charsetTable, db.nlsNcharCharacterSet);
  // An unlisted set still gets ID 0 in the header, and this log line is the only sign of it.
  if (databaseId == 0 || nationalId == 0) {
    log.write("dump " + file.path() + ": character set " + db.nlsCharacterSet + " / " +
              db.nlsNcharCharacterSet + " not in the character-set table, ID 0 written");
  }
  file.write(DumpHeader(databaseId, nationalId));

  // Names go out in the set the header names, as the database holds them;
  // without an ID there, in the set they were read in.
  const std::int32_t textCharset = databaseId != 0 ? databaseId : db.dictionary.textCharsetId;
  std::size_t unmapped = 0;
  // unmapped is captured by reference, so it counts characters across every name this encoder
  // turns into stored text.
  const DumpTextEncoder encode = [&](std::string_view utf8) {
    return Utf8AsStoredText(textCharset, utf8, db.charsets, &unmapped);
  };

  ScriptNotes scriptNotes;
  std::string script = TableScript(tableName, columns, ScriptForm::kScript, &scriptNotes);
  DumpSectionNotes notes;
  file.write(DumpTableSection(tableName, script, columns, &notes, encode));
  if (unmapped > 0) {
    log.write("dump " + file.path() + ": " + std::to_string(unmapped) +
              " characters of its names have no bytes in character set " +
              std::to_string(textCharset) + "; written as '?'");
  }
  for (const std::string& name : notes.replacedNames) {
    log.write("dump " + file.path() + ": name \"" + name +
              "\" is empty or holds a double quote, NUL or line break; written with '_'");
  }
  for (const std::string& column : scriptNotes.unknownTypes) {
    log.write("dump " + file.path() + ": column " + column + " declared VARCHAR2(4000)");
  }
  file.headerWritten = true;
  return script;
}

void WriteDumpTrailer(DumpFile& file) {
  file.write(DumpTrailer());
  file.trailerWritten = true;
  file.close();
}

std::unique_ptr<RunOutput> DumpRecordSink::startRun() const {
  return std::make_unique<RecordRun>();
}

bool DumpRecordSink::takeRun(RunOutput& run) {
  // The cast holds because startRun only ever makes RecordRun objects.
  const ByteBuffer& records = static_cast<RecordRun&>(run).records;
  if (!records.empty()) file_.write(records.bytes());
  // Returns false once the file has failed, which stops the read.
  return !file_.failed();
}

}  // namespace kestrel
