// script and source: find the object by the dictionary's queries, then write
// its CREATE TABLE script, or its stored code read from SOURCE$ by the engine.
#include "cli/export_commands.h"

#include <kestrel/value_text.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/database_session.h"
#include "cli/opened_database.h"
#include "dictionary/dictionary_queries.h"
#include "export/stored_code_text.h"
#include "export/table_script.h"
#include "export/text_file.h"

namespace kestrel::cli {
namespace {

constexpr const char* kScriptUsage =
    "usage: kestrel-cli script --system FILE [--user FILE ...] [--full-scan] "
    "[--skip-free-blocks] USER.TABLE [--obj N] [--out FILE]";
constexpr const char* kSourceUsage =
    "usage: kestrel-cli source --system FILE [--user FILE ...] [--full-scan] "
    "[--skip-free-blocks] USER.NAME [--obj N] --out FILE";

struct Target {
  std::string user;
  std::string name;
  std::optional<std::int32_t> objNo;
};

// USER.NAME and --obj N; nullopt on misuse.
std::optional<Target> ParseTarget(const Args& args) {
  if (!NamesDatafiles(args) || args.positionals().size() != 1) return std::nullopt;
  const std::string& qualified = args.positionals().front();
  const auto dot = qualified.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == qualified.size()) return std::nullopt;
  Target target{qualified.substr(0, dot), qualified.substr(dot + 1), std::nullopt};
  if (auto text = args.value("--obj")) {
    const auto number = ParseDecimal<long long>(*text);
    if (!number || *number < 0 || *number > INT32_MAX) return std::nullopt;
    target.objNo = static_cast<std::int32_t>(*number);
  }
  return target;
}

// The user: its exact name, else the user whose name is name in upper case
// (Oracle keeps unquoted names in upper case; of several so named, the last
// USER$ entry).
const Trduser* FindUser(const Dictionary& dictionary, const std::string& name) {
  if (const auto exact = UsersNamed(dictionary, name); !exact.empty()) return exact.front();
  const auto upper = UsersNamed(dictionary, UpperAscii(name));
  return upper.empty() ? nullptr : upper.back();
}

// The one object the arguments name among the user's objects of the given
// types (not in the recycle bin); prints why and returns nullptr when there
// is none or more than one.
const Trdsysobjects* FindObject(const Dictionary& dictionary, const Target& target,
                                std::initializer_list<std::int32_t> types, const char* kind) {
  const Trduser* user = FindUser(dictionary, target.user);
  if (!user) {
    PrintError("no user " + target.user);
    return nullptr;
  }
  std::vector<const Trdsysobjects*> found;
  for (std::int32_t type : types) {
    for (const Trdsysobjects* object :
         ObjectsNamed(dictionary, user->userNo, target.name, type, false)) {
      if (!target.objNo || object->objNo == *target.objNo) found.push_back(object);
    }
  }
  const std::string shown = target.user + "." + target.name;
  if (found.empty()) {
    PrintError(std::string("no ") + kind + " " + shown);
    return nullptr;
  }
  if (found.size() > 1) {
    std::string why =
        std::to_string(found.size()) + " objects are named " + shown + " (object numbers";
    for (const Trdsysobjects* object : found) why += " " + std::to_string(object->objNo);
    PrintError(why + "); name one with --obj N");
    return nullptr;
  }
  return found.front();
}

// SOURCE$'s lines of object objNo in line order, read by the engine; nullopt
// with the reason printed when SOURCE$ is not in the dictionary or a line
// number is not a number.
std::optional<std::vector<DecodedRow>> SourceLinesOf(OpenedDatabase& opened, std::int32_t objNo) {
  std::optional<TableToRead> source =
      FindTableToRead(opened.db.dictionary, kSourceTableObjNo);
  if (!source || source->columns.size() < 3) {
    const std::string what = !source ? "no TAB$ record" : "fewer than 3 COL$ columns";
    PrintError("The stored-source table (object " + std::to_string(kSourceTableObjNo) +
               ") is not in the loaded dictionary (" + what + "); nothing was exported.");
    return std::nullopt;
  }
  ReadReport report;
  std::vector<std::int64_t> blocks;
  if (!ListBlocksOf(opened, *source, report, blocks)) return std::nullopt;
  KeptRowsSink sink;
  (void)ReadTableRows(opened.db.files, *source, blocks, opened.readSettings(1), opened.log, report,
                sink);
  report.finished = true;
  opened.log.write("read report " + report.summary());
  opened.reports.push_back(report);

  std::vector<std::pair<std::int64_t, DecodedRow>> numbered;
  for (DecodedRow& row : sink.rows) {
    if (row.size() < 3 || ParseDecimal<long long>(ValueText(row[0])) != objNo) continue;
    const std::string lineText = ValueText(row[1]);
    const auto line = ParseDecimal<long long>(lineText);
    if (!line) {
      PrintError("'" + lineText + "' is not a valid integer value");
      return std::nullopt;
    }
    numbered.emplace_back(*line, std::move(row));
  }
  std::stable_sort(numbered.begin(), numbered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<DecodedRow> lines;
  for (auto& [number, row] : numbered) lines.push_back(std::move(row));
  return lines;
}

}  // namespace

ArgSyntax ScriptArgSyntax() {
  ArgSyntax syntax = DatabaseArgSyntax();
  syntax.valueOptions.insert({"--out", "--obj"});
  return syntax;
}

ArgSyntax SourceArgSyntax() { return ScriptArgSyntax(); }

int RunScript(const Args& args) {
  const auto target = ParseTarget(args);
  if (!target) {
    PrintError(kScriptUsage);
    return kExitUsage;
  }
  OpenedDatabase opened;
  if (!OpenDatabaseFromArgs(args, opened)) return kExitFailed;
  const Trdsysobjects* table =
      FindObject(opened.db.dictionary, *target, {kObjectTypeTable}, "table");
  if (!table) return kExitFailed;
  const std::vector<Trdsyscolumns> columns =
      LoadColumnDefinitions(opened.db.dictionary, table->objNo);
  ScriptNotes notes;
  const std::string text = TableScript(table->name, columns, ScriptForm::kFile, &notes);
  LogScriptNotes(opened.log, notes);
  const std::optional<std::string> out = args.value("--out");
  if (!out) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
  }
  const Status written = WriteTextFile(*out, text);
  if (!written.ok()) {
    opened.log.write(written.message());
    PrintError(written.message());
    return kExitFailed;
  }
  return kExitOk;
}

