#include "library/preference_changes.h"

#include <gtest/gtest.h>

#include <functional>

#include "store_fixture.h"

namespace qs {
namespace {

using PreferenceChangesTest = StoreTest;

TEST_F(PreferenceChangesTest, SelectedTypesAreStoredAscendingOnce) {
  sql("INSERT INTO prompt_types(id,name,icon,position) VALUES"
      " (4,'T4','music',3),(5,'T5','music',4),(6,'T6','music',5),(7,'T7','music',6),(8,'T8','music',7),"
      " (9,'T9','music',8),(10,'T10','music',9);");
  EXPECT_EQ(outcome(change::SelectPromptTypes{{3, 1, 3, 2}}), "ok");
  EXPECT_EQ(column("SELECT prompt_type_id FROM preference_prompt_types"), (std::vector<std::string>{"1", "2", "3"}));

  // Eleven ids of which two are equal are ten types.
  EXPECT_EQ(outcome(change::SelectPromptTypes{{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 10}}), "ok");
  EXPECT_EQ(number("SELECT COUNT(*) FROM preference_prompt_types"), 10);

  EXPECT_EQ(outcome(change::SelectPromptTypes{{}}), "ok");
  EXPECT_EQ(number("SELECT COUNT(*) FROM preference_prompt_types"), 0);
}

TEST_F(PreferenceChangesTest, EachKindIsStoredAndShownInTheAnswer) {
  sql("INSERT INTO banks(id,name) VALUES (2,'Work');"
      "INSERT INTO prompts(id,bank_id,text,copy_count,created_at) VALUES"
      " (1,1,'a',1,'2024-01-03T00:00:00.000Z'),(2,2,'b',5,'2024-01-02T00:00:00.000Z'),"
      " (3,1,'c',3,'2024-01-01T00:00:00.000Z');");
  struct Case {
    Change change;
    std::function<void(const LibrarySnapshot&)> check;
  };
  const Case cases[] = {
      {change::SelectBank{std::nullopt},
       [](const LibrarySnapshot& s) {
         EXPECT_EQ(s.preferences.bank_id, std::nullopt);
         EXPECT_EQ(s.prompts.size(), 3u);
       }},
      {change::SelectBank{2}, [](const LibrarySnapshot& s) { EXPECT_EQ(s.prompts.size(), 1u); }},
      {change::SetTheme{Theme::Dark}, [](const LibrarySnapshot& s) { EXPECT_EQ(s.preferences.theme, Theme::Dark); }},
      {change::SetInterfaceScale{110}, [](const LibrarySnapshot& s) { EXPECT_EQ(s.preferences.interface_scale, 110); }},
      {change::SetViewMode{ViewMode::Manage},
       [](const LibrarySnapshot& s) { EXPECT_EQ(s.preferences.view_mode, ViewMode::Manage); }},
      {change::SetArrangement{GroupBy::Type, OrderBy::Name},
       [](const LibrarySnapshot& s) {
         EXPECT_EQ(s.preferences.group_by, GroupBy::Type);
         EXPECT_EQ(s.preferences.order_by, OrderBy::Name);
       }},
      {change::SelectBank{std::nullopt}, [](const LibrarySnapshot&) {}},
      {change::SetArrangement{std::nullopt, OrderBy::Usage},
       [](const LibrarySnapshot& s) {
         EXPECT_EQ(s.preferences.group_by, std::nullopt);
         EXPECT_EQ(s.preferences.order_by, OrderBy::Usage);
         ASSERT_EQ(s.prompts.size(), 3u);
         EXPECT_EQ(s.prompts[0].id, 2);
         EXPECT_EQ(s.prompts[2].id, 1);
       }},
      {change::SetShowVariations{true}, [](const LibrarySnapshot& s) { EXPECT_TRUE(s.preferences.show_variations); }},
      {change::SetShowVariations{false}, [](const LibrarySnapshot& s) { EXPECT_FALSE(s.preferences.show_variations); }},
      {change::SetGroupCollapsed{" ", true},
       [](const LibrarySnapshot& s) { EXPECT_EQ(s.preferences.collapsed_groups, (std::vector<std::string>{" "})); }},
      {change::SetGroupCollapsed{" ", true},
       [](const LibrarySnapshot& s) { EXPECT_EQ(s.preferences.collapsed_groups, (std::vector<std::string>{" "})); }},
      {change::SetGroupCollapsed{" ", false},
       [](const LibrarySnapshot& s) { EXPECT_TRUE(s.preferences.collapsed_groups.empty()); }},
      {change::SetPromptExpanded{3, true},
       [](const LibrarySnapshot& s) { EXPECT_EQ(s.preferences.expanded_prompt_ids, (std::vector<std::int64_t>{3})); }},
      {change::SetPromptExpanded{3, true},
       [](const LibrarySnapshot& s) { EXPECT_EQ(s.preferences.expanded_prompt_ids, (std::vector<std::int64_t>{3})); }},
      {change::SetPromptExpanded{1, false},
       [](const LibrarySnapshot& s) { EXPECT_EQ(s.preferences.expanded_prompt_ids, (std::vector<std::int64_t>{3})); }},
      {change::SetPromptExpanded{3, false},
       [](const LibrarySnapshot& s) { EXPECT_TRUE(s.preferences.expanded_prompt_ids.empty()); }},
  };
  const std::string times = column("SELECT group_concat(updated_at) FROM prompts")[0];
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const auto result = apply(cases[i].change, FollowSelection::No);
    ASSERT_TRUE(result) << debug_text(result.error());
    EXPECT_EQ(result->prompt_id, std::nullopt);
    cases[i].check(*result->library);
  }
  EXPECT_EQ(column("SELECT group_concat(updated_at) FROM prompts")[0], times);
}

}  // namespace
}  // namespace qs
