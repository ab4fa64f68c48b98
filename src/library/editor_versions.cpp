#include "library/editor_versions.h"

#include "composition/block_keys.h"
#include "composition/unicode_text.h"
#include "library/change_steps.h"
#include "library/list_orders.h"
#include "library/shown_records.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qs {

namespace {

// A stored block as the page was shown it: its texts with ill-formed UTF-8 replaced, as the
// snapshot writes them, so that a file written by another program still compares equal.
Block as_shown(Block block) {
  block.key = to_valid_utf8(block.key);
  for (BlockOption& option : block.options) {
    option.name = to_valid_utf8(option.name);
    option.text = to_valid_utf8(option.text);
  }
  return block;
}

const OwnedBlock* find_stored(std::span<const OwnedBlock> stored, std::optional<std::int64_t> id) {
  const auto found = std::ranges::find_if(stored, [&](const OwnedBlock& s) { return id && s.block.id == id; });
  return found == stored.end() ? nullptr : &*found;
}

std::optional<Block> stored_shared(std::span<const OwnedBlock> stored, std::optional<std::int64_t> id) {
  const OwnedBlock* s = find_stored(stored, id);
  if (s == nullptr || s->prompt_id) return std::nullopt;
  return as_shown(s->block);
}

// The stored prompt as the editor shows it, and the ids of its tags, one for each tag name.
struct StoredPrompt {
  PromptVersion version;
  std::vector<std::int64_t> tag_ids;
};

LibResult<StoredPrompt> read_prompt_version(Connection& connection, std::int64_t prompt_id,
                                            std::span<const OwnedBlock> stored) {
  StoredPrompt now;
  PromptVersion& version = now.version;
  {
    Statement row =
        QS_TRY(connection.prepare("SELECT bank_id,prompt_type_id,flagged,name,text FROM prompts WHERE id=?1"));
    QS_TRY(row.bind_all(prompt_id));
    if (!QS_TRY(row.step())) return invalid(std::string(kPromptDeletedOutside));
    version.bank_id = QS_TRY(row.int64(0));
    version.prompt_type_id = QS_TRY(row.optional_int64(1));
    version.flagged = QS_TRY(row.flag(2));
    version.name = to_valid_utf8(QS_TRY(row.text_view(3)));
    version.text = to_valid_utf8(QS_TRY(row.text_view(4)));
  }
  for (const OwnedBlock& s : stored) {
    if (s.prompt_id == prompt_id) version.blocks.push_back(as_shown(s.block));
  }
  Statement tags = QS_TRY(connection.prepare(
      "SELECT g.name,g.id FROM prompt_tags pt JOIN tags g ON g.id=pt.tag_id WHERE pt.prompt_id=?1 ORDER BY " +
      std::string(list_order::kTags)));
  QS_TRY(tags.bind_all(prompt_id));
  while (QS_TRY(tags.step())) {
    version.tag_names.push_back(to_valid_utf8(QS_TRY(tags.text_view(0))));
    now.tag_ids.push_back(QS_TRY(tags.int64(1)));
  }
  return now;
}

// Option names are stored trimmed and ids change whenever another program sends its options anew,
// so options compare by what the editor shows of them.
bool same_option(const BlockOption& x, const BlockOption& y) {
  return trim(x.name) == trim(y.name) && x.text == y.text && x.flagged == y.flagged;
}

bool same_options(const std::vector<BlockOption>& a, const std::vector<BlockOption>& b) {
  return std::ranges::equal(a, b, same_option);
}

// Whether the stored block under the id of a block the editor opened is that block: it has its
// key, or its mode and options under a new key (renamed by a program that kept the id). SQLite
// gives a deleted block's id to the next block made, so any other block there was made since, in
// place of the opened one, which that program deleted.
bool same_record(const Block& opened, const Block& stored) {
  return block_keys_equal(opened.key, stored.key) ||
         (opened.mode == stored.mode && same_options(opened.options, stored.options));
}

// The stored shared block of the id, when it is the block the editor opened.
std::optional<Block> stored_shared_as_opened(std::span<const OwnedBlock> stored, const Block& opened) {
  std::optional<Block> now = stored_shared(stored, opened.id);
  if (now && !same_record(opened, *now)) now.reset();
  return now;
}

// What a side holds of one block: nothing, or its mode, options and whether it is shared.
bool same_block(const Block* a, const Block* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->mode == b->mode && a->shared == b->shared && same_options(a->options, b->options);
}

bool same_name(const std::string& a, const std::string& b) { return trim(a) == trim(b); }

bool same_tag(std::string_view a, std::string_view b) { return equal_ignoring_ascii_case(trim(a), trim(b)); }

bool holds_tag(std::span<const std::string> names, std::string_view name) {
  return std::ranges::any_of(names, [&](const std::string& n) { return same_tag(n, name); });
}

// Which version of a field the merge keeps: the stored one unless only the person changed it.
enum class Kept { Stored, Mine, Neither };

template <typename T, typename Same = std::equal_to<>>
Kept kept(const T& opened, const T& mine, const T& stored, Same same = {}) {
  if (same(mine, opened) || same(mine, stored)) return Kept::Stored;
  if (same(stored, opened)) return Kept::Mine;
  return Kept::Neither;
}

// The fields that both sides changed, as the merge meets them.
struct Conflicts {
  std::vector<ConflictField> fields;

