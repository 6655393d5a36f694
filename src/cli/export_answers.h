// The command line's answers to the export commands' questions: Yes/No in a
// fixed order, the folder given with --dir, and one attempt to connect with
// the server, user and password given; the closing success box is the sign
// the export finished, not a failure.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "cli/cli_args.h"
#include "cli/cli_interaction.h"

namespace kestrel::cli {

// What the connection dialog is filled with. The password never comes from
// the command line itself, where every local user could read it.
struct ConnectAnswer {
  std::string server;
  std::string user;
  std::string password;
};

// --db SERVER, --db-user U (empty when not given: the server's or data
// source's own default) and the password: the first line of --password-file,
// else $KESTREL_DB_PASSWORD, else empty. nullopt (why set) when the password
// file cannot be read.
std::optional<ConnectAnswer> ConnectAnswerFromArgs(const Args& args, std::string& why);

// The first line of a file, without its line end; nullopt when it cannot be read.
std::optional<std::string> FirstLineOf(const std::string& path);

class ExportAnswers : public CliInteraction {
 public:
  // yesNo: the answers to the questions in the order they come (No once they
  // run out); folder: the folder browser's answer (cancel when none);
  // connect: the dialog's boxes (cancel when none); printSuccess: whether the
  // success box goes to standard output.
  ExportAnswers(std::deque<bool> yesNo, std::optional<std::string> folder,
                std::optional<ConnectAnswer> connect, bool printSuccess);

  bool askYesNo(const std::string& caption, const std::string& text) override;
  std::optional<std::string> chooseFolder(const std::string& title) override;
  // Fills the boxes and presses ok once; when that fails, cancel. A run that
  // asks again (one dialog per table of a whole run) is cancelled at once:
  // the same answers would only fail the same way.
  void showConnectDialog(ConnectDialog& dialog) override;
  void showMessageBox(const std::string& caption, const std::string& text) override;

  // The export's success box was shown.
  bool succeeded() const { return succeeded_; }
  // A connection was tried and failed.
  bool connectFailed() const { return connectFailed_; }

 private:
  std::deque<bool> yesNo_;
  std::optional<std::string> folder_;
  std::optional<ConnectAnswer> connect_;
  bool printSuccess_;
  std::string successText_;
  bool succeeded_ = false;
  bool connectFailed_ = false;
};

}  // namespace kestrel::cli
