/*
 * Opens the datafiles the options name, loads the dictionary from them, and finds and lists a
 * command's target table, printing each failure on stderr. OpenDatabaseFromArgs runs the two steps
 * in order and loads the dictionary only when every file opened without a refusal. OpenedDatabase
 * keeps the option flags and passes them on through blockSelection and readSettings to every later
 * read. The dictionary load's read reports go into opened.reports, where the command's own reports
 * follow them. TerminalProgress shows progress on the terminal, and its line is ended before any
 * message is printed.
 */
#include "cli/opened_database.h"

#include <cstdio>

#include "cli/database_session.h"
#include "cli/terminal_progress.h"
#include "cli/terminal_text.h"
#include "cli/walk_block_command.h"
#include "common/locale_decimal_point.h"
#include "engine/dictionary_load.h"
#include "engine/guessed_dictionary.h"
#include "engine/open_database.h"

namespace kestrel::cli {

// fromSegmentHeaders comes from the opened database rather than from an option. The selection
// holds a pointer into db, so it must not outlive this OpenedDatabase.
BlockSelection OpenedDatabase::blockSelection() const {
  BlockSelection selection;
  selection.fromSegmentHeaders = db.fromSegmentHeaders;
  selection.skipFreeBlocks = skipFreeBlocks;
  selection.salvage = salvage;
  selection.dictionary = &db.dictionary;
  return selection;
}

// Looks up five messages by key, so the readers' log lines use the same words as the program's
// messages.
ReadLogWords ReadLogWordsOf(const MessageList& messages) {
  return {.dataPage = MessageText(messages, Msg::kDataPage),
          .fileId = MessageText(messages, Msg::kFileId),
          .getDataError = MessageText(messages, Msg::kGetDataError),
          .getTableId = MessageText(messages, Msg::kGetTableId),
          .dataError = MessageText(messages, Msg::kDataError)};
}

// The decimal separator is read from the locale on each call; the dictionary load asks for a
// single job.
RowReadSettings OpenedDatabase::readSettings(int jobs) const {
  RowReadSettings settings;
  settings.jobs = jobs;
  settings.decimalSeparator = LocaleDecimalPoint();
  settings.salvage = salvage;
  settings.wholeRowsOnly = wholeRowsOnly;
  settings.deletedRows = deletedRows;
  settings.logWords = ReadLogWordsOf(messages);
  return settings;
}

namespace {

// The program's messages are printed as the window shows them.
void PrintMessage(TerminalProgress& progress, const std::string& text) {
  // Ends the progress line first, so the message does not share a terminal line with the
  // percentage.
  progress.endLine();
  std::fprintf(stderr, "%s\n", TerminalText(text, true).c_str());
}

}  // namespace

bool OpenDatafilesFromArgs(const Args& args, OpenedDatabase& opened) {
  const OpenRequest request = OpenRequestFromArgs(args);
  // These flags are stored before --columns is checked, so they are set even when that check
  // fails.
  opened.salvage = args.flag("--salvage");
  opened.wholeRowsOnly = args.flag("--whole-rows-only");
  opened.skipFreeBlocks = request.skipFreeBlocks;
  // A --columns list that cannot be parsed fails before any file is opened.
  if (const auto text = args.value("--columns")) {
    std::string error;
    opened.columns = ParseColumnList(*text, error);
    if (!opened.columns) {
      PrintError(error);
      return false;
    }
  }
  TerminalProgress progress;
  OpenEvents events;
  // Any message means the command cannot do its whole job.
  bool refused = false;
  // The callbacks capture refused and progress by reference and are used only during
  // OpenDatabaseFiles below; each callback only records the problem, and the return value combines
  // it with the open's status.
  events.refused = [&](const OpenResult& refusal) {
    const std::string text = RefusalText(refusal, opened.text(Msg::kFileOpenError));
    opened.log.write(text);
    PrintMessage(progress, text);
    refused = true;
  };
  events.bitmapFailed = [&] {
    PrintMessage(progress, opened.text(Msg::kPfsPageError));
    refused = true;
  };
  events.progress = [&progress](int percent) { progress.show(percent); };
  // True only when the open reports ok and neither a refusal nor a bitmap failure was signalled.
  return OpenDatabaseFiles(opened.db, request, opened.log, events).ok() && !refused;
}

bool LoadDictionaryOf(OpenedDatabase& opened) {
  // Without a SYSTEM datafile the guessed dictionary cannot fail this step: finding no table
  // blocks is only a warning, and the call still returns true.
  if (opened.db.withoutSystemFile) {
    if (LoadGuessedDictionary(opened.db, opened.log) == 0) {
      PrintError("warning: no table blocks found in the datafiles");
    }
    return true;
  }
  TerminalProgress progress;
  DictionaryLoadSettings settings;
  settings.read = opened.readSettings(1);
  settings.skipFreeBlocks = opened.skipFreeBlocks;
  DictionaryLoadEvents events;
  events.progress = [&progress](int percent) { progress.show(percent); };
  std::optional<DictionaryLoadFailure> failure;
  // Only the last missing-table report is kept; it supplies the data object number in the failure
  // message below.
  events.missingTable = [&failure](const DictionaryLoadFailure& missing) { failure = missing; };
  const Status loaded =
      LoadDictionaryTables(opened.db, settings, opened.log, events, opened.reports);
  progress.endLine();
  for (const ReadReport& report : opened.reports) {
    // Every dictionary report with lost blocks is warned about, even when the dictionary load
    // itself succeeded.
    if (report.lostBlocks() > 0) PrintError("warning: dictionary " + report.summary());
  }
  if (!loaded.ok()) {
    PrintMessage(progress, opened.text(Msg::kGetTableId) + std::to_string(failure->dataObjectNo) +
                               opened.text(Msg::kDataError));
    return false;
  }
  return true;
}

bool OpenDatabaseFromArgs(const Args& args, OpenedDatabase& opened) {
  return OpenDatafilesFromArgs(args, opened) && LoadDictionaryOf(opened);
}

const Trdsysobjects* FindTargetObject(const OpenedDatabase& opened, const TableTarget& target,
                                      bool showDropped) {
  std::string why;
  const Trdsysobjects* object = FindTable(opened.db.dictionary, target, showDropped, why);
  if (!object) PrintError(why);
  return object;
}

std::optional<TableToRead> FindTargetTable(const OpenedDatabase& opened, const TableTarget& target,
                                           bool showDropped, std::string* caption) {
  const Trdsysobjects* object = FindTargetObject(opened, target, showDropped);
  if (!object) return std::nullopt;
  // The caption is set to the object name before the partition lookup, so it holds the bare name
  // even when that lookup fails.
  if (caption) *caption = object->name;
  // A partition target is returned as FindPartitionToRead gives it, and the caption becomes
  // TABLE:PARTITION, e.g. SALES:P1.
  if (target.partition) {
    auto partition = FindPartitionToRead(opened.db.dictionary, object->objNo, *target.partition);
    if (!partition) {
      PrintError(object->name + " has no partition " + *target.partition);
    } else if (caption) {
      *caption += ":" + *target.partition;
    }
    return partition;
  }
  auto table = FindTableToRead(opened.db.dictionary, object->objNo);
  if (!table) {
    PrintError("no TAB$ entry for " + object->name);
  } else if (opened.columns) {
    table->columns = OverrideColumns(table->columns, *opened.columns);
    table->columnsAsStored = false;
  }
  return table;
}

bool ListBlocksOf(const OpenedDatabase& opened, TableToRead& table, ReadReport& report,
                  std::vector<std::int64_t>& blocks) {
  report.table = table.name;
  report.dataObject = table.dataObjectNo;
  if (!ListTableBlocks(opened.db.files, table, opened.blockSelection(), opened.log, report,
                       blocks).ok()) {
    PrintError(opened.text(Msg::kGetTableId) + std::to_string(table.dataObjectNo) +
               opened.text(Msg::kDataError));
    return false;
  }
  // Counts the blocks found plus those the listing recorded as missing: 120 found and 3 missing
  // give 123 blocks listed.
  report.blocksListed = static_cast<std::int64_t>(blocks.size()) + report.missing;
  return true;
}

}  // namespace kestrel::cli