  // The merged value of a field; the person's where both changed it.
  template <typename T, typename Same = std::equal_to<>>
  T take(ConflictField field, const T& opened, const T& mine, const T& stored, Same same = {}) {
    const Kept which = kept(opened, mine, stored, same);
    if (which == Kept::Neither) add(std::move(field));
    return which == Kept::Stored ? stored : mine;
  }

  void add(ConflictField field) {
    if (std::ranges::find(fields, field) == fields.end()) fields.push_back(std::move(field));
  }
};

ConflictField prompt_field(EditorField field) { return ConflictField{field, std::nullopt, std::nullopt}; }
ConflictField own_block_field(EditorField field, const std::string& key) {
  return ConflictField{field, key, std::nullopt};
}
ConflictField shared_block_field(EditorField field, std::int64_t id) { return ConflictField{field, std::nullopt, id}; }

// The person's options going into `target`, the stored block they are saved to (if any), which is
// the block `opened` as the editor opened it: an option takes the id of the stored option in the
// place where it was opened, while that is still the option opened there, so that its choices stay
// with it. The others go as new options, so that none takes the choices of another: an option
// made since under a reused id is not the person's.
std::vector<BlockOption> options_into(std::vector<BlockOption> options, const Block* target, const Block* opened) {
  for (BlockOption& option : options) {
    std::optional<std::int64_t> id;
    if (target != nullptr && opened != nullptr && option.id) {
      const auto place = std::ranges::find(opened->options, option.id, &BlockOption::id);
      const auto index = static_cast<std::size_t>(place - opened->options.begin());
      if (place != opened->options.end() && index < target->options.size() &&
          same_option(target->options[index], *place))
        id = target->options[index].id;
    }
    option.id = id;
  }
  return options;
}

// The person's block saved as a whole into `target`, the stored block of it (if any).
Block block_into(Block block, const Block* target, const Block* opened) {
  block.id = target != nullptr ? target->id : std::nullopt;
  block.options = options_into(std::move(block.options), target, opened);
  return block;
}

// A block's mode and options merged where both sides have it; `stored` gives the ids.
Block merge_fields(Conflicts& conflicts, const Block& opened, const Block& mine, const Block& stored,
                   const ConflictField& mode_field, const ConflictField& options_field) {
  Block merged = stored;
  merged.mode = conflicts.take(mode_field, opened.mode, mine.mode, stored.mode);
  if (kept(opened.options, mine.options, stored.options, same_options) == Kept::Stored) {
    merged.options = stored.options;
  } else {
    conflicts.take(options_field, opened.options, mine.options, stored.options, same_options);
    merged.options = options_into(mine.options, &stored, &opened);
  }
  // One side's fixed mode with the other side's options may be no block at all (a fixed block has
  // one text): both fields are then asked about, and saving over them takes the person's pair.
  if (merged.mode == BlockMode::Fixed && merged.options.size() != 1) {
    conflicts.add(mode_field);
    conflicts.add(options_field);
  }
  return merged;
}

struct PromptBlocks {
  const std::vector<Block>& opened;        // the prompt's own blocks as the editor opened them
  const std::vector<Block>& mine;          // the draft's blocks that are the prompt's own (or shared from it)
  const std::vector<Block>& stored;        // the prompt's own blocks now
  std::span<const OwnedBlock> all_stored;  // with the shared blocks
};

// One block of the prompt in each version, where that version has it.
struct BlockSides {
  const Block* opened = nullptr;
  const Block* mine = nullptr;
  const Block* stored = nullptr;
  std::optional<Block> shared_now;  // the block, shared by another program since the editor opened it
};

// The first block of `blocks` not yet taken that has the key, or else the id; a stored block of the
// id only when it is the block `opened` (see same_record).
const Block* take_block(const std::vector<Block>& blocks, std::vector<bool>& taken, std::string_view key,
                        std::optional<std::int64_t> id, const Block* opened = nullptr) {
  for (const bool by_id : {false, true}) {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const bool fits = by_id ? id && blocks[i].id == id && (opened == nullptr || same_record(*opened, blocks[i]))
                              : block_keys_equal(blocks[i].key, key);
      if (!taken[i] && fits) {
        taken[i] = true;
        return &blocks[i];
      }
    }
  }
  return nullptr;
}

