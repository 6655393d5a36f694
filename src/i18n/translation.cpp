// Filling and saving the translation grid.
#include "i18n/translation.h"

#include "i18n/locallan.h"

namespace kestrel {

void FillTranslationGrid(StringGrid& grid, const MessageList& english, const MessageList& local) {
  const int count = static_cast<int>(english.size());
  grid.SetColCount(2);
  // One extra row holds the two column headings in row 0.
  grid.SetRowCount(count + 1);
  grid.SetCell(0, 0, "world language");
  grid.SetCell(1, 0, "local language");
  for (int i = 0; i < count; ++i) {
    const auto index = static_cast<std::size_t>(i);
    grid.SetCell(0, i + 1, english[index]);
    // A local list shorter than english shows the English text in the local column.
    grid.SetCell(1, i + 1, index < local.size() ? local[index] : english[index]);
  }
}

Status SaveTranslation(const StringGrid& grid, std::size_t englishCount, MessageList& local,
                       const std::string& path) {
  // Growing local first gives every copied index a slot; entries beyond englishCount are kept and
  // written too.
  if (local.size() < englishCount) local.resize(englishCount);
  for (std::size_t i = 0; i < englishCount; ++i) {
    local[i] = grid.Cell(1, static_cast<int>(i) + 1);
  }
  return WriteLocallan(path, local);
}

}  // namespace kestrel
