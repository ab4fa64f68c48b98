// The answers of overview, list and get.
#pragma once

#include "cli/cli_args.h"
#include "composition/unicode_text.h"
#include "library/overview_read.h"
#include "library/prompt_list_read.h"
#include "library/prompt_read.h"
#include "library/records.h"
#include "platform/text_result.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qs {

using NameMap = std::unordered_map<std::int64_t, std::string_view>;

// "There is no <kind> <quoted value>. Run `overview` to see what exists."
std::string nothing_named_message(std::string_view kind, std::string_view trimmed_value);

// The record whose id the trimmed value is, else the first whose name equals it ignoring case.
template <typename Record>
TextResult<const Record*> find_by_id_or_name(std::string_view kind, std::span<const Record> records,
                                             std::string_view value) {
  const std::string_view trimmed = trim(value);
  if (const auto id = parse_int64(trimmed)) {
    for (const Record& record : records) {
      if (record.id == *id) return &record;
    }
  }
  const std::string lowered = to_lower(trimmed);
  for (const Record& record : records) {
    if (to_lower(record.name) == lowered) return &record;
  }
  return std::unexpected(nothing_named_message(kind, trimmed));
}

// The id of what find_by_id_or_name finds.
template <typename Record>
TextResult<std::int64_t> id_by_id_or_name(std::string_view kind, std::span<const Record> records,
                                          std::string_view value) {
  const auto found = find_by_id_or_name<Record>(kind, records, value);
  if (!found) return std::unexpected(found.error());
  return (*found)->id;
}

// The names sorted case-insensitively (compare_names_ci) and stably.
std::vector<std::string> sort_names_ci(std::vector<std::string> names);
// The names of the tag ids that exist, sorted by sort_names_ci.
std::vector<std::string> tag_names_of(std::span<const std::int64_t> tag_ids, const NameMap& tags);

// The overview's JSON text: banks, shared blocks, tags and prompt types.
std::string print_overview(const LibraryOverview& overview);
// What list keeps of the prompts: those of the bank and type that --bank and --type find, the
// flagged ones with --flagged, and with --search those that hold its text in a tag name, the name,
// the text or the composed text, all lower-cased.
class ListFilter {
 public:
  // The message of the first of --bank and --type that finds nothing.
  static TextResult<ListFilter> of(const CliArgs& args, std::span<const NamedId> banks,
                                   std::span<const PromptType> types, std::span<const NamedId> tags);
  bool keeps(const Prompt& prompt) const;

 private:
  std::optional<std::int64_t> bank_id_;
  std::optional<std::int64_t> type_id_;
  bool flagged_ = false;
  std::optional<std::string> needle_;
  std::unordered_map<std::int64_t, std::string> lowered_tags_;
};

// The prompts that the filter of the arguments keeps, as list answers them: its JSON text. With
// --search the list must hold the composed texts.
TextResult<std::string> list_prompts(const PromptList& list, const CliArgs& args);
// The prompt in full, as get answers it: its JSON text.
std::string print_prompt(const PromptReading& reading);

}  // namespace qs