// The stored version of a block: the one of its key, or the one of the opened block's id where
// it is that block.
const Block* take_stored(const PromptBlocks& sides, std::vector<bool>& taken, std::string_view key,
                         const Block* opened) {
  return take_block(sides.stored, taken, key, opened ? opened->id : std::nullopt, opened);
}

// The versions of each block, matched by key, or by id where the person renamed it.
std::vector<BlockSides> match_blocks(const PromptBlocks& sides) {
  std::vector<bool> opened_taken(sides.opened.size()), stored_taken(sides.stored.size());
  std::vector<BlockSides> matched;
  const auto add = [&](const Block* opened, const Block* mine, const Block* stored) {
    BlockSides block{opened, mine, stored, std::nullopt};
    // Another program may have shared the block: it is then the shared block of its id.
    if (!stored && opened) block.shared_now = stored_shared_as_opened(sides.all_stored, *opened);
    matched.push_back(std::move(block));
  };
  for (const Block& mine : sides.mine) {
    const Block* opened = take_block(sides.opened, opened_taken, mine.key, mine.id);
    add(opened, &mine, take_stored(sides, stored_taken, mine.key, opened));
  }
  for (std::size_t i = 0; i < sides.opened.size(); ++i) {
    if (opened_taken[i]) continue;
    add(&sides.opened[i], nullptr, take_stored(sides, stored_taken, sides.opened[i].key, &sides.opened[i]));
  }
  for (std::size_t i = 0; i < sides.stored.size(); ++i) {
    if (!stored_taken[i]) add(nullptr, nullptr, &sides.stored[i]);
  }
  return matched;
}

