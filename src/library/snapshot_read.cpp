#include "library/snapshot_read.h"

#include "composition/block_keys.h"
#include "composition/compose.h"
#include "composition/unicode_text.h"
#include "library/names_read.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <utility>

namespace qs {

namespace {

// The stored selection as a WHERE clause with its parameters, shared by the prompts, choices and
// tags statements so that all three see the same prompts.
struct FilterClause {
  std::string clause;
  std::vector<std::int64_t> parameters;
};

FilterClause filter_clause(PromptFilter prompts, const Preferences& preferences) {
  FilterClause filter;
  if (prompts == PromptFilter::All) return filter;
  std::vector<std::string> conditions;
  if (preferences.bank_id) {
    conditions.emplace_back("p.bank_id=?");
    filter.parameters.push_back(*preferences.bank_id);
  }
  if (!preferences.prompt_type_ids.empty()) {
    std::string condition = "p.prompt_type_id IN (";
    for (std::size_t i = 0; i < preferences.prompt_type_ids.size(); ++i) {
      condition += i == 0 ? "?" : ",?";
      filter.parameters.push_back(preferences.prompt_type_ids[i]);
    }
    condition += ")";
    conditions.push_back(std::move(condition));
  }
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    filter.clause += i == 0 ? "WHERE " : " AND ";
    filter.clause += conditions[i];
  }
  return filter;
}

LibResult<Statement> prepare_filtered(Connection& connection, const std::string& sql, const FilterClause& filter) {
  Statement statement = QS_TRY(connection.prepare(sql));
  for (std::size_t i = 0; i < filter.parameters.size(); ++i) {
    QS_TRY(statement.bind(static_cast<int>(i) + 1, filter.parameters[i]));
  }
  return statement;
}

std::string_view order_clause(OrderBy order) {
  switch (order) {
    case OrderBy::Recent: return "p.last_copied_at DESC,p.created_at DESC,p.id DESC";
    case OrderBy::Usage: return "p.copy_count DESC,p.created_at DESC,p.id DESC";
    case OrderBy::Name:
      return "lower(CASE WHEN length(trim(p.name))>0 THEN p.name ELSE p.text END),p.created_at DESC,p.id DESC";
    case OrderBy::Date: break;
  }
  return "p.created_at DESC,p.id DESC";
}

}  // namespace

LibResult<Preferences> read_stored_preferences(Connection& connection) {
  Statement statement = QS_TRY(connection.prepare(
      "SELECT bank_id,theme,interface_scale,view_mode,group_by,order_by,show_variations FROM preferences WHERE id=1"));
  if (!QS_TRY(statement.step())) return no_rows_error();
  const std::optional<std::int64_t> bank_id = QS_TRY(statement.optional_int64(0));
  const std::string theme = QS_TRY(statement.text(1));
  const std::int64_t scale = QS_TRY(statement.int64(2));
  const std::string view_mode = QS_TRY(statement.text(3));
  const std::optional<std::string> group_by = QS_TRY(statement.optional_text(4));
  const std::string order_by = QS_TRY(statement.text(5));
  const bool show_variations = QS_TRY(statement.flag(6));

  Preferences preferences;
  preferences.bank_id = bank_id;
  preferences.interface_scale = scale;
  preferences.show_variations = show_variations;
  if (!is_allowed_interface_scale(scale)) {
    return invalid("The stored interface scale preference is invalid.");
  }
  const auto parsed_theme = parse_theme(theme);
  if (!parsed_theme) return invalid("The stored theme preference is invalid.");
  preferences.theme = *parsed_theme;
  const auto parsed_view = parse_view_mode(view_mode);
  if (!parsed_view) return invalid("The stored view mode preference is invalid.");
  preferences.view_mode = *parsed_view;
  if (group_by) {
    const auto parsed_group = parse_group_by(*group_by);
    if (!parsed_group) return invalid("The stored grouping preference is invalid.");
    preferences.group_by = *parsed_group;
  }
  const auto parsed_order = parse_order_by(order_by);
  if (!parsed_order) return invalid("The stored prompt order is invalid.");
  preferences.order_by = *parsed_order;
  return preferences;
}

