// The CLI's scripted answers: the connection from --db, --db-user and the
// password file, Yes/No in order, the folder, and the success box.
#include "cli/export_answers.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "cli/terminal_text.h"
#include "i18n/message_table.h"
#include "shell/connect_dialog.h"

namespace kestrel::cli {

std::optional<std::string> FirstLineOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string line;
  // An empty file fails getline with eof set and gives an empty string; only a failure before end
  // of file gives nullopt.
  if (!std::getline(file, line) && !file.eof()) return std::nullopt;
  // Drops a CR so a file with CR LF line ends gives the same password.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::optional<ConnectAnswer> ConnectAnswerFromArgs(const Args& args, std::string& why) {
  ConnectAnswer answer;
  answer.server = args.value("--db").value_or("");
  answer.user = args.value("--db-user").value_or("");
  // The password file takes precedence; when it cannot be read the command fails instead of
  // falling back to the environment variable.
  if (auto file = args.value("--password-file")) {
    auto password = FirstLineOf(*file);
    if (!password) {
      why = "cannot read the password file " + *file;
      return std::nullopt;
    }
    answer.password = *password;
  } else if (const char* password = std::getenv("KESTREL_DB_PASSWORD")) {
    answer.password = password;
  }
  return answer;
}

ExportAnswers::ExportAnswers(std::deque<bool> yesNo, std::optional<std::string> folder,
                             std::optional<ConnectAnswer> connect, bool printSuccess)
    : yesNo_(std::move(yesNo)),
      folder_(std::move(folder)),
      connect_(std::move(connect)),
      printSuccess_(printSuccess),
      successText_(MessageText(BuildEnglishMessages(), Msg::kImportSuccess)) {}

bool ExportAnswers::askYesNo(const std::string&, const std::string&) {
  // Answers are used front to back; once the deque is empty every further question gets No.
  if (yesNo_.empty()) return false;
  const bool answer = yesNo_.front();
  yesNo_.pop_front();
  return answer;
}

std::optional<std::string> ExportAnswers::chooseFolder(const std::string&) { return folder_; }

void ExportAnswers::showConnectDialog(ConnectDialog& dialog) {
  // Cancels when no connection was given or an earlier attempt in this run already failed.
  if (!connect_ || connectFailed_) {
    dialog.bt2Click();
    return;
  }
  dialog.Edit1 = connect_->server;
  dialog.Edit2 = connect_->user;
  dialog.Edit3 = connect_->password;
  dialog.bt1Click();  // a failure shows "connection failure" on stderr
  // A dialog still open after ok means the connection failed; the flag makes every later dialog
  // cancel at once.
  if (!dialog.closed()) {
    connectFailed_ = true;
    dialog.bt2Click();
  }
}

void ExportAnswers::showMessageBox(const std::string& caption, const std::string& text) {
  // A prefix test: any text starting with the English success message marks success and is kept
  // from the base class's handling.
  if (text.rfind(successText_, 0) == 0) {
    succeeded_ = true;
    if (printSuccess_) std::printf("%s\n", TerminalText(text, true).c_str());
    return;
  }
  // Every other box goes to CliInteraction's own handling.
  CliInteraction::showMessageBox(caption, text);
}

}  // namespace kestrel::cli
