#include "library/shared_block_users.h"

#include "composition/block_keys.h"
#include "composition/unicode_text.h"
#include "library/list_orders.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

namespace qs {

namespace {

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

// The prompts that use each shared key, gathered one prompt at a time in ascending id order: a
// marker of the text names the key (block_keys_equal), and no own block of the prompt has it as
// SQLite's lower and trim fold keys.
class SharedKeyUsers {
 public:
  static LibResult<SharedKeyUsers> prepare(Connection& connection, std::span<const std::string> keys) {
    std::vector<std::string> sql_forms;
    std::vector<std::string> forms;
    for (const std::string& key : keys) {
      sql_forms.push_back(sql_trim_lower(key));
      forms.push_back(fold_block_key(key));
    }
    const KeysByForm keys_by_sql_form(sql_forms);
    std::vector<std::pair<std::int64_t, std::size_t>> shadowed;
    // The cast reads a key stored as a blob as its bytes, as SQLite's trim does.
    Statement own =
        QS_TRY(connection.prepare("SELECT prompt_id,CAST(key AS TEXT) FROM blocks WHERE prompt_id IS NOT NULL"));
    while (QS_TRY(own.step())) {
      const std::int64_t prompt_id = QS_TRY(own.int64(0));
      for (const std::size_t k : keys_by_sql_form.find(sql_trim_lower(QS_TRY(own.text_view(1))))) {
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

}  // namespace

LibResult<std::vector<std::vector<BlockUsage>>> find_users_of_shared_keys(Connection& connection,
                                                                          std::span<const std::string> keys,
                                                                          std::span<const KnownPrompt> known,
                                                                          KnownPrompts known_are) {
  SharedKeyUsers users = QS_TRY(SharedKeyUsers::prepare(connection, keys));
  const auto add_known = [&](const KnownPrompt& entry) {
    return users.add(entry.prompt->id, *entry.marker_keys,
                     [&]() -> LibResult<std::string> { return prompt_label(entry.prompt->name, entry.prompt->text); });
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

LibResult<std::vector<BlockUsage>> find_shared_block_users(Connection& connection, std::string_view key) {
  const std::string keys[] = {std::string(key)};
  return std::move(QS_TRY(find_users_of_shared_keys(connection, keys, {}, KnownPrompts::Some)).front());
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

}  // namespace qs