namespace {

LibResult<std::vector<std::int64_t>> read_ids(Connection& connection, std::string_view sql) {
  return read_rows(connection, sql, [](const Statement& row) { return row.int64(0); });
}

LibResult<std::vector<NamedCount>> read_named_counts(Connection& connection, std::string_view sql) {
  return read_rows(connection, sql, [](const Statement& row) -> LibResult<NamedCount> {
    return NamedCount{QS_TRY(row.int64(0)), QS_TRY(row.text(1)), QS_TRY(row.int64(2))};
  });
}


LibResult<std::vector<Prompt>> read_prompt_rows(Connection& connection, const FilterClause& filter, OrderBy order) {
  std::string sql = std::string(kPromptColumns) + "\nFROM prompts p";
  if (!filter.clause.empty()) sql += " " + filter.clause;
  sql += "\nORDER BY ";
  sql += order_clause(order);
  Statement statement = QS_TRY(prepare_filtered(connection, sql, filter));
  std::vector<Prompt> prompts;
  while (QS_TRY(statement.step())) prompts.push_back(QS_TRY(read_prompt_row(statement)));
  return prompts;
}

using PositionMap = std::unordered_map<std::int64_t, std::size_t>;

// Appends to lists whose rows arrive grouped by owner: each run of rows goes to its list at once,
// so a list is allocated at its size instead of growing a value at a time.
template <typename T>
class RunAppender {
 public:
  // `list` is the owner's list, or null for an owner that is left out.
  void add(std::vector<T>* list, T value) {
    if (list != list_) flush();
    list_ = list;
    if (list_ != nullptr) run_.push_back(std::move(value));
  }
  void flush() {
    if (list_ != nullptr) {
      list_->insert(list_->end(), std::make_move_iterator(run_.begin()), std::make_move_iterator(run_.end()));
    }
    run_.clear();
    list_ = nullptr;
  }

