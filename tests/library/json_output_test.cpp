#include "library/json_output.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string>

namespace qs {
namespace {

TEST(JsonOutput, AnEmptyLibraryWritesEveryKey) {
  EXPECT_EQ(write_library_json(LibrarySnapshot{}),
            R"({"promptTypes":[],"banks":[],"tags":[],"prompts":[],"sharedBlocks":[],)"
            R"("preferences":{"bankId":null,"promptTypeIds":[],"theme":"light","interfaceScale":100,)"
            R"("viewMode":"use","groupBy":null,"orderBy":"date","showVariations":false,)"
            R"("collapsedGroups":[],"expandedPromptIds":[]}})");
}

SharedBlock tone_block() {
  return {{7, "tone", BlockMode::Many, true, {{11, "", "calm", false}, {12, "Loud", "LOUD", true}}},
          {{-3, "Greeting"}}};
}

LibrarySnapshot full_snapshot() {
  LibrarySnapshot s;
  s.prompt_types = {{1, "Code", "code-2"}};
  s.banks = {{1, "Personal", 1}};
  s.tags = {{4, "work", 0}};
  Prompt p;
  p.id = 5;
  p.bank_id = 1;
  p.name = "Greeting";
  p.text = "Hello {{who}} {{tone}}";
  p.blocks = {{8, "who", BlockMode::Fixed, false, {{13, "n", "world", false}}}};
  p.used_block_ids = {8, 7};
  p.chosen_option_ids = {12};
  p.composed = "Hello world LOUD";
  p.tag_ids = {4};
  p.prompt_type_id = std::nullopt;
  p.flagged = true;
  p.copy_count = 3;
  p.created_at = "2024-01-02T03:04:05.678Z";
  p.updated_at = "2024-01-02T03:04:06.000Z";
  s.prompts = {p};
  s.shared_blocks = {tone_block(), {{9, "unused", BlockMode::One, true, {}}, {}}};
  s.preferences.bank_id = 1;
  s.preferences.prompt_type_ids = {1, 2};
  s.preferences.theme = Theme::Dark;
  s.preferences.interface_scale = 120;
  s.preferences.view_mode = ViewMode::Manage;
  s.preferences.group_by = GroupBy::Type;
  s.preferences.order_by = OrderBy::Usage;
  s.preferences.show_variations = true;
  s.preferences.collapsed_groups = {"type:1"};
  s.preferences.expanded_prompt_ids = {5};
  return s;
}

constexpr std::string_view kFullLibrary =
    R"({"promptTypes":[{"id":1,"name":"Code","icon":"code-2"}],)"
    R"("banks":[{"id":1,"name":"Personal","promptCount":1}],)"
    R"("tags":[{"id":4,"name":"work","promptCount":0}],)"
    R"("prompts":[{"id":5,"bankId":1,"name":"Greeting","text":"Hello {{who}} {{tone}}",)"
    R"("blocks":[{"id":8,"key":"who","mode":"fixed","shared":false,)"
    R"("options":[{"id":13,"name":"n","text":"world","flagged":false}]}],)"
    R"("usedBlockIds":[8,7],"chosenOptionIds":[12],"composed":"Hello world LOUD","tagIds":[4],)"
    R"("promptTypeId":null,"flagged":true,"copyCount":3,)"
    R"("createdAt":"2024-01-02T03:04:05.678Z","updatedAt":"2024-01-02T03:04:06.000Z"}],)"
    R"("sharedBlocks":[{"id":7,"key":"tone","mode":"many","shared":true,)"
    R"("options":[{"id":11,"name":"","text":"calm","flagged":false},{"id":12,"name":"Loud","text":"LOUD","flagged":true}],)"
    R"("usedBy":[{"promptId":-3,"label":"Greeting"}]},)"
    R"({"id":9,"key":"unused","mode":"one","shared":true,"options":[],"usedBy":[]}],)"
    R"("preferences":{"bankId":1,"promptTypeIds":[1,2],"theme":"dark","interfaceScale":120,)"
    R"("viewMode":"manage","groupBy":"type","orderBy":"usage","showVariations":true,)"
    R"("collapsedGroups":["type:1"],"expandedPromptIds":[5]}})";

TEST(JsonOutput, WritesEveryRecordInItsFieldOrder) { EXPECT_EQ(write_library_json(full_snapshot()), kFullLibrary); }

TEST(JsonOutput, ChangeResultWritesTheLibraryThePromptIdAndAConflict) {
  EXPECT_EQ(write_change_result_json({full_snapshot(), 5}),
            "{\"library\":" + std::string(kFullLibrary) + ",\"promptId\":5,\"conflict\":null}");
  SaveConflict conflict{
      {ConflictField{EditorField::Text, std::nullopt, std::nullopt},
       ConflictField{EditorField::Options, "who", std::nullopt}, ConflictField{EditorField::Key, std::nullopt, 7}},
      PromptVersion{2, std::nullopt, true, "N", "T {{who}}", {}, {"mail"}},
      {tone_block().block}};
  EXPECT_EQ(write_change_result_json({std::nullopt, std::nullopt, std::move(conflict)}),
            R"({"library":null,"promptId":null,"conflict":{"fields":[{"field":"text","blockKey":null,"blockId":null},)"
            R"({"field":"options","blockKey":"who","blockId":null},{"field":"key","blockKey":null,"blockId":7}],)"
            R"("prompt":{"bankId":2,"promptTypeId":null,"flagged":true,"name":"N","text":"T {{who}}","blocks":[],)"
            R"("tagNames":["mail"]},"sharedBlocks":[{"id":7,"key":"tone","mode":"many","shared":true,)"
            R"("options":[{"id":11,"name":"","text":"calm","flagged":false},)"
            R"({"id":12,"name":"Loud","text":"LOUD","flagged":true}]}]}})");
}

// The command line's forms hold the same members, with the keys in byte order: what a JSON value
// of the page's form prints.
TEST(JsonOutput, SortedFormsAreTheTextFormsInKeyOrder) {
  const SharedBlock shared = tone_block();
  const auto both = [](const auto& record) {
    std::string text, sorted;
    write_record_json(text, record, KeyOrder::Record);
    write_record_json(sorted, record, KeyOrder::Sorted);
    return std::pair(nlohmann::json::parse(text).dump(), sorted);
  };
  for (const auto& [expected, sorted] : {both(shared), both(shared.block), both(shared.block.options[1]),
                                         both(BlockOption{std::nullopt, "a", "b", false}),
                                         both(BlockUsage{std::numeric_limits<std::int64_t>::min(), "x"})}) {
    EXPECT_EQ(sorted, expected);
  }
  std::string sorted;
  write_record_json(sorted, BlockUsage{1, "bad \xFF label"}, KeyOrder::Sorted);
  EXPECT_EQ(sorted, "{\"label\":\"bad \xEF\xBF\xBD label\",\"promptId\":1}");
}

}  // namespace
}  // namespace qs
