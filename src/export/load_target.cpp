// The target table's rows, and replacing them through a staging table.
#include "export/load_target.h"

#include "export/oracle_identifier.h"
#include "export/table_script.h"

namespace kestrel {

// Only these three exact, lower-case spellings are accepted. kAsk is never returned, so a missing
// choice has to be kept apart from a parsed one by the caller.
std::optional<IfRowsExist> ParseIfRowsExist(std::string_view text) {
  if (text == "append") return IfRowsExist::kAppend;
  if (text == "replace") return IfRowsExist::kReplace;
  if (text == "skip") return IfRowsExist::kSkip;
  return std::nullopt;
}

// The table is named through QuoteUpperIdentifier, the same way InsertStatement names it, so the
// count is taken from the table the rows will go into. An empty optional from tableRows becomes 0.
Result<std::int64_t> TargetTableRows(DatabaseSession& session, std::string_view caption) {
  Result<std::optional<std::int64_t>> rows = session.tableRows(QuoteUpperIdentifier(caption));
  if (!rows.ok()) return rows.status();
  return rows.value().value_or(0);
}

// Only sanitized here. The upper-casing and quotes come later, when QuoteUpperIdentifier is
// applied to the whole staging name.
std::string TableReplacement::StagingCaption(std::string_view caption) {
  return SanitizeIdentifier(caption) + "$KESTREL";
}

Status TableReplacement::begin() {
  const std::string staging = StagingCaption(caption_);
  // Any value in the optional counts as "already there", even a count of 0, so an empty leftover
  // table also stops the load.
  Result<std::optional<std::int64_t>> there = session_.tableRows(QuoteUpperIdentifier(staging));
  if (!there.ok()) return there.status();
  if (there.value()) {
    return Status(StatusCode::kInvalidArgument,
                  "a table " + QuoteUpperIdentifier(staging) +
                      " is already there, maybe left by a load that was stopped; drop it to "
                      "replace the rows of " +
                      QuoteUpperIdentifier(caption_));
  }
  // Closed and cleared before the script is added, so it does not run together with an earlier
  // prepared statement's text. Cleared again afterwards, so the SQL text is left empty even on
  // failure.
  session_.close();
  session_.clearSql();
  session_.addSqlLine(TableScript(staging, columns_, ScriptForm::kScript));
  Status created = session_.execute();
  session_.close();
  session_.clearSql();
  if (!created.ok()) return created;
  // Set only once creation succeeded, so dropStaging never drops a table this object did not
  // create.
  staged_ = true;
  return Status::Ok();
}

Status TableReplacement::commit(std::string* dropError) {
  if (!staged_) return Status(StatusCode::kInvalidArgument, "no staging table to replace from");
  std::string names;
  // Columns are listed in the same order and quoting as InsertStatement, so the copy matches the
  // staging table's columns one to one.
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (i > 0) names += ',';
    names += QuoteUpperIdentifier(columns_[i].name);
  }
  const std::string target = QuoteUpperIdentifier(caption_);
  const std::string staging = QuoteUpperIdentifier(StagingCaption(caption_));
  // The session's prepared insert still names the staging table: dropped
  // first, so nothing holds on to the table about to go.
  session_.close();
  session_.clearSql();
  const Status replaced = session_.executeTransaction(
      {"delete from " + target,
       "insert into " + target + "(" + names + ") select " + names + " from " + staging});
  // The drop runs whether or not the replacement succeeded. A drop failure never changes the
  // returned status.
  const Status dropped = dropStaging();
  if (!dropped.ok() && dropError != nullptr) *dropError = dropped.message();
  return replaced;
}

Status TableReplacement::abandon() {
  session_.close();
  session_.clearSql();
  return dropStaging();
}

Status TableReplacement::dropStaging() {
  // Cleared before the drop is tried, so a second call does nothing, even when this drop fails.
  if (!staged_) return Status::Ok();
  staged_ = false;
  return session_.executeTransaction(
      {"drop table " + QuoteUpperIdentifier(StagingCaption(caption_))});
}

}  // namespace kestrel