// The prompt's blocks, merged: whether each is there at all, and where all three versions have
// it, its mode and its options. The merged text decides which blocks the prompt keeps.
std::vector<Block> merge_own_blocks(Conflicts& conflicts, const PromptBlocks& sides, std::string_view text,
                                    bool text_is_mine, std::span<const Block> carried) {
  const std::vector<std::string> markers = marker_keys(text);
  std::vector<std::pair<std::size_t, Block>> merged;  // with the place of its marker
  for (BlockSides& block : match_blocks(sides)) {
    const Block* opened = block.opened;
    const Block* mine = block.mine;
    const Block* stored = block.stored ? block.stored : block.shared_now ? &*block.shared_now : nullptr;
    const std::string& key = mine ? mine->key : stored ? stored->key : opened->key;
    const std::string& named = opened ? opened->key : key;

    Conflicts local;
    std::optional<Block> result;
    if (opened && mine && stored) {
      result = merge_fields(local, *opened, *mine, *stored, own_block_field(EditorField::Mode, named),
                            own_block_field(EditorField::Options, named));
      result->shared = kept(opened->shared, mine->shared, stored->shared) == Kept::Mine ? mine->shared : stored->shared;
      result->key = local.take(own_block_field(EditorField::Block, named), opened->key, mine->key, stored->key);
    } else {
      const Kept which = kept(opened, mine, stored, same_block);
      if (which == Kept::Neither) local.add(own_block_field(EditorField::Block, named));
      if (which == Kept::Stored && stored) result = *stored;
      if (which != Kept::Stored && mine) result = block_into(*mine, stored, opened);
    }
    const auto marker = std::ranges::find_if(
        markers, [&](const std::string& k) { return block_keys_equal(k, result ? result->key : key); });
    if (marker == markers.end()) {
      // The merged text has no marker for it, so it goes: the person's change of it went with the
      // other side's text, which is then what both changed. Both are asked about at once, so that
      // saving over them keeps the person's block and the text that names it.
      if (!text_is_mine && mine && !same_block(mine, opened)) {
        conflicts.add(prompt_field(EditorField::Text));
        conflicts.add(own_block_field(EditorField::Block, named));
      } else if (!local.fields.empty()) {
        conflicts.add(own_block_field(EditorField::Block, named));
      }
      continue;
    }
    for (ConflictField& field : local.fields) conflicts.add(std::move(field));
    const bool uses_shared =
        std::ranges::any_of(carried, [&](const Block& c) { return block_keys_equal(c.key, key); }) ||
        std::ranges::any_of(sides.all_stored,
                            [&](const OwnedBlock& s) { return !s.prompt_id && block_keys_equal(s.block.key, key); });
    // The person's text keeps its blocks where the merge would leave its marker without one.
    if (!result && mine && !uses_shared) result = block_into(*mine, stored, opened);
    if (result) merged.emplace_back(static_cast<std::size_t>(marker - markers.begin()), std::move(*result));
  }
  std::ranges::stable_sort(merged, {}, &std::pair<std::size_t, Block>::first);
  std::vector<Block> blocks;
  for (auto& [place, block] : merged) blocks.push_back(std::move(block));
  return blocks;
}

// A prompt's tags in one version: their names and, where known, the ids of the same tags.
struct Tags {
  std::span<const std::string> names;
  std::span<const std::int64_t> ids;
};

// The stored tag that the opened tag at `i` is: the one of its id, whatever another program
// renamed it to; without an id, the one of its name.
std::optional<std::size_t> stored_tag_of(const Tags& opened, std::size_t i, const Tags& stored) {
  for (std::size_t s = 0; s < stored.names.size(); ++s) {
    const bool same = i < opened.ids.size() ? s < stored.ids.size() && stored.ids[s] == opened.ids[i]
                                            : same_tag(stored.names[s], opened.names[i]);
    if (same) return s;
  }
  return std::nullopt;
}

// The tags, each added or removed on its own and told apart by the tag, not its name: a tag stays
// unless a side removed it, under the name stored now, and a tag that either side added is there.
std::vector<std::string> merge_tags(const Tags& opened, std::span<const std::string> mine, const Tags& stored) {
  std::vector<std::string> merged;
  std::vector<bool> opened_stored(stored.names.size());
  for (std::size_t i = 0; i < opened.names.size(); ++i) {
    const std::optional<std::size_t> now = stored_tag_of(opened, i, stored);
    if (!now) continue;
    opened_stored[*now] = true;
    if (holds_tag(mine, opened.names[i])) merged.push_back(stored.names[*now]);
  }
  for (const std::string& name : mine) {
    if (!holds_tag(opened.names, name) && !holds_tag(merged, name)) merged.push_back(name);
  }
  for (std::size_t s = 0; s < stored.names.size(); ++s) {
    if (!opened_stored[s] && !holds_tag(merged, stored.names[s])) merged.push_back(stored.names[s]);
  }
  return merged;
}

// A library shared block that a draft or the block editor saves, merged with the version it took.
Block merge_carried(Conflicts& conflicts, const Block& mine, const Block& opened, const std::optional<Block>& stored) {
  // Gone from the library meanwhile: the draft's marker still needs it, so it is made anew.
  if (!stored) return block_into(mine, nullptr, nullptr);
  const std::int64_t id = *stored->id;
  Block merged = merge_fields(conflicts, opened, mine, *stored, shared_block_field(EditorField::Mode, id),
                              shared_block_field(EditorField::Options, id));
  merged.key =
      conflicts.take(shared_block_field(EditorField::Key, id), opened.key, std::string(trim(mine.key)), stored->key);
  return merged;
}

}  // namespace