 private:
  std::vector<T>* list_ = nullptr;
  std::vector<T> run_;
};

// Appends the second column of each (prompt id, id) row to that prompt's list; rows of prompts not
// loaded are left out. The rows come ordered by prompt id.
LibResult<void> attach_prompt_ids(Connection& connection, const std::string& sql, const FilterClause& filter,
                                  const PositionMap& positions, std::vector<Prompt>& prompts,
                                  std::vector<std::int64_t> Prompt::*list) {
  Statement statement = QS_TRY(prepare_filtered(connection, sql, filter));
  RunAppender<std::int64_t> appender;
  std::optional<std::int64_t> owner;
  std::vector<std::int64_t>* owner_list = nullptr;
  while (QS_TRY(statement.step())) {
    const std::int64_t prompt_id = QS_TRY(statement.int64(0));
    const std::int64_t id = QS_TRY(statement.int64(1));
    if (prompt_id != owner) {
      owner = prompt_id;
      const auto found = positions.find(prompt_id);
      owner_list = found != positions.end() ? &(prompts[found->second].*list) : nullptr;
    }
    appender.add(owner_list, id);
  }
  appender.flush();
  return {};
}

// The tag ids of the loaded prompts, each prompt's by SQLite's lower of the tag name, then id.
LibResult<void> attach_tag_ids(Connection& connection, const FilterClause& filter, const PositionMap& positions,
                               std::vector<Prompt>& prompts) {
  return attach_prompt_ids(connection,
                           "SELECT pt.prompt_id,pt.tag_id FROM prompts p\n"
                           "JOIN prompt_tags pt ON pt.prompt_id=p.id\n"
                           "JOIN tags t ON t.id=pt.tag_id\n" +
                               filter.clause + " ORDER BY pt.prompt_id,lower(t.name),t.id",
                           filter, positions, prompts, &Prompt::tag_ids);
}

PositionMap positions_of(const std::vector<Prompt>& prompts) {
  PositionMap positions;
  positions.reserve(prompts.size());
  for (std::size_t i = 0; i < prompts.size(); ++i) positions.emplace(prompts[i].id, i);
  return positions;
}

// A prompt that the read has loaded, with the marker keys of its text.
struct KnownPrompt {
  const Prompt* prompt = nullptr;
  const std::vector<std::string>* marker_keys = nullptr;
};

// The shared keys by a folded form of each, so that a form finds every key it names without
// comparing it with each key.
class KeysByForm {
 public:
  explicit KeysByForm(std::span<const std::string> forms) {
    for (std::size_t k = 0; k < forms.size(); ++k) positions_[forms[k]].push_back(k);
  }
  // The positions of the keys whose form is `form`.
  std::span<const std::size_t> find(std::string_view form) const {
    const auto found = positions_.find(form);
    return found != positions_.end() ? std::span<const std::size_t>(found->second) : std::span<const std::size_t>();
  }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, std::vector<std::size_t>, Hash, std::equal_to<>> positions_;
};

// SQLite's built-in lower(trim(key)): spaces dropped from both ends, then the letters A to Z
// lower-cased, byte by byte. The blocks_key index compares keys so.
std::string sql_folded_key(std::string_view key) {
  const std::size_t begin = key.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  std::string folded(key.substr(begin, key.find_last_not_of(' ') + 1 - begin));
  for (char& c : folded) c = ascii_lower(c);
  return folded;
}

// The prompts that use each shared key, gathered one prompt at a time in ascending id order: a
// marker of the text names the key (block_keys_equal), and no own block of the prompt has it as
// SQLite's lower and trim fold keys.
class SharedKeyUsers {
 public:
  static LibResult<SharedKeyUsers> prepare(Connection& connection, std::span<const std::string> keys) {
    std::vector<std::string> sql_forms;
    std::vector<std::string> forms;
    for (const std::string& key : keys) {
      sql_forms.push_back(sql_folded_key(key));
      forms.push_back(fold_block_key(key));
    }
    const KeysByForm keys_by_sql_form(sql_forms);
    std::vector<std::pair<std::int64_t, std::size_t>> shadowed;
    // The cast reads a key stored as a blob as its bytes, as SQLite's trim does.
    Statement own =
        QS_TRY(connection.prepare("SELECT prompt_id,CAST(key AS TEXT) FROM blocks WHERE prompt_id IS NOT NULL"));
    while (QS_TRY(own.step())) {
      const std::int64_t prompt_id = QS_TRY(own.int64(0));
      for (const std::size_t k : keys_by_sql_form.find(sql_folded_key(QS_TRY(own.text_view(1))))) {
        shadowed.emplace_back(prompt_id, k);
      }
    }
    std::ranges::sort(shadowed);
    return SharedKeyUsers(KeysByForm(forms), std::move(shadowed), keys.size());
  }

  // Looks at one prompt; `label` answers its label, asked for only when the prompt uses a key.
  template <typename Label>
  LibResult<void> add(std::int64_t prompt_id, std::span<const std::string> marker_keys, Label label) {
    std::optional<std::size_t> position;
    for (const std::string& marker : marker_keys) {
      for (const std::size_t k : keys_by_form_.find(fold_block_key(marker))) {
        if (std::ranges::binary_search(shadowed_, std::pair(prompt_id, k))) continue;
        if (!position) {
          std::string shown = QS_TRY(label());
          std::string lowered = to_lower(shown);
          position = labels_.size();
          labels_.push_back({prompt_id, std::move(shown), std::move(lowered)});
        }
        found_[k].push_back(*position);
      }
    }
    return {};
  }

