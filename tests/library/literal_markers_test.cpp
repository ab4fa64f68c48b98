#include "library/literal_markers.h"

#include "composition/block_keys.h"
#include "composition/compose.h"
#include "library/library_file.h"
#include "library/old_library_fixture.h"
#include "library/snapshot_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "test_support/temp_dir.h"
#include "test_support/temp_library.h"

namespace qs {
namespace {

using Rows = std::vector<std::string>;

// The prompt as the library reads it, composed.
Prompt read_prompt(Connection& db, std::int64_t id) {
  auto transaction = Transaction::begin(db, Transaction::Kind::Deferred);
  EXPECT_TRUE(transaction);
  auto snapshot = read_library(db, PromptFilter::All);
  EXPECT_TRUE(snapshot) << debug_text(snapshot.error());
  for (Prompt& prompt : snapshot->prompts) {
    if (prompt.id == id) return std::move(prompt);
  }
  ADD_FAILURE() << "no prompt " << id;
  return {};
}

// What a save of the prompt as it stands checks of its blocks: each marker names a block, each
// block has a marker, a fixed block has one text.
void expect_savable(const Prompt& prompt) {
  for (const std::string& key : marker_keys(prompt.text)) {
    EXPECT_TRUE(std::ranges::any_of(prompt.blocks, [&](const Block& b) { return block_keys_equal(b.key, key); }))
        << "no block for " << key;
  }
  const std::vector<std::string> keys = marker_keys(prompt.text);
  for (const Block& block : prompt.blocks) {
    EXPECT_TRUE(is_valid_block_key(block.key)) << block.key;
    EXPECT_TRUE(std::ranges::any_of(keys, [&](const std::string& k) { return block_keys_equal(block.key, k); }))
        << "no marker for " << block.key;
    if (block.mode == BlockMode::Fixed) {
      EXPECT_EQ(block.options.size(), 1u) << block.key;
    }
  }
}

// Texts of version-27 prompts, where braces were plain text.
const std::map<std::int64_t, std::string> kOldTexts = {
    {10, "No markers here."},
    {11, "Dear {{name}}, thanks."},
    {12, "{{ Name }} and {{ Name }} again"},
    {13, "{{Name}} then {{name}}"},
    {14, "Intro\n{{section}}\n\nOutro"},
    {15, "{{a {{b}}"},
    {16, "{{variant}} stays as written"},
    {17, "Line {{x}}\n  {{ y }}  \n"},
    {18, "{{}} {{ }} {{a}b}} hold no key"},
    {19, "{{ΟΔΟΣ}} and {{οδος}}"},
    {20, "Title: {{Topic}}"},
};

class LiteralMarkers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(build_old_library(path_, 27));
    Connection db = Connection::open(path_, Connection::Access::ReadWriteCreate).value();
    for (const auto& [id, text] : kOldTexts) {
      ASSERT_TRUE(db.run("INSERT INTO prompts(id,bank_id,name,text) VALUES (?1,1,'',?2)", id, text));
    }
    // Prompt 20 has variations that hold markers too.
    ASSERT_TRUE(
        db.execute("INSERT INTO prompt_alternatives(prompt_id,position,name,text) VALUES "
                   "(20,0,'One','About {{topic}}'), (20,1,'Two','{{ TOPIC }} and {{other}}');"));
    Statement all = db.prepare("SELECT id,text FROM prompts ORDER BY id").value();
    while (all.step().value()) old_texts_[all.int64(0).value()] = all.text(1).value();
    db.close();
    auto opened = open_library(path_);
    ASSERT_TRUE(opened) << debug_text(opened.error());
    db_ = std::move(*opened);
  }

  TempDir dir_;
  std::string path_ = dir_.file("old.sqlite3");
  std::map<std::int64_t, std::string> old_texts_;
  Connection db_;
};

