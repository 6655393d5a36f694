// Stored code export through the hidden grid: selection of the source table,
// the fetch in grid2Mode, the exchange sort by line number and the file.
#include "shell/stored_code.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/integer_text.h"
#include "dictionary/dictionary_records.h"
#include "export/text_file.h"
#include "shell/table_view.h"

namespace kestrel {
namespace {

int SourceRowCount(const StringGrid& grid) { return grid.RowCount() - 2; }

// Restores a value when the scope ends, however it ends.
template <typename T>
class Restore {
 public:
  Restore(T& target, T value) : target_(target), value_(std::move(value)) {}
  ~Restore() { target_ = std::move(value_); }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

 private:
  T& target_;
  T value_;
};

}  // namespace

Status SortSourceLines(StringGrid& grid) {
  const int n = SourceRowCount(grid);
  std::vector<std::int64_t> lines(n > 0 ? n + 1 : 0);
  for (int row = 1; row <= n; ++row) {
    const std::optional<std::int64_t> line = ParseSignedDecimal<std::int64_t>(grid.Cell(2, row));
    if (!line) {
      return Status(StatusCode::kInvalidArgument,
                    "'" + grid.Cell(2, row) + "' is not a valid integer value");
    }
    lines[row] = *line;
  }
  for (int i = 1; i <= n; ++i) {
    int smallest = i;
    for (int j = i + 1; j <= n; ++j) {
      if (lines[j] < lines[smallest]) smallest = j;
    }
    if (smallest == i) continue;
    std::swap(lines[i], lines[smallest]);
    for (int col : {2, 3}) {
      std::string text = grid.Cell(col, i);
      grid.SetCell(col, i, grid.Cell(col, smallest));
      grid.SetCell(col, smallest, std::move(text));
    }
  }
  return Status::Ok();
}

std::string StoredCodeText(const StringGrid& grid) {
  std::vector<std::string_view> lines;
  for (int row = 1; row <= SourceRowCount(grid); ++row) lines.push_back(grid.Cell(3, row));
  return kestrel::StoredCodeText(lines);
}

void N1Click(Workspace& ws, MainFormModel& form, Interaction& ui) {
  const ObjectTree& tree = form.TreeView1;
  if (!tree.selected || !tree.Valid(*tree.selected) || tree.Level(*tree.selected) != 3) return;
  const std::string nodeText = tree.Node(*tree.selected).text;
  // Titled with the popup item's caption (the message table has no text for
  // this command); the dialog offers *.txt files.
  const std::optional<std::string> path = ui.chooseSaveFile(kStoredCodeCaption, nodeText + ".txt");
  if (!path) return;

  // Without the source table's TAB$ record or its columns the fetch would read
  // whatever table was selected before: say so and read nothing.
  const TrdTAB* source = nullptr;
  for (const TrdTAB& table : ws.dictionary.sysTables) {
    if (table.objNo == kSourceTableObjNo) {
      source = &table;
      break;
    }
  }
  std::vector<Trdsyscolumns> columns = LoadColumnDefinitions(ws.dictionary, kSourceTableObjNo);
  if (source == nullptr || columns.size() < 3) {
    const std::string what = source == nullptr ? "no TAB$ record" : "fewer than 3 COL$ columns";
    ws.log.write("stored code export: the stored-source table (object " +
                 std::to_string(kSourceTableObjNo) + ") has " + what);
    ui.showMessage("The stored-source table (object " + std::to_string(kSourceTableObjNo) +
                   ") is not in the loaded dictionary (" + what + "); nothing was exported.");
    return;
  }

  const Status created = WriteTextFile(*path, "");
  if (!created.ok()) {
    ui.showMessage(created.message());
    return;
  }
  form.Label8 = nodeText;
  form.Edit3 = std::to_string(source->objNo);
  form.Edit4 = std::to_string(source->dataObjNo);
  form.Edit16 =
      source->clusterTableNo == kMissingNumber ? "0" : std::to_string(source->clusterTableNo);
  ws.table = TableToRead();
  ws.table.headerFile = source->headerFile;
  ws.table.headerBlock = source->headerBlock;
  // The data command keeps the columns it has while an export runs; these are
  // the source table's in either case.
  ws.table.columns = std::move(columns);
  ws.partitionName.clear();

  {
    // The panel's "chosen data object" and "start at block" options would make
    // the fetch read another segment or only part of this one.
    Restore keepChosenObject(form.CheckBox2, form.CheckBox2);
    Restore keepStartBlock(form.CheckBox3, form.CheckBox3);
    Restore endGrid2Mode(ws.grid2Mode, false);
    form.CheckBox2 = false;
    form.CheckBox3 = false;
    ws.grid2Mode = true;
    Button2Click(ws, form, ui);
  }

  const Status sorted = SortSourceLines(form.StringGrid2);
  if (!sorted.ok()) {
    ui.showMessage(sorted.message());
    return;
  }
  const Status written = WriteTextFile(*path, StoredCodeText(form.StringGrid2));
  if (!written.ok()) {
    ui.showMessage(written.message());
    return;
  }
  ui.showMessageBox("Prompt", "success");
}

}  // namespace kestrel
