/*
 * Turns library records into the JSON texts that the reading commands answer, and picks which
 * prompts a listing holds. The JsonFormOf specialisations map each answer's keys to fields or
 * small lambdas, and write_record_json walks them with sorted keys. A listing first resolves its
 * options to ids in ListFilter, then indexes names by id, then writes one ListRow for each kept
 * prompt. Names travel as views and rows as references, so the records must outlive the maps and
 * rows built over them; the returned strings own their text.
 */
#include "cli/read_commands.h"

#include "cli/cli_text.h"
#include "composition/json_writer.h"
#include "library/json_output.h"
#include "library/library_error.h"
#include "library/shared_block_users.h"
#include "platform/text_result.h"

#include <algorithm>
#include <optional>

namespace qs {

namespace {

// Empty both for no id and for an id that the map lacks, so a dangling reference shows like an
// absent one. The view points into the record that the map was built from.
std::optional<std::string_view> name_of(const NameMap& names, std::optional<std::int64_t> id) {
  if (!id) return std::nullopt;
  const auto found = names.find(*id);
  if (found == names.end()) return std::nullopt;
  return found->second;
}

// Names by id, borrowed from the records.
template <typename Record>
NameMap names_by_id(std::span<const Record> records) {
  // emplace keeps the first entry, so of two records with one id the earlier gives the name.
  NameMap names;
  names.reserve(records.size());
  for (const Record& record : records) names.emplace(record.id, record.name);
  return names;
}

// Null means the option was not given, which differs from an option given with an empty value. The
// pointer goes into args and lasts as long as its options do.
const std::string* option_value(const CliArgs& args, const std::string& option) {
  const auto found = args.options.find(option);
  return found == args.options.end() ? nullptr : &found->second;
}

// An empty needle is found in every haystack.
bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// The shared blocks whose ids the prompt's used block ids hold, in their order.
std::vector<const Block*> shared_blocks_used(std::span<const Block> shared_blocks, const Prompt& prompt) {
  // Walking the shared blocks rather than the used ids sets the order and yields a block once even
  // if its id is used twice. Used ids that match no shared block drop out, as do shared blocks
  // without an id. The pointers borrow from the span.
  std::vector<const Block*> used;
  for (const Block& shared : shared_blocks) {
    if (shared.id && std::ranges::find(prompt.used_block_ids, *shared.id) != prompt.used_block_ids.end()) {
      used.push_back(&shared);
    }
  }
  return used;
}

// A row of list: the prompt and the names its members show.
struct ListRow {
  // References only: a row is built for a single write call and must not be kept past the maps and
  // the prompt.
  const Prompt& prompt;
  const NameMap& banks;
  const NameMap& types;
  const NameMap& tags;
};

}  // namespace

template <>
struct JsonFormOf<LibraryOverview> {
  static constexpr auto kForm = json_form(
      "Overview", member("banks", &LibraryOverview::banks), member("sharedBlocks", &LibraryOverview::shared_blocks),
      member("tags", &LibraryOverview::tags), member("types", &LibraryOverview::prompt_types));
};

template <>
struct JsonFormOf<ListRow> {
  // Here blocks is a count of the used block ids, while the full reading below gives the blocks
  // themselves under the same key. Bank and type go out as names, not ids.
  static constexpr auto kForm =
      json_form("ListRow", member("bank", [](const ListRow& row) { return name_of(row.banks, row.prompt.bank_id); }),
                member("blocks", [](const ListRow& row) { return std::ssize(row.prompt.used_block_ids); }),
                member("copyCount", [](const ListRow& row) { return row.prompt.copy_count; }),
                member("flagged", [](const ListRow& row) { return row.prompt.flagged; }),
                member("id", [](const ListRow& row) { return row.prompt.id; }),
                member("label", [](const ListRow& row) { return prompt_label(row.prompt.name, row.prompt.text); }),
                member("tags", [](const ListRow& row) { return tag_names_of(row.prompt.tag_ids, row.tags); }),
                member("type", [](const ListRow& row) { return name_of(row.types, row.prompt.prompt_type_id); }));
};

template <>
struct JsonFormOf<PromptReading> {
  // The lambdas with a `const auto&` return type hand out the field itself; without it the lists
  // and texts would be copied for each write. Tags are returned by value because sorting needs a
  // copy of its own.
  static constexpr auto kForm = json_form(
      "PromptReading", member("bank", &PromptReading::bank_name),
      member(
          "blocks", [](const PromptReading& r) -> const auto& { return r.prompt.blocks; }),
      member(
          "chosenOptionIds", [](const PromptReading& r) -> const auto& { return r.prompt.chosen_option_ids; }),
      member(
          "composed", [](const PromptReading& r) -> const auto& { return r.prompt.composed; }),
      member("copyCount", [](const PromptReading& r) { return r.prompt.copy_count; }),
      member(
          "createdAt", [](const PromptReading& r) -> const auto& { return r.prompt.created_at; }),
      member("flagged", [](const PromptReading& r) { return r.prompt.flagged; }),
      member("id", [](const PromptReading& r) { return r.prompt.id; }),
      member(
          "name", [](const PromptReading& r) -> const auto& { return r.prompt.name; }),
      member("sharedBlocksUsed", [](const PromptReading& r) { return shared_blocks_used(r.shared_blocks, r.prompt); }),
      member("tags", [](const PromptReading& r) { return sort_names_ci(r.tag_names); }),
      member(
          "text", [](const PromptReading& r) -> const auto& { return r.prompt.text; }),
      member("type", &PromptReading::type_name),
      member(
          "updatedAt", [](const PromptReading& r) -> const auto& { return r.prompt.updated_at; }));
};

std::string nothing_named_message(std::string_view kind, std::string_view trimmed_value) {
  return "There is no " + std::string(kind) + " " + quoted_text(trimmed_value) + ". Run `overview` to see what exists.";
}

// Taking the list by value lets a caller move a finished list in, as tag_names_of does, or pass a
// const one and keep it unsorted.
std::vector<std::string> sort_names_ci(std::vector<std::string> names) {
  std::ranges::stable_sort(names, [](const std::string& a, const std::string& b) { return compare_names_ci(a, b); });
  return names;
}

std::vector<std::string> tag_names_of(std::span<const std::int64_t> tag_ids, const NameMap& tags) {
  std::vector<std::string> names;
  names.reserve(tag_ids.size());
  for (std::int64_t id : tag_ids) {
    // An id without a tag is skipped without an error, so the result can be shorter than tag_ids.
    // Names are copied out of the views, so the result does not depend on the map.
    if (const auto found = tags.find(id); found != tags.end()) names.emplace_back(found->second);
  }
  return sort_names_ci(std::move(names));
}

std::string print_overview(const LibraryOverview& overview) {
  std::string out;
  write_record_json(out, overview, KeyOrder::Sorted);
  return out;
}

// Resolves the options once, before any prompt is looked at, so that keeps compares plain ids. The
// bank is looked up before the type, so when both are wrong the message is about the bank.
TextResult<ListFilter> ListFilter::of(const CliArgs& args, std::span<const NamedId> banks,
                                      std::span<const PromptType> types, std::span<const NamedId> tags) {
  ListFilter filter;
  if (const std::string* value = option_value(args, "--bank")) {
    // A number is tried as an id first: `--bank 7` finds the bank with id 7, and a bank named "7"
    // only if no id matches.
    filter.bank_id_ = QS_TRY(id_by_id_or_name<NamedId>("bank", banks, *value));
  }
  if (const std::string* value = option_value(args, "--type")) {
    filter.type_id_ = QS_TRY(id_by_id_or_name<PromptType>("prompt type", types, *value));
  }
  filter.flagged_ = args.flagged;
  if (const std::string* value = option_value(args, "--search")) {
    // The search text is lower-cased but not trimmed, so spaces around it count. An empty text
    // still sets needle_, and then every prompt that passes the other filters matches.
    filter.needle_ = to_lower(*value);
    // Tags are lower-cased once here because many prompts can share them; without a search the map
    // stays empty.
    for (const NamedId& tag : tags) filter.lowered_tags_.emplace(tag.id, to_lower(tag.name));
  }
  return filter;
}

// The bank, type and flag conditions must all hold, while one matching place is enough for the
// search. The id and flag checks come first, as they spare the lower-casing of whole texts.
bool ListFilter::keeps(const Prompt& prompt) const {
  if (bank_id_ && prompt.bank_id != *bank_id_) return false;
  // type_id_ is set at this point, so a prompt with an empty type compares unequal and is dropped.
  if (type_id_ && prompt.prompt_type_id != type_id_) return false;
  if (flagged_ && !prompt.flagged) return false;
  if (!needle_) return true;
  for (std::int64_t id : prompt.tag_ids) {
    const auto found = lowered_tags_.find(id);
    if (found != lowered_tags_.end() && contains(found->second, *needle_)) return true;
  }
  // The texts are lower-cased anew for each prompt, and `||` stops at the first hit, so the
  // composed text is handled last.
  return contains(to_lower(prompt.name), *needle_) || contains(to_lower(prompt.text), *needle_) ||
         contains(to_lower(prompt.composed), *needle_);
}

// The filter is built before any output, so a bad option returns its message and no partial JSON.
// Prompts keep the order of the list, and if none is kept the answer holds an empty array, not an
// error.
TextResult<std::string> list_prompts(const PromptList& list, const CliArgs& args) {
  const ListFilter filter = QS_TRY(ListFilter::of(args, list.banks, list.prompt_types, list.tags));
  const NameMap banks = names_by_id<NamedId>(list.banks);
  const NameMap types = names_by_id<PromptType>(list.prompt_types);
  const NameMap tags = names_by_id<NamedId>(list.tags);
  std::string out;
  JsonObjectWriter answer(out);
  // Both writers append to the same string, the array inside the object, so nothing may be written
  // through answer until rows is closed.
  JsonArrayWriter rows(answer.key("prompts"));
  for (const Prompt& prompt : list.prompts) {
    if (filter.keeps(prompt)) write_record_json(rows.item(), ListRow{prompt, banks, types, tags}, KeyOrder::Sorted);
  }
  // The inner array closes before the object around it; the other order would misplace the
  // brackets.
  rows.close();
  answer.close();
  return out;
}

std::string print_prompt(const PromptReading& reading) {
  std::string out;
  write_record_json(out, reading, KeyOrder::Sorted);
  return out;
}

}  // namespace qs
