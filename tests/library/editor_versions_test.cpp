// The saves of the page's editors are conditional on what the editor opened: each case changes the
// library as another program would and then saves what the editor opened, edited.
#include "block_builders.h"
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qs {
namespace {

constexpr const char* kPromptChanged = "This prompt was changed outside the editor since you opened it.";
constexpr const char* kPromptDeleted = "This prompt was deleted outside the editor since you opened it.";
constexpr const char* kBlockChanged = "This block was changed outside the editor since you opened it.";
constexpr const char* kBlockDeleted = "This block was deleted outside the editor since you opened it.";

// Prompt 1 has its own block "who" and uses the shared block "tone", which prompt 2 uses too.
constexpr const char* kLibrary = R"(
  INSERT INTO banks(id,name) VALUES (2,'Work');
  INSERT INTO prompts(id,bank_id,name,text,prompt_type_id,flagged,copy_count,last_copied_at) VALUES
    (1,1,'Draft','Hi {{who}}, {{tone}}',1,0,2,5), (2,1,'Other','Also {{tone}}',NULL,0,0,6);
  INSERT INTO blocks(id,prompt_id,key,mode) VALUES (10,1,'who','one'), (20,NULL,'tone','many');
  INSERT INTO block_options(id,block_id,position,name,text,flagged) VALUES
    (100,10,0,'A','a',0), (101,10,1,'','b',1), (200,20,0,'','warm',0), (201,20,1,'','dry',0);
  INSERT INTO tags(id,name) VALUES (1,'mail'), (2,'work');
  INSERT INTO prompt_tags VALUES (1,1), (1,2);
  INSERT INTO block_choices VALUES (1,100), (1,200);
)";

Block who() {
  return Block{10, "who", BlockMode::One, false, {BlockOption{100, "A", "a", false}, BlockOption{101, "", "b", true}}};
}
Block tone() {
  return Block{
      20, "tone", BlockMode::Many, true, {BlockOption{200, "", "warm", false}, BlockOption{201, "", "dry", false}}};
}

// Prompt 1 and "tone" as the editor opened them.
OpenedPrompt opened() {
  return {PromptVersion{1, 1, false, "Draft", "Hi {{who}}, {{tone}}", {who()}, {"mail", "work"}}, {tone()}};
}

// The editor's save of prompt 1: its name changed and "tone" edited in the prompt editor.
change::SavePrompt editor_save() {
  Block edited = tone();
  edited.options[1].text = "mild";
  change::SavePrompt save = save_prompt(1, "Hi {{who}}, {{tone}}", {who(), edited}, {"mail", "work"});
  save.prompt_type_id = 1;
  save.name = "Mine";
  save.opened = opened();
  return save;
}

struct OutsideCase {
  const char* what;
  const char* outside;  // SQL run as another program
  const char* outcome;  // "ok" or the refusal
};

const OutsideCase kOutsideCases[] = {
    {"nothing", "", "ok"},
    {"copies and the copy order", "UPDATE prompts SET copy_count=7,last_copied_at=99 WHERE id=1", "ok"},
    {"choices", "DELETE FROM block_choices; INSERT INTO block_choices VALUES (1,101)", "ok"},
    {"another prompt", "UPDATE prompts SET name='x' WHERE id=2", "ok"},
    {"the users of the block", "UPDATE prompts SET text='No markers' WHERE id=2", "ok"},
    {"a shared block the draft does not edit", "INSERT INTO blocks(id,prompt_id,key,mode) VALUES (21,NULL,'x','one')",
     "ok"},
    {"the name", "UPDATE prompts SET name='Agent' WHERE id=1", kPromptChanged},
    {"the text", "UPDATE prompts SET text='Hi {{who}}, {{tone}}!' WHERE id=1", kPromptChanged},
    {"the bank", "UPDATE prompts SET bank_id=2 WHERE id=1", kPromptChanged},
    {"the type", "UPDATE prompts SET prompt_type_id=2 WHERE id=1", kPromptChanged},
    {"no type", "UPDATE prompts SET prompt_type_id=NULL WHERE id=1", kPromptChanged},
    {"the flag", "UPDATE prompts SET flagged=1 WHERE id=1", kPromptChanged},
    {"its block's key", "UPDATE blocks SET key='Who' WHERE id=10", kPromptChanged},
    {"its block's mode", "UPDATE blocks SET mode='many' WHERE id=10", kPromptChanged},
    {"an option's text", "UPDATE block_options SET text='c' WHERE id=101", kPromptChanged},
    {"an option's name", "UPDATE block_options SET name='B' WHERE id=101", kPromptChanged},
    {"an option's flag", "UPDATE block_options SET flagged=0 WHERE id=101", kPromptChanged},
    {"the options' order",
     "UPDATE block_options SET position=position+10 WHERE block_id=10;"
     "UPDATE block_options SET position=1 WHERE id=100; UPDATE block_options SET position=0 WHERE id=101",
     kPromptChanged},
    {"an option added", "INSERT INTO block_options(id,block_id,position,text) VALUES (102,10,2,'c')", kPromptChanged},
    {"an option removed", "DELETE FROM block_options WHERE id=101", kPromptChanged},
    {"a block added", "INSERT INTO blocks(id,prompt_id,key,mode) VALUES (11,1,'x','one')", kPromptChanged},
    {"its block removed", "DELETE FROM blocks WHERE id=10", kPromptChanged},
    {"a tag renamed", "UPDATE tags SET name='Mail' WHERE id=1", kPromptChanged},
    {"a tag removed", "DELETE FROM prompt_tags WHERE tag_id=2", kPromptChanged},
    {"a tag added", "INSERT INTO tags(id,name) VALUES (3,'new'); INSERT INTO prompt_tags VALUES (1,3)", kPromptChanged},
    {"the shared block's key", "UPDATE blocks SET key='Tone' WHERE id=20", kBlockChanged},
    {"the shared block's mode", "UPDATE blocks SET mode='one' WHERE id=20", kBlockChanged},
    {"the shared block's option", "UPDATE block_options SET text='cold' WHERE id=200", kBlockChanged},
    {"the shared block's option removed", "DELETE FROM block_options WHERE id=201", kBlockChanged},
    {"the shared block deleted", "DELETE FROM blocks WHERE id=20", kBlockChanged},
    {"the prompt and the shared block", "UPDATE prompts SET name='Agent' WHERE id=1; DELETE FROM blocks WHERE id=20",
     kPromptChanged},
    {"the prompt deleted", "DELETE FROM prompts WHERE id=1", kPromptDeleted},
};

class PromptEditorSaveTest : public StoreTest, public ::testing::WithParamInterface<OutsideCase> {};

TEST_P(PromptEditorSaveTest, IsStoredOnlyOverWhatTheEditorOpened) {
  SCOPED_TRACE(GetParam().what);
  sql(kLibrary);
  sql(GetParam().outside);
  const std::string before = state();
  const auto result = apply(editor_save());
  EXPECT_FALSE(db().in_transaction());
  if (std::string_view(GetParam().outcome) == "ok") {
    ASSERT_TRUE(result) << display_text(result.error());
    EXPECT_EQ(column("SELECT name FROM prompts WHERE id=1"), (std::vector<std::string>{"Mine"}));
    EXPECT_EQ(column("SELECT text FROM block_options WHERE block_id=20 ORDER BY position"),
              (std::vector<std::string>{"warm", "mild"}));
  } else {
    ASSERT_FALSE(result);
    EXPECT_EQ(display_text(result.error()), GetParam().outcome);
    EXPECT_EQ(state(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Outside, PromptEditorSaveTest, ::testing::ValuesIn(kOutsideCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

const OutsideCase kBlockCases[] = {
    {"nothing", "", "ok"},
    {"the users of the block", "UPDATE prompts SET text='No markers' WHERE id=2", "ok"},
    {"a choice", "DELETE FROM block_choices WHERE option_id=200", "ok"},
    {"its key", "UPDATE blocks SET key='Tone' WHERE id=20", kBlockChanged},
    {"its mode", "UPDATE blocks SET mode='one' WHERE id=20", kBlockChanged},
    {"an option's text", "UPDATE block_options SET text='cold' WHERE id=200", kBlockChanged},
    {"an option added", "INSERT INTO block_options(id,block_id,position,text) VALUES (202,20,2,'c')", kBlockChanged},
    {"the block deleted", "DELETE FROM blocks WHERE id=20", kBlockDeleted},
};

class SharedBlockEditorSaveTest : public StoreTest, public ::testing::WithParamInterface<OutsideCase> {};

TEST_P(SharedBlockEditorSaveTest, IsStoredOnlyOverWhatTheEditorOpened) {
  SCOPED_TRACE(GetParam().what);
  sql(kLibrary);
  sql(GetParam().outside);
  Block edited = tone();
  edited.options[0].text = "mild";
  const std::string before = state();
  const std::string outcome = this->outcome(change::SaveSharedBlock{edited, tone()});
  EXPECT_EQ(outcome, GetParam().outcome);
  if (outcome == "ok") {
    EXPECT_EQ(column("SELECT text FROM block_options WHERE block_id=20 ORDER BY position"),
              (std::vector<std::string>{"mild", "dry"}));
  } else {
    EXPECT_EQ(state(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Outside, SharedBlockEditorSaveTest, ::testing::ValuesIn(kBlockCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

class EditorIdsTest : public StoreTest {
 protected:
  void SetUp() override { sql(kLibrary); }
};

TEST_F(EditorIdsTest, TextsCompareAsThePageWasShownThem) {
  // Another program wrote bytes that are not UTF-8; the page was shown U+FFFD in their place.
  sql("UPDATE prompts SET name=CAST(X'4472616674FF' AS TEXT) WHERE id=1;"
      "UPDATE block_options SET text=CAST(X'6180' AS TEXT) WHERE id=100;"
      "UPDATE block_options SET text=CAST(X'77E282' AS TEXT) WHERE id=200");
  change::SavePrompt save = editor_save();
  save.opened->prompt->name = "Draft\uFFFD";
  save.opened->prompt->blocks[0].options[0].text = "a\uFFFD";
  save.opened->shared_blocks[0].options[0].text = "w\uFFFD";
  save.blocks[1].options[0].text = "w\uFFFD";
  const auto result = apply(save);
  ASSERT_TRUE(result) << display_text(result.error());
  EXPECT_EQ(column("SELECT name FROM prompts WHERE id=1"), (std::vector<std::string>{"Mine"}));
}

TEST_F(EditorIdsTest, SavingOverANewerVersionTakesWhatItNoLongerHoldsAsNew) {
  // Another program replaced "who" by a block of the same name and "tone"'s second option.
  sql("DELETE FROM blocks WHERE id=10;"
      "INSERT INTO blocks(id,prompt_id,key,mode) VALUES (12,1,'who','one');"
      "INSERT INTO block_options(id,block_id,position,text) VALUES (120,12,0,'agent');"
      "DELETE FROM block_options WHERE id=201;"
      "UPDATE prompts SET name='Agent' WHERE id=1");
  change::SavePrompt save = editor_save();
  ASSERT_EQ(outcome(save), kPromptChanged);
  // Saved over the version the page could not show: only that the prompt is there counts.
  save.opened->prompt.reset();
  save.opened->shared_blocks = {Block{20, "tone", BlockMode::Many, true, {BlockOption{200, "", "warm", false}}}};
  const auto result = apply(save);
  ASSERT_TRUE(result) << display_text(result.error());
  EXPECT_EQ(column("SELECT id || ':' || key FROM blocks WHERE prompt_id=1"), (std::vector<std::string>{"12:who"}));
  EXPECT_EQ(column("SELECT text FROM block_options WHERE block_id=12 ORDER BY position"),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(column("SELECT id=200 FROM block_options WHERE block_id=20 ORDER BY position"),
            (std::vector<std::string>{"1", "0"}));
  EXPECT_EQ(column("SELECT name FROM prompts WHERE id=1"), (std::vector<std::string>{"Mine"}));
}

TEST_F(EditorIdsTest, APromptDeletedOutsideIsSavedAsANewOne) {
  sql("DELETE FROM prompts WHERE id=1");
  change::SavePrompt save = editor_save();
  ASSERT_EQ(outcome(save), kPromptDeleted);
  save.id.reset();
  save.opened->prompt.reset();
  const auto result = apply(save);
  ASSERT_TRUE(result) << display_text(result.error());
  const std::string id = std::to_string(*result->prompt_id);
  EXPECT_EQ(column("SELECT name FROM prompts WHERE id=" + id), (std::vector<std::string>{"Mine"}));
  EXPECT_EQ(column("SELECT b.key || ':' || o.text || ':' || (o.id IN (100,101)) FROM blocks b JOIN block_options o "
                   "ON o.block_id=b.id WHERE b.prompt_id=" +
                   id + " ORDER BY o.position"),
            (std::vector<std::string>{"who:a:0", "who:b:0"}));
  EXPECT_EQ(column("SELECT text FROM block_options WHERE block_id=20 ORDER BY position"),
            (std::vector<std::string>{"warm", "mild"}));
}

TEST_F(EditorIdsTest, ABlockDeletedOutsideIsSavedAsANewOne) {
  sql("DELETE FROM blocks WHERE id=20");
  Block edited = tone();
  ASSERT_EQ(outcome(change::SaveSharedBlock{edited, tone()}), kBlockDeleted);
  edited.id.reset();
  ASSERT_EQ(outcome(change::SaveSharedBlock{edited, tone()}), "ok");
  EXPECT_EQ(column("SELECT o.text FROM blocks b JOIN block_options o ON o.block_id=b.id WHERE b.key='tone' "
                   "ORDER BY o.position"),
            (std::vector<std::string>{"warm", "dry"}));
}

TEST_F(EditorIdsTest, ASaveOfTheCommandLineReplacesWhatItNamesAsBefore) {
  sql("UPDATE prompts SET name='Agent' WHERE id=1; DELETE FROM block_options WHERE id=101");
  change::SavePrompt save = editor_save();
  save.opened.reset();
  EXPECT_EQ(outcome(save), "This item no longer exists. Reload the library.");
  save.blocks[0].options.pop_back();
  const auto result = apply(save);
  ASSERT_TRUE(result) << display_text(result.error());
  EXPECT_EQ(column("SELECT name FROM prompts WHERE id=1"), (std::vector<std::string>{"Mine"}));
}

}  // namespace
}  // namespace qs