  // Each key's users, sorted stably by label with compare_names_ci.
  std::vector<std::vector<BlockUsage>> sorted() && {
    std::vector<std::vector<BlockUsage>> users(found_.size());
    for (std::size_t k = 0; k < found_.size(); ++k) {
      std::ranges::stable_sort(found_[k], {}, [&](std::size_t i) -> const std::string& { return labels_[i].lowered; });
      users[k].reserve(found_[k].size());
      for (const std::size_t i : found_[k]) users[k].push_back(BlockUsage{labels_[i].prompt_id, labels_[i].shown});
    }
    return users;
  }

 private:
  // A user's label and its lower-cased form for the sort, kept once per prompt.
  struct Label {
    std::int64_t prompt_id = 0;
    std::string shown;
    std::string lowered;
  };

  SharedKeyUsers(KeysByForm keys_by_form, std::vector<std::pair<std::int64_t, std::size_t>> shadowed,
                 std::size_t key_count)
      : keys_by_form_(std::move(keys_by_form)), shadowed_(std::move(shadowed)), found_(key_count) {}

  KeysByForm keys_by_form_;
  std::vector<std::pair<std::int64_t, std::size_t>> shadowed_;  // (prompt id, key position), sorted
  std::vector<Label> labels_;
  std::vector<std::vector<std::size_t>> found_;  // for each key, positions in labels_
};

// Whether the loaded prompts are every prompt of the library.
enum class KnownPrompts { Some, Every };

// For each key, the prompts that use the shared block of that key (SharedKeyUsers), over every
// prompt of the library. `known` holds the loaded prompts in ascending id order; their texts are
// not scanned again, and when they are every prompt of the library the table is not read again.
LibResult<std::vector<std::vector<BlockUsage>>> find_users_of_shared_keys(Connection& connection,
                                                                          std::span<const std::string> keys,
                                                                          std::span<const KnownPrompt> known,
                                                                          KnownPrompts known_are) {
  SharedKeyUsers users = QS_TRY(SharedKeyUsers::prepare(connection, keys));
  const auto add_known = [&](const KnownPrompt& entry) {
    return users.add(entry.prompt->id, *entry.marker_keys, [&]() -> LibResult<std::string> {
      return prompt_label(entry.prompt->name, entry.prompt->text);
    });
  };
  if (known_are == KnownPrompts::Every) {
    for (const KnownPrompt& entry : known) QS_TRY(add_known(entry));
    return std::move(users).sorted();
  }
  Statement prompts = QS_TRY(connection.prepare("SELECT id,name,text FROM prompts ORDER BY id"));
  auto next_known = known.begin();
  std::vector<std::string> scanned;
  while (QS_TRY(prompts.step())) {
    const std::int64_t id = QS_TRY(prompts.int64(0));
    while (next_known != known.end() && next_known->prompt->id < id) ++next_known;
    if (next_known != known.end() && next_known->prompt->id == id) {
      QS_TRY(add_known(*next_known));
      continue;
    }
    scanned = marker_keys(QS_TRY(prompts.text_view(2)));
    QS_TRY(users.add(id, scanned, [&]() -> LibResult<std::string> {
      const std::string_view name = QS_TRY(prompts.text_view(1));
      return prompt_label(name, QS_TRY(prompts.text_view(2)));
    }));
  }
  return std::move(users).sorted();
}

constexpr std::string_view kEveryBlock = "SELECT id,prompt_id,key,mode FROM blocks ORDER BY prompt_id IS NOT NULL,lower(key),id";

// A block, without its options, from a row of (id, prompt_id, key, mode).
LibResult<OwnedBlock> read_block_row(const Statement& row) {
  const std::int64_t id = QS_TRY(row.int64(0));
  const std::optional<std::int64_t> prompt_id = QS_TRY(row.optional_int64(1));
  const std::string_view key = QS_TRY(row.text_view(2));
  const BlockMode mode = parse_block_mode(QS_TRY(row.text_view(3))).value_or(BlockMode::One);
  return OwnedBlock{prompt_id, Block{id, std::string(key), mode, !prompt_id, {}}};
}

// Blocks from rows of (id, prompt_id, key, mode) that `keep` accepts, each with its options from
// rows of (block_id, id, name, text, flagged) ordered by block and position.
template <typename Keep>
LibResult<std::vector<OwnedBlock>> build_blocks(Statement& block_rows, Statement& option_rows, Keep keep) {
  std::vector<OwnedBlock> blocks;
  PositionMap positions;
  while (QS_TRY(block_rows.step())) {
    OwnedBlock owned = QS_TRY(read_block_row(block_rows));
    if (!keep(owned.prompt_id)) continue;
    positions.emplace(*owned.block.id, blocks.size());
    blocks.push_back(std::move(owned));
  }
  RunAppender<BlockOption> appender;
  std::optional<std::int64_t> owner;
  std::vector<BlockOption>* owner_options = nullptr;
  while (QS_TRY(option_rows.step())) {
    const std::int64_t block_id = QS_TRY(option_rows.int64(0));
    const std::int64_t id = QS_TRY(option_rows.int64(1));
    const std::string_view name = QS_TRY(option_rows.text_view(2));
    const std::string_view text = QS_TRY(option_rows.text_view(3));
    const bool flagged = QS_TRY(option_rows.flag(4));
    if (block_id != owner) {
      owner = block_id;
      const auto found = positions.find(block_id);
      owner_options = found != positions.end() ? &blocks[found->second].block.options : nullptr;
    }
    if (owner_options != nullptr) appender.add(owner_options, BlockOption{id, std::string(name), std::string(text), flagged});
  }
  appender.flush();
  return blocks;
}

// read_blocks with any callable as `keep`.
template <typename Keep>
LibResult<std::vector<OwnedBlock>> read_kept_blocks(Connection& connection, Keep keep) {
  Statement block_rows = QS_TRY(connection.prepare(kEveryBlock));
  Statement option_rows =
      QS_TRY(connection.prepare("SELECT block_id,id,name,text,flagged FROM block_options ORDER BY block_id,position"));
  return build_blocks(block_rows, option_rows, keep);
}

}  // namespace

