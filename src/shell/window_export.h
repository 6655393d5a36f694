// The window's side of the export jobs (export/table_dump_job.h and
// export/whole_run_export.h): their prompt over the window's interaction
// port, the window's words for them, the "SAVE DIR" folder, and the read of
// a tree node into a dump file.
#pragma once

#include <optional>
#include <string>

#include "shell/object_tree.h"
#include "export/export_prompt.h"
#include "export/table_dump_job.h"
#include "shell/interaction.h"
#include "shell/main_form_model.h"
#include "shell/workspace.h"

namespace kestrel {

// The folder browser "SAVE DIR", preselecting exportDir when it is a folder
// (otherwise exportDir is cleared first). Stores the choice in exportDir;
// false when the user cancels.
bool ChooseExportFolder(Workspace& ws, Interaction& ui);

// Questions in boxes captioned "Prompt", problems in plain message boxes,
// the closing words in a "Prompt" box, the folder from "SAVE DIR".
class WindowExportPrompt : public ExportPrompt {
 public:
  WindowExportPrompt(Workspace& ws, Interaction& ui) : ws_(ws), ui_(ui) {}
  bool askYesNo(const std::string& text) override;
  std::optional<bool> askYesNoOrCancel(const std::string& text) override;
  std::optional<std::string> chooseFolder() override;
  void tell(const std::string& text) override;
  void tellDone(const std::string& text) override;

 private:
  Workspace& ws_;
  Interaction& ui_;
};

// The export jobs' words in the window's language.
ExportTexts WindowExportTexts(const Workspace& ws);

// A dump is made before the table is read; a refused file is told with the
// "file open error" words alone.
inline constexpr DumpTableOptions kWindowDumpOptions{.createBeforeRead = true};

// Reads a tree node into the dump as selecting it does (TreeView1Change), in
// dump mode: the view's fields, the gauge, the status line and the read's
// report are those of any read, the rows go to the dump instead of the grid.
// Without a node nothing is read.
class WindowDumpReader : public DumpTableReader {
 public:
  WindowDumpReader(Workspace& ws, MainFormModel& form, Interaction& ui, std::optional<NodeId> node)
      : ws_(ws), form_(form), ui_(ui), node_(node) {}
  void readInto(TableDumpWriter& writer) override;

 private:
  Workspace& ws_;
  MainFormModel& form_;
  Interaction& ui_;
  std::optional<NodeId> node_;
};

}  // namespace kestrel
