// The translation editor's work without a window: the two-column grid of
// English and local texts, and saving the edited local column to locallan.
#pragma once

#include <string>

#include "common/status.h"
#include "i18n/message_table.h"
#include "common/string_grid.h"

namespace kestrel {

// Row 0 "world language" / "local language"; row i + 1 the English and local
// texts of message i, for every English message. local must hold at least as
// many entries as english (LoadLocalMessages makes sure of that).
void FillTranslationGrid(StringGrid& grid, const MessageList& english, const MessageList& local);

// Copies column 1 of rows 1..englishCount into local entries 0..englishCount-1
// (entries beyond stay as they are), then writes the whole local list to path.
// local keeps the new texts even when the write fails.
Status SaveTranslation(const StringGrid& grid, std::size_t englishCount, MessageList& local,
                       const std::string& path);

}  // namespace kestrel