LibResult<std::vector<PromptType>> read_prompt_types(Connection& connection) {
  return read_rows(connection, "SELECT id,name,icon FROM prompt_types ORDER BY position,id",
                   [](const Statement& row) -> LibResult<PromptType> {
                     return PromptType{QS_TRY(row.int64(0)), QS_TRY(row.text(1)), QS_TRY(row.text(2))};
                   });
}

LibResult<std::vector<Bank>> read_banks(Connection& connection) {
  return read_named_counts(connection,
                           "SELECT b.id,b.name,COUNT(p.id) FROM banks b LEFT JOIN prompts p ON p.bank_id=b.id GROUP BY b.id "
                           "ORDER BY b.name,b.id");
}

LibResult<std::vector<Tag>> read_tags(Connection& connection) {
  return read_named_counts(connection,
                           "SELECT t.id,t.name,COUNT(pt.prompt_id)\n"
                           "FROM tags t\n"
                           "LEFT JOIN prompt_tags pt ON pt.tag_id=t.id\n"
                           "GROUP BY t.id\n"
                           "ORDER BY lower(t.name),t.id");
}

LibResult<Prompt> read_prompt_row(const Statement& statement) {
  Prompt prompt;
  prompt.id = QS_TRY(statement.int64(0));
  prompt.bank_id = QS_TRY(statement.int64(1));
  prompt.name = QS_TRY(statement.text(2));
  prompt.text = QS_TRY(statement.text(3));
  prompt.prompt_type_id = QS_TRY(statement.optional_int64(4));
  prompt.flagged = QS_TRY(statement.flag(5));
  prompt.copy_count = QS_TRY(statement.int64(6));
  prompt.created_at = QS_TRY(statement.text(7));
  prompt.updated_at = QS_TRY(statement.text(8));
  return prompt;
}

