// The dump file's header, table section and trailer, written from the workspace.
#include "shell/dump_writer.h"

#include "shell/charset_table.h"
#include "export/dump_file.h"
#include "export/dump_header.h"
#include "export/dump_table_section.h"
#include "export/table_script.h"
#include "rows/database_text.h"

namespace kestrel {

void WriteDumpHeader(Workspace& ws, const MainFormModel& form) {
  if (!ws.dumpStream) {
    ws.log.write("dump header of " + form.Label8 + " not written: no dump file is open");
    return;
  }
  DumpFile& file = *ws.dumpStream;
  const std::uint16_t databaseId = CharsetIdOf(ws.charsetTable, ws.nlsCharacterSet);
  const std::uint16_t nationalId = CharsetIdOf(ws.charsetTable, ws.nlsNcharCharacterSet);
  if (databaseId == 0 || nationalId == 0) {
    ws.log.write("dump " + file.path() + ": character set " + ws.nlsCharacterSet + " / " +
                 ws.nlsNcharCharacterSet + " not in the character-set table, ID 0 written");
  }
  file.write(DumpHeader(databaseId, nationalId));

  // Names go out in the set the header names, as the database holds them;
  // without an ID there, in the set they were read in.
  const std::int32_t textCharset = databaseId != 0 ? databaseId : ws.dictionary.textCharsetId;
  std::size_t unmapped = 0;
  const DumpTextEncoder encode = [&](std::string_view utf8) {
    return Utf8AsStoredText(textCharset, utf8, ws.charsets, &unmapped);
  };

  ScriptNotes scriptNotes;
  ws.tableScript = TableScript(form.Label8, ws.columns, ScriptForm::kScript, &scriptNotes);
  DumpSectionNotes notes;
  file.write(DumpTableSection(form.Label8, ws.tableScript, ws.columns, &notes, encode));
  if (unmapped > 0) {
    ws.log.write("dump " + file.path() + ": " + std::to_string(unmapped) +
                 " characters of its names have no bytes in character set " +
                 std::to_string(textCharset) + "; written as '?'");
  }
  for (const std::string& name : notes.replacedNames) {
    ws.log.write("dump " + file.path() + ": name \"" + name +
                 "\" is empty or holds a double quote, NUL or line break; written with '_'");
  }
  for (const std::string& column : scriptNotes.unknownTypes) {
    ws.log.write("dump " + file.path() + ": column " + column + " declared VARCHAR2(4000)");
  }
  file.headerWritten = true;
}

void WriteDumpTrailer(Workspace& ws) {
  if (ws.dumpStream) WriteDumpTrailer(*ws.dumpStream);
}

void WriteDumpTrailer(DumpFile& file) {
  file.write(DumpTrailer());
  file.trailerWritten = true;
  file.close();
}

}  // namespace kestrel
