// Opening a database from the command line: the --system/--user/--full-scan/
// --skip-free-blocks options mapped onto the window's controls, and the full
// "2 tables" run the database commands start from.
#pragma once

#include <optional>

#include "cli/cli_args.h"
#include "cli/cli_interaction.h"
#include "shell/open_datafiles.h"
#include "shell/main_form_model.h"
#include "shell/workspace.h"

namespace kestrel::cli {

// Exit status of a command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Options every database command takes.
ArgSpec DatabaseArgSpec();

// --jobs N, threads reading a table: 1 to 256; the machine's thread count
// when not given; nullopt when N is not such a number.
std::optional<int> JobsFromArgs(const Args& args);
inline constexpr const char* kJobsUsage = "--jobs takes a number of threads from 1 to 256";

// Prints "kestrel-cli: TEXT" on stderr.
void PrintError(const std::string& text);

// The English messages, as the CLI always speaks English.
void UseEnglishMessages(Workspace& ws);

// The datafiles and reading mode named by the options.
OpenRequest OpenRequestFromArgs(const Args& args);

// The window's controls as the options set them: Edit1 (SYSTEM datafile),
// ListBox1 (user datafiles), chkseghead ("from seg") and CheckBox4 (skip free blocks).
MainFormModel FormFromArgs(const Args& args);

// Runs "2 tables" on form. Returns true when the dictionary is loaded and no
// message was reported (the messages are on stderr already).
bool LoadDatabase(Workspace& ws, MainFormModel& form, CliInteraction& ui);

}  // namespace kestrel::cli