void complete_prompt(Prompt& prompt, std::span<const std::string> marker_keys, std::span<const Block> shared_blocks) {
  const ChosenIds chosen(prompt.chosen_option_ids.begin(), prompt.chosen_option_ids.end());
  prompt.used_block_ids = collect_used_block_ids(marker_keys, prompt.blocks, shared_blocks);
  prompt.composed = compose_prompt(prompt.text, prompt.blocks, shared_blocks, chosen);
}

LibResult<std::vector<OwnedBlock>> read_blocks(Connection& connection,
                                               const std::function<bool(std::optional<std::int64_t>)>& keep) {
  return read_kept_blocks(connection, keep);
}

LibResult<std::vector<OwnedBlock>> read_shared_and_own_blocks(Connection& connection,
                                                              std::optional<std::int64_t> prompt_id) {
  // IFNULL(prompt_id,0) is the first column of blocks_key, which finds the rows of both owners.
  Statement block_rows = QS_TRY(connection.prepare(
      "SELECT id,prompt_id,key,mode FROM blocks\n"
      "WHERE IFNULL(prompt_id,0) IN (0,?1) AND (prompt_id IS NULL OR prompt_id=?1)\n"
      "ORDER BY prompt_id IS NOT NULL,lower(key),id"));
  QS_TRY(block_rows.bind_all(prompt_id));
  // CROSS JOIN keeps the blocks the outer loop, so that only their options are visited.
  Statement option_rows = QS_TRY(connection.prepare(
      "SELECT o.block_id,o.id,o.name,o.text,o.flagged FROM blocks b CROSS JOIN block_options o ON o.block_id=b.id\n"
      "WHERE IFNULL(b.prompt_id,0) IN (0,?1) AND (b.prompt_id IS NULL OR b.prompt_id=?1)\n"
      "ORDER BY o.block_id,o.position"));
  QS_TRY(option_rows.bind_all(prompt_id));
  return build_blocks(block_rows, option_rows, [](std::optional<std::int64_t>) { return true; });
}

LibResult<std::vector<BlockUsage>> find_shared_block_users(Connection& connection, std::string_view key) {
  const std::string keys[] = {std::string(key)};
  return std::move(QS_TRY(find_users_of_shared_keys(connection, keys, {}, KnownPrompts::Some)).front());
}

std::vector<std::int64_t> collect_used_block_ids(std::span<const std::string> marker_keys,
                                                 std::span<const Block> own_blocks,
                                                 std::span<const Block> shared_blocks) {
  std::vector<std::int64_t> ids;
  for (const std::string& key : marker_keys) {
    const Block* block = find_block(key, own_blocks, shared_blocks);
    if (block != nullptr && block->id) ids.push_back(*block->id);
  }
  return ids;
}

std::string prompt_label(std::string_view name, std::string_view text) {
  if (const std::string_view trimmed = trim(name); !trimmed.empty()) return std::string(trimmed);
  // A carriage return before a line feed is white space, so trimming each line drops it too.
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (const std::string_view line = trim(text.substr(start, end - start)); !line.empty()) {
      return std::string(line);
    }
    start = end + 1;
  }
  return "Untitled prompt";
}

bool compare_names_ci(std::string_view a, std::string_view b) { return to_lower(a) < to_lower(b); }