int RunSource(const Args& args) {
  const auto target = ParseTarget(args);
  const std::optional<std::string> out = args.value("--out");
  if (!target || !out) {
    PrintError(kSourceUsage);
    return kExitUsage;
  }
  OpenedDatabase opened;
  if (!OpenDatabaseFromArgs(args, opened)) return kExitFailed;
  const Trdsysobjects* object =
      FindObject(opened.db.dictionary, *target,
                 {kObjectTypeProcedure, kObjectTypeFunction, kObjectTypeTrigger},
                 "procedure, function or trigger");
  if (!object) return kExitFailed;
  // The file is made first, so a path that cannot be written is said before the read.
  if (const Status created = WriteTextFile(*out, ""); !created.ok()) {
    PrintError(created.message());
    return kExitFailed;
  }
  const auto rows = SourceLinesOf(opened, object->objNo);
  if (!rows) return kExitFailed;
  // Each line as the window's hidden grid holds it: its display text.
  std::vector<std::string> texts;
  for (const DecodedRow& row : *rows) texts.push_back(ValueText(row[2]));
  std::vector<std::string_view> lines(texts.begin(), texts.end());
  const Status written = WriteTextFile(*out, StoredCodeText(lines));
  if (!written.ok()) {
    PrintError(written.message());
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace kestrel::cli
