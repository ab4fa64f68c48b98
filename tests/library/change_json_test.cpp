#include "library/change_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace qs {
namespace {

nlohmann::json parse(const std::string& text) {
  auto value = nlohmann::json::parse(text, nullptr, false);
  EXPECT_FALSE(value.is_discarded()) << text;
  return value;
}

constexpr const char* kAllTags =
    "`createBank`, `renameBank`, `deleteBank`, `renameTag`, `deleteTag`, `selectBank`, `selectPromptTypes`, "
    "`createPromptType`, `updatePromptType`, `setTheme`, `setInterfaceScale`, `setViewMode`, `setArrangement`, "
    "`setShowVariations`, `setChoice`, `saveSharedBlock`, `deleteSharedBlock`, `setGroupCollapsed`, "
    "`setPromptExpanded`, `recordCopy`, `savePrompt`, `deletePrompts`, `movePrompts`, `setPromptsType`, "
    "`tagPrompts`, `untagPrompts`";

struct Refusal {
  const char* input;
  std::string message;
};

TEST(ChangeJson, RefusesWithTheReadersMessage) {
  const Refusal cases[] = {
      {"5", "invalid type: integer `5`, expected internally tagged enum Change"},
      {"null", "invalid type: null, expected internally tagged enum Change"},
      {"true", "invalid type: boolean `true`, expected internally tagged enum Change"},
      {R"("createBank")", R"(invalid type: string "createBank", expected internally tagged enum Change)"},
      {R"({"type": 3})", "invalid type: integer `3`, expected variant identifier"},
      {R"({"type": []})", "invalid type: sequence, expected variant identifier"},
      {R"({"type": {}, "zzz": 1})", "invalid type: map, expected variant identifier"},
      {R"({"type": "CreateBank", "name": "Work"})",
       std::string("unknown variant `CreateBank`, expected one of ") + kAllTags},
      {R"({"Type": "createBank", "name": "Work"})", "missing field `type`"},
      {R"({})", "missing field `type`"},
      {R"({"type": "createBank"})", "missing field `name`"},
      {R"({"type": "renameBank"})", "missing field `id`"},
      {R"({"type": "renameBank", "name": 5})", "invalid type: integer `5`, expected a string"},
      {R"({"type": "renameBank", "zz": 1, "id": "x"})", R"(invalid type: string "x", expected i64)"},
      // Keys in byte order: "Zed" before "id", "name" before "é".
      {R"({"type": "renameBank", "id": "x", "Zed": 1})",
       "unknown field `Zed`, expected one of `id`, `name`, `shownName`"},
      {R"({"type": "renameBank", "\u00e9": 1, "name": 5})", "invalid type: integer `5`, expected a string"},
      {R"({"type": "createBank", "name": "Work", "id": 1})", "unknown field `id`, expected `name`"},
      {R"({"type": "renameBank", "id": 1, "name": "a", "Name": 1})",
       "unknown field `Name`, expected one of `id`, `name`, `shownName`"},
      {R"({"type": "setChoice", "x": 1})",
       "unknown field `x`, expected one of `id`, `optionId`, `chosen`, `createdAt`, `optionText`"},
      {R"({"type": "savePrompt", "bankId": 1, "flagged": false, "name": "", "text": "t", "blocks": [],
           "tagNames": [], "extra": null})",
       "unknown field `extra`, expected one of `id`, `bankId`, `promptTypeId`, `flagged`, `name`, `text`, `blocks`, "
       "`tagNames`, `opened`"},
      {R"({"type": "saveSharedBlock", "block": {"key": "k", "mode": "one", "options": []}, "id": 1})",
       "unknown field `id`, expected `block` or `opened`"},
      {R"({"type": "saveSharedBlock", "block": {"key": "k", "mode": "one", "options": []}, "opened": 5})",
       "invalid type: integer `5`, expected struct Block"},
      {R"({"type": "savePrompt", "bankId": 1, "flagged": false, "name": "", "text": "t", "blocks": [],
           "tagNames": [], "opened": {"prompt": null}})",
       "missing field `sharedBlocks`"},
      {R"({"type": "savePrompt", "bankId": 1, "flagged": false, "name": "", "text": "t", "blocks": [],
           "tagNames": [], "opened": {"prompt": {"bankId": 1}, "sharedBlocks": []}})",
       "missing field `flagged`"},
      {R"({"type": "savePrompt", "bankId": 1, "flagged": false, "name": "", "text": "t", "blocks": [],
           "tagNames": [], "opened": 5})",
       "invalid type: integer `5`, expected struct OpenedPrompt"},
      {R"({"type": "savePrompt", "bankId": 1, "flagged": false, "name": "", "text": "t", "tagNames": []})",
       "missing field `blocks`"},
      {R"({"type": "deleteBank", "id": "7"})", R"(invalid type: string "7", expected i64)"},
      {R"({"type": "deleteBank", "id": 7.0})", "invalid type: floating point `7.0`, expected i64"},
      {R"({"type": "deleteBank", "id": 1e3})", "invalid type: floating point `1000.0`, expected i64"},
      {R"({"type": "deleteBank", "id": 0.5})", "invalid type: floating point `0.5`, expected i64"},
      {R"({"type": "deleteBank", "id": 9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"type": "deleteBank", "id": 18446744073709551615})",
       "invalid value: integer `18446744073709551615`, expected i64"},
      {R"({"type": "deleteBank", "id": -9223372036854775809})",
       "invalid type: floating point `-9223372036854775808.0`, expected i64"},
      {R"({"type": "deleteBank", "id": null})", "invalid type: null, expected i64"},
      {R"({"type": "deleteBank", "id": "a\"b\\\n"})", R"(invalid type: string "a\"b\\\n", expected i64)"},
      {R"({"type": "createBank", "name": null})", "invalid type: null, expected a string"},
      {R"({"type": "deletePrompts", "ids": null})", "invalid type: null, expected a sequence"},
      {R"({"type": "deletePrompts", "ids": [1, "x", null]})", R"(invalid type: string "x", expected i64)"},
      {R"({"type": "setShowVariations", "enabled": 1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"type": "setShowVariations", "enabled": "true"})", R"(invalid type: string "true", expected a boolean)"},
      {R"({"type": "setTheme", "theme": "Dark"})", "unknown variant `Dark`, expected `light` or `dark`"},
      {R"({"type": "setViewMode", "viewMode": {"use": 1}})", "invalid type: integer `1`, expected unit"},
      {R"({"type": "setViewMode", "viewMode": null})", "invalid type: null, expected string or map"},
      {R"({"type": "setArrangement", "groupBy": "tag", "orderBy": "date"})", "unknown variant `tag`, expected `type`"},
      {R"({"type": "setArrangement", "orderBy": "Name"})",
       "unknown variant `Name`, expected one of `date`, `recent`, `usage`, `name`"},
      {R"({"type": "setArrangement", "groupBy": null})", "missing field `orderBy`"},
      {R"({"type": "saveSharedBlock", "block": [null, "k", "one", true, [], 0]})",
       "invalid length 6, expected 5 elements in sequence"},
      {R"({"type": "saveSharedBlock", "block": {"key": "k", "mode": "one", "options": [[1, "", "t", false, 0]]}})",
       "invalid length 5, expected 4 elements in sequence"},
      {R"({"type": "saveSharedBlock", "block": null})", "invalid type: null, expected struct Block"},
      {R"([])", "missing field `type`"},
      {R"([3])", "invalid type: integer `3`, expected variant identifier"},
      {R"(["deleteBanks", 1])", std::string("unknown variant `deleteBanks`, expected one of ") + kAllTags},
      {R"(["deleteBank"])", "invalid length 0, expected struct variant Change::DeleteBank with 1 element"},
      {R"(["createBank", "a", 5])", "invalid length 2, expected 1 element in sequence"},
      {R"(["deleteBank", 4, 5])", "invalid type: integer `5`, expected a string"},
      {R"(["deleteBank", 4, "Work", "5"])", R"(invalid type: string "5", expected i64)"},
      {R"(["deleteBank", 4, "Work", 1, [2], ["t"], 5])", "invalid length 6, expected 5 elements in sequence"},
      {R"(["renameBank", 1])", "invalid length 1, expected struct variant Change::RenameBank with 2 elements"},
      {R"(["renameBank", "x"])", R"(invalid type: string "x", expected i64)"},
      {R"(["setArrangement", null, "date", 2])", "invalid length 3, expected 2 elements in sequence"},
      {R"(["renameBank", 1, "a", "b", 2])", "invalid length 4, expected 3 elements in sequence"},
      {R"(["savePrompt", null, 1, null, false, "", "t", []])",
       "invalid length 7, expected struct variant Change::SavePrompt with 8 elements"},
      {R"(["savePrompt", null, 1, null, false, "", "t", [], [], null, 0])",
       "invalid length 10, expected 9 elements in sequence"},
      {R"(["selectBank"])", "invalid length 0, expected struct variant Change::SelectBank with 1 element"},
  };
  for (const Refusal& refusal : cases) {
    const auto read = read_change_json(parse(refusal.input));
    ASSERT_FALSE(read.has_value()) << refusal.input;
    EXPECT_EQ(read.error(), refusal.message) << refusal.input;
  }
}