LibResult<LibrarySnapshot> read_library(Connection& connection, PromptFilter prompt_filter) {
  LibrarySnapshot snapshot;
  Preferences& preferences = snapshot.preferences;
  preferences = QS_TRY(read_stored_preferences(connection));
  {
    Statement statement = QS_TRY(connection.prepare("SELECT group_key FROM collapsed_groups ORDER BY group_key"));
    while (QS_TRY(statement.step())) preferences.collapsed_groups.push_back(QS_TRY(statement.text(0)));
  }
  preferences.expanded_prompt_ids =
      QS_TRY(read_ids(connection, "SELECT prompt_id FROM expanded_prompts ORDER BY prompt_id"));
  snapshot.banks = QS_TRY(read_banks(connection));
  snapshot.tags = QS_TRY(read_tags(connection));
  snapshot.prompt_types = QS_TRY(read_prompt_types(connection));
  preferences.prompt_type_ids = QS_TRY(read_ids(connection,
                                                "SELECT f.prompt_type_id\n"
                                                "FROM preference_prompt_types f\n"
                                                "JOIN prompt_types t ON t.id=f.prompt_type_id\n"
                                                "ORDER BY t.position,t.id"));

  const FilterClause filter = filter_clause(prompt_filter, preferences);
  std::vector<Prompt>& prompts = snapshot.prompts;
  prompts = QS_TRY(read_prompt_rows(connection, filter, preferences.order_by));
  const PositionMap positions = positions_of(prompts);

  // The own blocks of prompts that the filter left out are not built.
  const auto loaded = [&](std::optional<std::int64_t> prompt_id) { return !prompt_id || positions.contains(*prompt_id); };
  std::vector<Block> shared_blocks;
  for (OwnedBlock& owned : QS_TRY(read_kept_blocks(connection, loaded))) {
    if (!owned.prompt_id) {
      shared_blocks.push_back(std::move(owned.block));
    } else if (const auto found = positions.find(*owned.prompt_id); found != positions.end()) {
      prompts[found->second].blocks.push_back(std::move(owned.block));
    }
  }

  QS_TRY(attach_prompt_ids(connection,
                           "SELECT c.prompt_id,c.option_id FROM prompts p\n"
                           "JOIN block_choices c ON c.prompt_id=p.id\n" +
                               filter.clause + " ORDER BY c.prompt_id,c.option_id",
                           filter, positions, prompts, &Prompt::chosen_option_ids));

  std::vector<KnownPrompt> known;
  known.reserve(prompts.size());
  std::vector<std::vector<std::string>> prompt_marker_keys(prompts.size());
  for (std::size_t i = 0; i < prompts.size(); ++i) {
    Prompt& prompt = prompts[i];
    prompt_marker_keys[i] = marker_keys(prompt.text);
    complete_prompt(prompt, prompt_marker_keys[i], shared_blocks);
    known.push_back({&prompt, &prompt_marker_keys[i]});
  }
  std::ranges::sort(known, {}, [](const KnownPrompt& entry) { return entry.prompt->id; });

  // One pass over the library's prompts gives the users of every shared block.
  std::vector<std::string> shared_keys;
  shared_keys.reserve(shared_blocks.size());
  for (const Block& block : shared_blocks) shared_keys.push_back(block.key);
  // Without a filter clause the loaded prompts are every prompt of the library.
  const KnownPrompts known_are = filter.clause.empty() ? KnownPrompts::Every : KnownPrompts::Some;
  std::vector<std::vector<BlockUsage>> users =
      QS_TRY(find_users_of_shared_keys(connection, shared_keys, known, known_are));
  snapshot.shared_blocks.reserve(shared_blocks.size());
  for (std::size_t i = 0; i < shared_blocks.size(); ++i) {
    snapshot.shared_blocks.push_back(SharedBlock{std::move(shared_blocks[i]), std::move(users[i])});
  }

  QS_TRY(attach_tag_ids(connection, filter, positions, prompts));
  return snapshot;
}

LibResult<LibraryOverview> read_overview(Connection& connection) {
  LibraryOverview overview;
  QS_TRY(read_stored_preferences(connection));
  overview.banks = QS_TRY(read_banks(connection));
  overview.tags = QS_TRY(read_tags(connection));
  overview.prompt_types = QS_TRY(read_prompt_types(connection));
  std::vector<std::string> keys;
  for (OwnedBlock& owned : QS_TRY(read_shared_and_own_blocks(connection, std::nullopt))) {
    keys.push_back(owned.block.key);
    overview.shared_blocks.push_back(SharedBlock{std::move(owned.block), {}});
  }
  std::vector<std::vector<BlockUsage>> users = QS_TRY(find_users_of_shared_keys(connection, keys, {}, KnownPrompts::Some));
  for (std::size_t i = 0; i < users.size(); ++i) overview.shared_blocks[i].used_by = std::move(users[i]);
  return overview;
}

