// The "2 tables" run: opens the datafiles, maps their blocks (full scan) or
// probes them (segment-header mode), reads the dictionary tables into the
// workspace and lists the users in the tree.
#pragma once

#include <cstdint>

#include "shell/interaction.h"
#include "shell/main_form_model.h"
#include "shell/workspace.h"

namespace kestrel {

// Button1 ("2 tables"): reads the SYSTEM datafile path from Edit1 and the user
// datafiles from ListBox1. Every stop is reported with the program's message
// and leaves dictionaryMode set and the data commands as they were.
void LoadDictionary(Workspace& ws, MainFormModel& form, Interaction& ui);

// Points segHeaderFile/segHeaderBlock at objNo's segment header from TAB$; a
// table without a segment of its own (data object -10) is read from its
// index-organized (type 4) index. Returns false, changing nothing, when TAB$
// has no entry for objNo.
bool LocateSegmentHeader(Workspace& ws, std::int32_t objNo);

// 1 when the tablespace of datafile fileNo uses automatic segment space
// management (TS$ flags bit 0x20), else 0; 1 when FILE$ or TS$ has no entry.
std::uint8_t TablespaceIsAssm(const Dictionary& dictionary, std::int32_t fileNo);

}  // namespace kestrel