template <typename K>
K read_as(const std::string& text) {
  auto read = read_change_json(parse(text));
  EXPECT_TRUE(read.has_value()) << text << ": " << (read ? "" : read.error());
  if (!read) return K{};
  EXPECT_TRUE(std::holds_alternative<K>(*read)) << text;
  return std::holds_alternative<K>(*read) ? std::get<K>(*read) : K{};
}

TEST(ChangeJson, ReadsEveryKindInBothForms) {
  const std::pair<const char*, std::size_t> cases[] = {
      {R"({"type": "createBank", "name": "a"})", 0},
      {R"({"type": "renameBank", "id": 1, "name": "a"})", 1},
      {R"({"type": "deleteBank", "id": 1})", 2},
      {R"({"type": "renameTag", "id": 1, "name": "a"})", 3},
      {R"({"type": "deleteTag", "id": 1})", 4},
      {R"({"type": "selectBank"})", 5},
      {R"({"type": "selectPromptTypes", "promptTypeIds": [1, 1]})", 6},
      {R"({"type": "createPromptType", "name": "a", "icon": "video"})", 7},
      {R"({"type": "updatePromptType", "id": 1, "name": "a", "icon": "video"})", 8},
      {R"({"type": "setTheme", "theme": "dark"})", 9},
      {R"({"type": "setInterfaceScale", "scale": 85})", 10},
      {R"({"type": "setViewMode", "viewMode": "manage"})", 11},
      {R"({"type": "setArrangement", "orderBy": "usage"})", 12},
      {R"({"type": "setShowVariations", "enabled": true})", 13},
      {R"({"type": "setChoice", "id": 1, "optionId": 2, "chosen": false})", 14},
      {R"({"type": "saveSharedBlock", "block": {"key": "k", "mode": "many", "options": []}})", 15},
      {R"({"type": "deleteSharedBlock", "id": 1})", 16},
      {R"({"type": "setGroupCollapsed", "key": "g", "collapsed": true})", 17},
      {R"({"type": "setPromptExpanded", "id": 1, "expanded": true})", 18},
      {R"({"type": "recordCopy", "id": 1})", 19},
      {R"({"type": "savePrompt", "bankId": 1, "flagged": false, "name": "", "text": "t", "blocks": [],
           "tagNames": []})",
       20},
      {R"({"type": "deletePrompts", "ids": []})", 21},
      {R"({"type": "movePrompts", "ids": [1], "bankId": 2})", 22},
      {R"({"type": "setPromptsType", "ids": [1]})", 23},
      {R"({"type": "tagPrompts", "ids": [1], "tagName": "x"})", 24},
      {R"({"type": "untagPrompts", "ids": [1], "tagId": 3})", 25},
      {R"(["createBank", "a"])", 0},
      {R"(["updatePromptType", 1, "a", "video"])", 8},
      {R"(["setArrangement", null, "name"])", 12},
      {R"(["setChoice", 1, 2, true])", 14},
      {R"(["savePrompt", null, 1, null, false, "", "t", [], []])", 20},
      {R"(["savePrompt", null, 1, null, false, "", "t", [], [], null])", 20},
      {R"(["saveSharedBlock", {"key": "k", "mode": "one", "options": []}])", 15},
      {R"(["setPromptsType", [1], null])", 23},
  };
  for (const auto& [text, index] : cases) {
    const auto read = read_change_json(parse(text));
    ASSERT_TRUE(read.has_value()) << text << ": " << read.error();
    EXPECT_EQ(read->index(), index) << text;
  }
}