// The list reads each table once without a sort of its rows (only the prompts' order is sorted,
// as ids alone) and puts everything in the snapshot's orders itself.
LibResult<PromptList> read_prompt_list(Connection& connection) {
  PromptList list;
  const Preferences preferences = QS_TRY(read_stored_preferences(connection));
  list.banks = QS_TRY(read_bank_names(connection));
  list.prompt_types = QS_TRY(read_prompt_types(connection));
  list.tags = QS_TRY(read_tag_names(connection));

  const std::vector<std::int64_t> order =
      QS_TRY(read_ids(connection, "SELECT p.id FROM prompts p ORDER BY " + std::string(order_clause(preferences.order_by))));
  PositionMap positions;
  positions.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) positions.emplace(order[i], i);
  std::vector<Prompt>& prompts = list.prompts;
  prompts.resize(order.size());
  {
    Statement rows = QS_TRY(connection.prepare(std::string(kPromptColumns) + " FROM prompts p"));
    while (QS_TRY(rows.step())) {
      Prompt prompt = QS_TRY(read_prompt_row(rows));
      if (const auto found = positions.find(prompt.id); found != positions.end()) {
        prompts[found->second] = std::move(prompt);
      }
    }
  }

  // The used block ids take the blocks' ids and keys alone, in read_blocks' order: SQLite's lower
  // of the key, then id.
  std::vector<std::vector<Block>> own_blocks(prompts.size());
  std::vector<Block> shared_blocks;
  {
    Statement block_rows = QS_TRY(connection.prepare("SELECT id,prompt_id,key,mode FROM blocks"));
    while (QS_TRY(block_rows.step())) {
      OwnedBlock owned = QS_TRY(read_block_row(block_rows));
      if (!owned.prompt_id) {
        shared_blocks.push_back(std::move(owned.block));
      } else if (const auto found = positions.find(*owned.prompt_id); found != positions.end()) {
        own_blocks[found->second].push_back(std::move(owned.block));
      }
    }
  }
  const auto sql_order = [](std::vector<Block>& blocks) {
    const auto lowered = [](const Block& block) {
      std::string key = block.key;
      for (char& c : key) c = ascii_lower(c);
      return std::pair(std::move(key), *block.id);
    };
    std::ranges::sort(blocks, [&](const Block& a, const Block& b) { return lowered(a) < lowered(b); });
  };
  sql_order(shared_blocks);

  // Each prompt's tag ids in the order of the tags: SQLite's lower of the name, then id.
  std::unordered_map<std::int64_t, std::size_t> tag_ranks;
  for (std::size_t i = 0; i < list.tags.size(); ++i) tag_ranks.emplace(list.tags[i].id, i);
  {
    Statement links = QS_TRY(connection.prepare("SELECT prompt_id,tag_id FROM prompt_tags"));
    while (QS_TRY(links.step())) {
      const auto prompt = positions.find(QS_TRY(links.int64(0)));
      const std::int64_t tag_id = QS_TRY(links.int64(1));
      if (prompt != positions.end() && tag_ranks.contains(tag_id)) prompts[prompt->second].tag_ids.push_back(tag_id);
    }
  }
  for (std::size_t i = 0; i < prompts.size(); ++i) {
    std::ranges::sort(prompts[i].tag_ids, {}, [&](std::int64_t id) { return tag_ranks.at(id); });
    sql_order(own_blocks[i]);
    prompts[i].used_block_ids = collect_used_block_ids(marker_keys(prompts[i].text), own_blocks[i], shared_blocks);
  }
  return list;
}

LibResult<LibrarySnapshot> read_library_in_transaction(Connection& connection, PromptFilter filter) {
  return in_read_transaction(connection, [&] { return read_library(connection, filter); });
}

}  // namespace qs
