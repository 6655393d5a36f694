// What the main window's controls do, without the window: creation, choosing
// the datafiles, the access-code reveal, the About text and the tree popup rule.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "shell/interaction.h"
#include "shell/main_form_model.h"
#include "shell/workspace.h"

namespace kestrel {

// True for the five Chinese language identifiers (1028, 2052, 3076, 4100, 5124).
bool IsChineseLangId(int langId);

// (object name, caption) for the window caption ("TForm1") and the fourteen
// controls captioned from the message table, in table order.
std::vector<std::pair<std::string, std::string>> MainWindowCaptions(const MessageList& messages);

// Captions of the controls the window has beyond those: the box beside the
// datafile list that opens the user datafiles without the SYSTEM datafile.
std::vector<std::pair<std::string, std::string>> AddedControlCaptions(const MessageList& messages);

// The red contact line: the Chinese form for a Chinese system language.
std::string ContactLine(int systemLangId);
// The red "latest version: " line.
std::string LatestVersionLine();

// Sets the program's short date format to "yyyy-MM-dd". Returns true on success.
bool SetShortDateFormat(DateSettings& settings);

// Main window creation: date settings, contact lines, hidden and disabled
// controls, the tree's root, the modes reset. Captions come from
// MainWindowCaptions. Never changes the user's system settings.
void CreateMainForm(Workspace& ws, MainFormModel& form, Interaction& ui);

// "1 open normal or damaged system01 file": asks for the SYSTEM datafile and,
// when one is chosen, starts a fresh set (tree, list of user datafiles, status,
// the grid and the commands that need a loaded dictionary).
void BitBtn1Click(Workspace& ws, MainFormModel& form, Interaction& ui);

// "1.1 add normal or damaged USERDBF file": appends the chosen files to ListBox1.
void Button10Click(Workspace& ws, MainFormModel& form, Interaction& ui);

// The row-count box gains focus: the typed access keys start anew.
void Edit2Enter(Workspace& ws);
// A key pressed in the row-count box; reveals the professional panel when the
// keys typed since focus equal the access code. Returns true on the reveal.
bool Edit2KeyPress(Workspace& ws, MainFormModel& form, char key);

// The About box's text: six lines joined by a lone CR.
std::string AboutText(const MessageList& messages);

// Mouse-down on the tree: the popup opens automatically only for a right click
// while the selected node is a procedure, function or trigger, and only after
// the popup exists (the panel was revealed).
void TreeView1MouseDown(MainFormModel& form, bool rightButton);

// Main window close.
void CloseMainForm(Workspace& ws);

}  // namespace kestrel
