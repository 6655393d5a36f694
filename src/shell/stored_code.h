// Stored code export: the source lines of one procedure, function or trigger,
// read from the stored-source dictionary table into the hidden grid, put in
// line order and written as a text file.
#pragma once

#include <cstdint>
#include <string>

#include "common/status.h"
#include "common/string_grid.h"
#include "export/stored_code_text.h"
#include "shell/interaction.h"
#include "shell/main_form_model.h"
#include "shell/workspace.h"

namespace kestrel {

// The caption of the tree popup's item N1, which also titles its save dialog.
inline constexpr const char* kStoredCodeCaption = "导出过程或函数";

// Sorts rows 1..RowCount-2 of a source grid by column 2 (line number) by
// selection with exchange: the first smallest of rows i..n is found and the
// texts of columns 2 and 3 are swapped with row i (columns 0 and 1 stay).
// Equal line numbers do not keep their order. A line number that is not a
// decimal integer fails before anything moves.
Status SortSourceLines(StringGrid& grid);

// The file text of a sorted source grid: column 3 of rows 1..RowCount-2, one
// line each ending in CR LF, the first preceded by "create ".
std::string StoredCodeText(const StringGrid& grid);

// The tree popup's "export procedure or function" on the selected object:
// asks for the file (suggesting NODE.txt), reads the source table through the
// data command with grid2Mode on, sorts and writes the lines, says "success".
// A dictionary without the source table or its columns is reported and
// nothing is read. grid2Mode is false when it returns, however it ends.
void N1Click(Workspace& ws, MainFormModel& form, Interaction& ui);

}  // namespace kestrel
