// A fresh library filled by SQL text, with short ways to apply changes and look at its rows.
#pragma once

#include "library/apply_change.h"
#include "library/sqlite.h"
#include "test_support/temp_library.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qs {

class StoreTest : public ::testing::Test {
 protected:
  Connection& db() { return library_.connection(); }

  void sql(std::string_view text) {
    const auto done = db().execute(text);
    ASSERT_TRUE(done) << debug_text(done.error()) << "\n" << text;
  }

  // Rows put in past the foreign keys and CHECK rules, as a file changed outside the program.
  void sql_unchecked(std::string_view text) {
    sql("PRAGMA foreign_keys=OFF; PRAGMA ignore_check_constraints=ON;");
    sql(text);
    sql("PRAGMA foreign_keys=ON; PRAGMA ignore_check_constraints=OFF;");
  }

  std::int64_t number(std::string_view query) {
    const auto value = db().query_int64(query);
    EXPECT_TRUE(value) << debug_text(value.error()) << "\n" << query;
    return value.value_or(-1);
  }

  // The first column of every row as text: an integer in decimal, "NULL" for null.
  std::vector<std::string> column(std::string_view query) {
    std::vector<std::string> values;
    auto statement = db().prepare(query);
    EXPECT_TRUE(statement) << query;
    if (!statement) return values;
    while (statement->step().value_or(false)) {
      if (statement->is_null(0)) {
        values.emplace_back("NULL");
      } else if (auto text = statement->text(0)) {
        values.push_back(*text);
      } else {
        values.push_back(std::to_string(statement->int64(0).value()));
      }
    }
    return values;
  }

  // Every row of every table but the migration record, for "nothing changed" checks.
  std::string state() {
    static constexpr std::pair<std::string_view, std::string_view> kTables[] = {
        {"banks", "id,name,created_at,updated_at"},
        {"prompt_types", "id,name,icon,position"},
        {"prompts", "id,bank_id,name,text,last_copied_at,flagged,prompt_type_id,copy_count,created_at,updated_at"},
        {"tags", "id,name"},
        {"prompt_tags", "prompt_id,tag_id"},
        {"blocks", "id,prompt_id,key,mode"},
        {"block_options", "id,block_id,position,name,text,flagged"},
        {"block_choices", "prompt_id,option_id"},
        {"preferences", "id,bank_id,group_by,order_by,theme,interface_scale,view_mode,show_variations"},
        {"preference_prompt_types", "prompt_type_id"},
        {"collapsed_groups", "group_key"},
        {"expanded_prompts", "prompt_id"}};
    std::string out;
    for (const auto& [table, columns] : kTables) {
      out += std::string(table) + ":";
      const std::string query =
          "SELECT json_array(" + std::string(columns) + ") FROM " + std::string(table) + " ORDER BY 1";
      for (const std::string& row : column(query)) out += " " + row;
      out += "\n";
    }
    return out;
  }

  LibResult<ChangeResult> apply(Change change, FollowSelection follow_selection = FollowSelection::Yes) {
    return apply_change(db(), std::move(change), follow_selection);
  }

  // "ok", "conflict" for an editor's save that stored nothing, or the error's display text.
  std::string outcome(Change change, FollowSelection follow_selection = FollowSelection::Yes) {
    const auto result = apply(std::move(change), follow_selection);
    if (!result) return display_text(result.error());
    if (result->conflict) return "conflict";
    EXPECT_EQ(result->prompt_id, std::nullopt);
    EXPECT_FALSE(db().in_transaction());
    return "ok";
  }

  TempLibrary library_;
};

}  // namespace qs