TEST(ChangeJson, ReadsValuesExactlyAsSent) {
  EXPECT_EQ(read_as<change::CreateBank>(R"({"name": "Work", "type": "createBank"})").name, "Work");
  EXPECT_EQ(read_as<change::CreateBank>(R"({"type": "createBank", "name": " Work "})").name, " Work ");
  EXPECT_EQ(read_as<change::DeleteBank>(R"({"type": "deleteBank", "id": -7})").id, -7);
  EXPECT_EQ(read_as<change::DeleteBank>(R"({"type": "deleteBank", "id": 9223372036854775807})").id,
            9223372036854775807);
  EXPECT_EQ(read_as<change::DeleteBank>(R"({"type": "deleteBank", "id": -9223372036854775808})").id,
            std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(read_as<change::DeleteBank>(R"(["deleteBank", 4])").id, 4);
  EXPECT_EQ(read_as<change::SelectBank>(R"({"type": "selectBank"})").id, std::nullopt);
  EXPECT_EQ(read_as<change::SelectBank>(R"({"type": "selectBank", "id": null})").id, std::nullopt);
  EXPECT_EQ(read_as<change::SelectBank>(R"(["selectBank", null])").id, std::nullopt);
  EXPECT_EQ(read_as<change::SelectBank>(R"({"type": "selectBank", "id": 2})").id, 2);

  // The parsed object keeps the last of a repeated key.
  EXPECT_EQ(read_as<change::DeleteBank>(R"({"type": "createBank", "type": "deleteBank", "id": 3})").id, 3);
  EXPECT_EQ(read_as<change::DeleteBank>(R"({"type": "deleteBank", "id": "x", "id": 5})").id, 5);

  const auto tag = read_as<change::TagPrompts>(R"({"type": "tagPrompts", "ids": [4, 4, -1], "tagName": "  x "})");
  EXPECT_EQ(tag.ids, (std::vector<std::int64_t>{4, 4, -1}));
  EXPECT_EQ(tag.tag_name, "  x ");

  const auto arrangement = read_as<change::SetArrangement>(R"({"type": "setArrangement", "orderBy": "name"})");
  EXPECT_EQ(arrangement.group_by, std::nullopt);
  EXPECT_EQ(arrangement.order_by, OrderBy::Name);
  EXPECT_EQ(
      read_as<change::SetArrangement>(R"({"type": "setArrangement", "groupBy": "type", "orderBy": "date"})").group_by,
      GroupBy::Type);
  EXPECT_EQ(read_as<change::SetArrangement>(R"({"type": "setArrangement", "groupBy": {"type": {}}, "orderBy": "date"})")
                .group_by,
            GroupBy::Type);
  EXPECT_EQ(read_as<change::SetViewMode>(R"({"type": "setViewMode", "viewMode": {"manage": null}})").view_mode,
            ViewMode::Manage);
  EXPECT_EQ(read_as<change::SetTheme>(R"({"type": "setTheme", "theme": "dark"})").theme, Theme::Dark);

  const auto save = read_as<change::SavePrompt>(R"({"type": "savePrompt", "bankId": 2, "flagged": true,
      "name": " n ", "text": "Hi {{x}}", "tagNames": ["a", "a"],
      "blocks": [{"key": "x", "mode": {"many": {}}, "options": [{"text": "t", "id": 8}]}]})");
  EXPECT_EQ(save.id, std::nullopt);
  EXPECT_EQ(save.prompt_type_id, std::nullopt);
  EXPECT_EQ(save.bank_id, 2);
  EXPECT_TRUE(save.flagged);
  EXPECT_EQ(save.name, " n ");
  EXPECT_EQ(save.text, "Hi {{x}}");
  EXPECT_EQ(save.tag_names, (std::vector<std::string>{"a", "a"}));
  ASSERT_EQ(save.blocks.size(), 1u);
  EXPECT_EQ(save.blocks[0], (Block{std::nullopt, "x", BlockMode::Many, false, {BlockOption{8, "", "t", false}}}));

  EXPECT_EQ(save.opened, std::nullopt);

  const auto shared = read_as<change::SaveSharedBlock>(
      R"({"type": "saveSharedBlock", "block": [3, "k", "fixed", false, [[null, "n", "t"]]]})");
  EXPECT_EQ(shared.block, (Block{3, "k", BlockMode::Fixed, false, {BlockOption{std::nullopt, "n", "t", false}}}));
  EXPECT_EQ(shared.opened, std::nullopt);
}

