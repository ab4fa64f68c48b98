#include "library/snapshot_read.h"

#include "composition/block_keys.h"
#include "library/block_rows.h"
#include "library/list_orders.h"
#include "library/prompt_completion.h"
#include "library/record_rows.h"
#include "library/run_appender.h"
#include "library/shared_block_users.h"

#include <algorithm>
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

LibResult<std::vector<Prompt>> read_prompt_rows(Connection& connection, const FilterClause& filter, OrderBy order) {
  std::string sql = std::string(kPromptColumns) + "\nFROM prompts p";
  if (!filter.clause.empty()) sql += " " + filter.clause;
  sql += "\nORDER BY ";
  sql += list_order::prompts(order);
  Statement statement = QS_TRY(prepare_filtered(connection, sql, filter));
  std::vector<Prompt> prompts;
  while (QS_TRY(statement.step())) prompts.push_back(QS_TRY(read_prompt_row(statement)));
  return prompts;
}

using PositionMap = std::unordered_map<std::int64_t, std::size_t>;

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

// The tag ids of the loaded prompts, each prompt's in the tags' order.
LibResult<void> attach_tag_ids(Connection& connection, const FilterClause& filter, const PositionMap& positions,
                               std::vector<Prompt>& prompts) {
  return attach_prompt_ids(connection,
                           "SELECT pt.prompt_id,pt.tag_id FROM prompts p\n"
                           "JOIN prompt_tags pt ON pt.prompt_id=p.id\n"
                           "JOIN tags g ON g.id=pt.tag_id\n" +
                               filter.clause + " ORDER BY pt.prompt_id," + std::string(list_order::kTags),
                           filter, positions, prompts, &Prompt::tag_ids);
}

PositionMap positions_of(const std::vector<Prompt>& prompts) {
  PositionMap positions;
  positions.reserve(prompts.size());
  for (std::size_t i = 0; i < prompts.size(); ++i) positions.emplace(prompts[i].id, i);
  return positions;
}

}  // namespace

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
                                                "JOIN prompt_types ty ON ty.id=f.prompt_type_id\n"
                                                "ORDER BY " +
                                                    std::string(list_order::kPromptTypes)));

  const FilterClause filter = filter_clause(prompt_filter, preferences);
  std::vector<Prompt>& prompts = snapshot.prompts;
  prompts = QS_TRY(read_prompt_rows(connection, filter, preferences.order_by));
  const PositionMap positions = positions_of(prompts);

  // The own blocks of prompts that the filter left out are not built.
  const auto loaded = [&](std::optional<std::int64_t> prompt_id) {
    return !prompt_id || positions.contains(*prompt_id);
  };
  std::vector<Block> shared_blocks;
  for (OwnedBlock& owned : QS_TRY(read_blocks(connection, loaded))) {
    if (!owned.prompt_id) {
      shared_blocks.push_back(std::move(owned.block));
    } else if (const auto found = positions.find(*owned.prompt_id); found != positions.end()) {
      prompts[found->second].blocks.push_back(std::move(owned.block));
    }
  }

  QS_TRY(attach_prompt_ids(connection,
                           "SELECT c.prompt_id,c.option_id FROM prompts p\n"
                           "JOIN block_choices c ON c.prompt_id=p.id\n" +
                               filter.clause + " ORDER BY c.prompt_id," + std::string(list_order::kChoices),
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

LibResult<LibrarySnapshot> read_library_in_transaction(Connection& connection, PromptFilter filter) {
  return in_read_transaction(connection, [&] { return read_library(connection, filter); });
}

}  // namespace qs