TEST_F(LiteralMarkers, EveryPromptComposesToItsOldTextAndCanBeSavedAsItIs) {
  ASSERT_EQ(old_texts_.size(), 6 + kOldTexts.size());
  for (const auto& [id, old_text] : old_texts_) {
    SCOPED_TRACE(id);
    const Prompt prompt = read_prompt(db_, id);
    EXPECT_EQ(prompt.composed, old_text);
    expect_savable(prompt);
  }
}

TEST_F(LiteralMarkers, EachKeyGetsAFixedBlockHoldingTheMarkerAsWritten) {
  const Prompt twice = read_prompt(db_, 12);
  EXPECT_EQ(twice.text, "{{ Name }} and {{ Name }} again");
  ASSERT_EQ(twice.blocks.size(), 1u);
  EXPECT_EQ(twice.blocks[0].key, "Name");
  EXPECT_EQ(twice.blocks[0].mode, BlockMode::Fixed);
  ASSERT_EQ(twice.blocks[0].options.size(), 1u);
  EXPECT_EQ(twice.blocks[0].options[0].text, "{{ Name }}");
  EXPECT_EQ(twice.blocks[0].options[0].name, "");

  const Prompt lines = read_prompt(db_, 17);
  ASSERT_EQ(lines.blocks.size(), 2u);
  EXPECT_EQ(lines.blocks[1].key, "y");
  EXPECT_EQ(lines.blocks[1].options[0].text, "{{ y }}");

  EXPECT_TRUE(read_prompt(db_, 10).blocks.empty());
  EXPECT_TRUE(read_prompt(db_, 18).blocks.empty());
}

TEST_F(LiteralMarkers, OneKeyWrittenTwoWaysKeepsTheWholeTextAsItsOriginal) {
  for (const std::int64_t id : {13, 19}) {
    SCOPED_TRACE(id);
    const Prompt prompt = read_prompt(db_, id);
    EXPECT_EQ(prompt.text, "{{variant}}");
    ASSERT_EQ(prompt.blocks.size(), 1u);
    EXPECT_EQ(prompt.blocks[0].key, "variant");
    EXPECT_EQ(prompt.blocks[0].mode, BlockMode::One);
    ASSERT_EQ(prompt.blocks[0].options.size(), 1u);
    EXPECT_EQ(prompt.blocks[0].options[0].name, "Original");
    EXPECT_EQ(prompt.blocks[0].options[0].text, kOldTexts.at(id));
    EXPECT_EQ(prompt.chosen_option_ids, std::vector<std::int64_t>{*prompt.blocks[0].options[0].id});
  }
}

TEST_F(LiteralMarkers, VariationsWithMarkersStayAsWrittenInTheirOptions) {
  const Prompt prompt = read_prompt(db_, 20);
  ASSERT_EQ(prompt.blocks.size(), 1u);
  const Block& variant = prompt.blocks[0];
  ASSERT_EQ(variant.options.size(), 3u);
  EXPECT_EQ(variant.options[0].text, "Title: {{Topic}}");
  for (std::size_t i = 1; i < variant.options.size(); ++i) {
    EXPECT_EQ(compose_prompt(prompt.text, prompt.blocks, {}, {*variant.options[i].id}), variant.options[i].text);
  }
  EXPECT_EQ(variant.options[2].text, "{{ TOPIC }} and {{other}}");
}

TEST(KeepLiteralMarkers, LeavesPromptsThatHaveBlocks) {
  TempLibrary library;
  Connection& db = library.connection();
  ASSERT_TRUE(
      db.execute("INSERT INTO prompts(id,bank_id,text) VALUES (1,1,'{{tone}} and {{extra}}');"
                 "INSERT INTO blocks(prompt_id,key,mode) VALUES (1,'tone','one');"));
  ASSERT_TRUE(keep_literal_markers(db));
  EXPECT_EQ(first_column(db, "SELECT key FROM blocks"), Rows{"tone"});
}

}  // namespace
}  // namespace qs