TEST(ChangeJson, ReadsWhatAnEditorOpened) {
  const auto save = read_as<change::SavePrompt>(R"({"type": "savePrompt", "id": 4, "bankId": 2, "flagged": false,
      "name": "", "text": "t", "blocks": [], "tagNames": [], "opened": {"prompt": {"bankId": 2, "promptTypeId": 3,
      "flagged": true, "name": "n", "text": "{{x}}", "blocks": [{"id": 5, "key": "x", "mode": "one", "options": []}],
      "tagNames": ["a"], "id": 4}, "createdAt": "2024-05-01T10:00:00.000Z",
      "sharedBlocks": [{"id": 6, "key": "s", "mode": "many", "options": [], "usedBy": []}], "tagIds": [7]}})");
  ASSERT_TRUE(save.opened.has_value());
  EXPECT_EQ(save.opened->prompt,
            (PromptVersion{2, 3, true, "n", "{{x}}", {Block{5, "x", BlockMode::One, false, {}}}, {"a"}}));
  EXPECT_EQ(save.opened->created_at, "2024-05-01T10:00:00.000Z");
  EXPECT_EQ(save.opened->shared_blocks, (std::vector<Block>{Block{6, "s", BlockMode::Many, false, {}}}));
  EXPECT_EQ(save.opened->tag_ids, (std::vector<std::int64_t>{7}));
  const auto fresh = read_as<change::SavePrompt>(R"({"type": "savePrompt", "id": null, "bankId": 2,
      "flagged": false, "name": "", "text": "t", "blocks": [], "tagNames": [], "opened": {"prompt": null,
      "createdAt": null, "sharedBlocks": []}})");
  ASSERT_TRUE(fresh.opened.has_value());
  EXPECT_EQ(fresh.opened->prompt, std::nullopt);
  EXPECT_EQ(fresh.opened->created_at, std::nullopt);

  const auto shared = read_as<change::SaveSharedBlock>(R"({"type": "saveSharedBlock",
      "block": {"id": 6, "key": "s", "mode": "one", "options": []},
      "opened": {"id": 6, "key": "s", "mode": "many", "options": [{"id": 7, "text": "o"}], "usedBy": []}})");
  EXPECT_EQ(shared.opened, (Block{6, "s", BlockMode::Many, false, {BlockOption{7, "", "o", false}}}));
}

