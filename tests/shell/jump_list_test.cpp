// The "jump pageid" box read into block numbers: which "|n|" texts name a
// block, and that the list counts only while its check box is ticked.
#include "shell/jump_list.h"

#include <gtest/gtest.h>

#include "shell/table_view.h"

namespace kestrel {
namespace {

TEST(JumpList, NumbersBetweenBarsWrittenAsTheyPrint) {
  const struct {
    const char* name;
    const char* text;
    std::vector<std::int64_t> blocks;
  } cases[] = {
      {"bars shared, blanks around", "  |7|2|\t", {2, 7}},
      {"longer numbers", "|12|22|", {12, 22}},
      {"no bars", "2", {}},
      {"one bar", "|2", {}},
      {"text around", "pages|5|x", {5}},
      {"empty between bars", "||3||", {3}},
      {"twice", "|3|3|", {3}},
      {"zero", "|0|", {0}},
      {"leading zero", "|07|", {}},
      {"sign", "|+7|-0|", {}},
      {"negative", "|-3|", {-3}},
      {"blank inside the bars", "| 7|7 |", {}},
      {"largest", "|9223372036854775807|", {9223372036854775807}},
      {"past the largest", "|9223372036854775808|", {}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseJumpList(c.text), c.blocks);
  }
}

TEST(JumpList, PassedOverOnlyWhenTicked) {
  const Workspace ws(EventLog("/nonexistent-kestrel-test-log"), Settings{});
  MainFormModel form;
  form.Edit11 = "|4|9|";
  EXPECT_TRUE(ReadSettingsFromForm(ws, form).passOverBlocks.empty());
  form.CheckBox8 = true;
  EXPECT_EQ(ReadSettingsFromForm(ws, form).passOverBlocks, (std::vector<std::int64_t>{4, 9}));
}

}  // namespace
}  // namespace kestrel
