// Naming a table's dump file so that it always lands in the chosen folder.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace kestrel {

// The dump file's name for a table: the caption as shown plus ".dmp", with
// every byte that could lead out of the chosen folder ('/', NUL) replaced by
// '_', and a caption of "." or ".." (or none) turned into underscores, so the
// file always lands in the chosen folder.
std::string DumpFileNameFor(std::string_view tableCaption);

// The file name for a table of a run that writes several dumps into one
// folder: DumpFileNameFor(tableCaption), or, when an earlier table of the run
// took that name (two captions can make the same safe name, "A/B" and "A_B"),
// the first free of NAME_2.dmp, NAME_3.dmp, … Adds the name to taken.
std::string UniqueDumpFileName(std::string_view tableCaption, std::set<std::string>& taken);

}  // namespace kestrel
