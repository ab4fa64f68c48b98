#include "library/apply_change.h"

#include "library/bank_tag_type_changes.h"
#include "library/bulk_prompt_changes.h"
#include "library/change_steps.h"
#include "library/preference_changes.h"
#include "library/prompt_changes.h"
#include "library/shared_block_changes.h"
#include "library/snapshot_read.h"

#include <utility>

namespace qs {

namespace {

using PromptIdResult = LibResult<std::optional<std::int64_t>>;

// What an arm answers, as the change answers it: savePrompt's arm the saved prompt's id, every
// other arm nothing.
PromptIdResult prompt_id_of(LibResult<void> done) {
  if (!done) return std::unexpected(std::move(done).error());
  return std::optional<std::int64_t>();
}

PromptIdResult prompt_id_of(LibResult<std::int64_t> saved) {
  if (!saved) return std::unexpected(std::move(saved).error());
  return std::optional<std::int64_t>(*saved);
}

}  // namespace

// Runs the arm of the change's kind: each kind has its overload of apply_arm(connection, the
// kind's record, follow_selection) in the header of its group. Its statements are finished when
// it returns.
PromptIdResult run_change(Connection& connection, const Change& change, FollowSelection follow_selection) {
  PromptIdResult done =
      std::visit([&](const auto& kind) { return prompt_id_of(apply_arm(connection, kind, follow_selection)); }, change);
  // A bank, prompt type or prompt that a change only refers to is not looked up: its foreign key
  // refuses one that another program has deleted since the caller read the library.
  if (!done && is_foreign_key_violation(done.error())) return invalid(std::string(kItemGone));
  return done;
}

LibResult<ChangeResult> apply_change(Connection& connection, Change change, FollowSelection follow_selection,
                                     const std::function<void()>& before_commit) {
  // The guard rolls back on every way out that does not pass a successful commit.
  Transaction transaction = QS_TRY(Transaction::begin(connection, Transaction::Kind::Immediate));
  const std::optional<std::int64_t> prompt_id = QS_TRY(run_change(connection, change, follow_selection));
  LibrarySnapshot library = QS_TRY(read_library(connection, PromptFilter::StoredSelection));
  if (before_commit) before_commit();
  QS_TRY(transaction.commit());
  return ChangeResult{std::move(library), prompt_id};
}

}  // namespace qs
