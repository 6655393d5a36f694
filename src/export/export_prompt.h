// How an export job asks and tells the user things. The window answers with
// its dialogs and message boxes; the command line answers from its options
// and prints what it is told. The texts the user reads in a language of
// their own come from the face in ExportTexts, never from below it.
#pragma once

#include <optional>
#include <string>

namespace kestrel {

class ExportPrompt {
 public:
  virtual ~ExportPrompt() = default;

  // A Yes/No question; true for Yes.
  virtual bool askYesNo(const std::string& text) = 0;
  // A Yes/No question the user may also back out of: nullopt then.
  virtual std::optional<bool> askYesNoOrCancel(const std::string& text) = 0;
  // The folder the dump files go to; nullopt when none is chosen.
  virtual std::optional<std::string> chooseFolder() = 0;

  // What went wrong, or how far a job the user stopped got.
  virtual void tell(const std::string& text) = 0;
  // The closing words of a job that did what it was asked.
  virtual void tellDone(const std::string& text) = 0;
};

// The face's words for the messages and questions of the export jobs.
struct ExportTexts {
  std::string importSuccess;   // "import to table success "
  std::string fileOpenError;   // a dump file that cannot be made
  std::string beginFromTable;  // "be sure begin from table    " … the first table …
  std::string toImport;        // … " to  import ? "
  std::string dumpOrDatabase;  // Yes: dump files, No: the database
};

}  // namespace kestrel