TEST(ChangeJson, ReadsTheNamesThePageShowed) {
  EXPECT_EQ(read_as<change::DeleteBank>(R"({"type": "deleteBank", "id": 4, "shownName": "Work"})").shown_name, "Work");
  EXPECT_EQ(read_as<change::RenameTag>(R"(["renameTag", 4, "new", "old"])").shown_name, "old");
  EXPECT_EQ(read_as<change::RenameBank>(R"(["renameBank", 4, "new"])").shown_name, std::nullopt);
}

TEST(ChangeJson, ReadsWhatADeletionsQuestionCounted) {
  const auto bank = read_as<change::DeleteBank>(
      R"({"type": "deleteBank", "id": 4, "shownName": "Work", "promptCount": 3, "promptIds": [7], "createdAt": ["t"]})");
  EXPECT_EQ(bank.prompt_count, 3);
  EXPECT_EQ(bank.prompt_ids, (std::vector<std::int64_t>{7}));
  EXPECT_EQ(bank.created_at, (std::vector<std::string>{"t"}));
  const auto tag = read_as<change::DeleteTag>(R"(["deleteTag", 2, "mail", 1, [5], ["u"]])");
  EXPECT_EQ((std::tuple{tag.prompt_count, tag.prompt_ids, tag.created_at}),
            (std::tuple{std::optional<std::int64_t>(1), std::optional(std::vector<std::int64_t>{5}),
                        std::optional(std::vector<std::string>{"u"})}));
  const auto cli = read_as<change::DeleteTag>(R"({"type": "deleteTag", "id": 2})");
  EXPECT_EQ((std::tuple{cli.prompt_count, cli.prompt_ids, cli.created_at}),
            (std::tuple{std::optional<std::int64_t>(), change::ShownIds(), change::ShownCreation()}));
}

TEST(ChangeJson, ReadsTheCreationTimesThePageShowed) {
  const auto moved = read_as<change::MovePrompts>(
      R"({"type": "movePrompts", "ids": [3, 1], "bankId": 2, "createdAt": ["2024-01-02T00:00:00.000Z", "b"]})");
  EXPECT_EQ(moved.created_at, (std::vector<std::string>{"2024-01-02T00:00:00.000Z", "b"}));
  EXPECT_EQ(read_as<change::MovePrompts>(R"(["movePrompts", [3], 2])").created_at, std::nullopt);
  EXPECT_EQ(read_as<change::RecordCopy>(R"(["recordCopy", 4, "t"])").created_at, "t");
  EXPECT_EQ(read_as<change::SetChoice>(R"({"type": "setChoice", "id": 1, "optionId": 2, "chosen": true})").created_at,
            std::nullopt);
  EXPECT_EQ(read_as<change::SetChoice>(R"(["setChoice", 1, 2, true, "t", "warm"])").option_text, "warm");
  EXPECT_EQ(read_as<change::MovePrompts>(R"(["movePrompts", [3], 2, ["t"], "Work"])").bank_name, "Work");
  EXPECT_EQ(
      read_as<change::UntagPrompts>(R"({"type": "untagPrompts", "ids": [3], "tagId": 2, "tagName": "mail"})").tag_name,
      "mail");
  const auto wrong = read_change_json(parse(R"({"type": "deletePrompts", "ids": [1], "createdAt": [1]})"));
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error(), "invalid type: integer `1`, expected a string");
}

}  // namespace
}  // namespace qs