LibResult<Merged<change::SavePrompt>> merge_prompt_save(Connection& connection, change::SavePrompt save,
                                                        std::span<const OwnedBlock> stored) {
  const OpenedPrompt opened = std::move(*save.opened);
  save.opened.reset();
  Conflicts conflicts;

  std::vector<Block> carried;
  std::vector<Block> shared_now;
  std::vector<Block> own;
  for (Block& block : save.blocks) {
    const auto taken =
        std::ranges::find_if(opened.shared_blocks, [&](const Block& s) { return block.id && s.id == block.id; });
    const bool own_opened = opened.prompt && std::ranges::any_of(opened.prompt->blocks, [&](const Block& b) {
                              return block.id && b.id == block.id;
                            });
    const std::optional<Block> now = block.shared ? stored_shared(stored, block.id) : std::nullopt;
    if (block.shared && (taken != opened.shared_blocks.end() || (now && !own_opened))) {
      // A shared block that the draft did not take as the editor opened it is saved as sent.
      const Block& took = taken != opened.shared_blocks.end() ? *taken : *now;
      // One made since under the id of the block the draft took is another: that one is gone.
      const std::optional<Block> same = now && same_record(took, *now) ? now : std::nullopt;
      if (same) shared_now.push_back(*same);
      carried.push_back(merge_carried(conflicts, block, took, same));
    } else {
      own.push_back(std::move(block));
    }
  }

  std::optional<PromptVersion> now;
  std::vector<Block> blocks;
  if (save.id) {
    if (!opened.prompt || !QS_TRY(holds_prompt(connection, *save.id, opened.created_at)))
      return invalid(std::string(kPromptDeletedOutside));
    StoredPrompt read = QS_TRY(read_prompt_version(connection, *save.id, stored));
    now = std::move(read.version);
    const PromptVersion& was = *opened.prompt;
    save.bank_id = conflicts.take(prompt_field(EditorField::Bank), was.bank_id, save.bank_id, now->bank_id);
    save.prompt_type_id = conflicts.take(prompt_field(EditorField::PromptType), was.prompt_type_id, save.prompt_type_id,
                                         now->prompt_type_id);
    save.flagged = conflicts.take(prompt_field(EditorField::Flagged), was.flagged, save.flagged, now->flagged);
    save.name = conflicts.take(prompt_field(EditorField::Name), was.name, save.name, now->name, same_name);
    const bool text_is_mine = kept(was.text, save.text, now->text) != Kept::Stored;
    save.text = conflicts.take(prompt_field(EditorField::Text), was.text, save.text, now->text);
    blocks = merge_own_blocks(conflicts, PromptBlocks{was.blocks, own, now->blocks, stored}, save.text, text_is_mine,
                              carried);
    save.tag_names =
        merge_tags(Tags{was.tag_names, opened.tag_ids}, save.tag_names, Tags{now->tag_names, read.tag_ids});
  } else {
    // A new prompt, perhaps in place of one deleted meanwhile: its own blocks are all new.
    for (Block& block : own) blocks.push_back(block_into(std::move(block), nullptr, nullptr));
  }
  if (!conflicts.fields.empty())
    return SaveConflict{std::move(conflicts.fields), std::move(now), std::move(shared_now)};
  std::ranges::move(carried, std::back_inserter(blocks));
  save.blocks = std::move(blocks);
  return save;
}

LibResult<Merged<Block>> merge_block_save(Block block, const Block& opened, std::span<const OwnedBlock> stored) {
  if (!block.id) return block_into(std::move(block), nullptr, nullptr);
  const std::optional<Block> now = stored_shared(stored, block.id);
  // A block made since under its id is another: the one the editor opened was deleted.
  if (!now || !same_record(opened, *now)) return invalid(std::string(kBlockDeletedOutside));
  Conflicts conflicts;
  Block merged = merge_carried(conflicts, block, opened, now);
  if (!conflicts.fields.empty()) return SaveConflict{std::move(conflicts.fields), std::nullopt, {*now}};
  return merged;
}

}  // namespace qs
