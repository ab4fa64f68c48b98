#include "library/apply_change.h"

#include "library/bank_tag_type_changes.h"
#include "library/bulk_prompt_changes.h"
#include "library/change_steps.h"
#include "library/library_file.h"
#include "library/preference_changes.h"
#include "library/prompt_changes.h"
#include "library/shared_block_changes.h"
#include "library/snapshot_read.h"

#include <utility>

namespace qs {

namespace {

using OutcomeResult = LibResult<ChangeOutcome>;

// What an arm answers, as the change answers it.
OutcomeResult outcome_of(LibResult<void> done) {
  if (!done) return std::unexpected(std::move(done).error());
  return ChangeOutcome{};
}

OutcomeResult outcome_of(OutcomeResult done) { return done; }

}  // namespace

// Runs the arm of the change's kind: each kind has its overload of apply_arm(connection, the
// kind's record, follow_selection) in the header of its group. Its statements are finished when
// it returns.
OutcomeResult run_change(Connection& connection, const Change& change, FollowSelection follow_selection) {
  QS_TRY(check_journal_room(connection));
  OutcomeResult done =
      std::visit([&](const auto& kind) { return outcome_of(apply_arm(connection, kind, follow_selection)); }, change);
  // A bank, prompt type or prompt that a change only refers to is not looked up: its foreign key
  // refuses one that another program has deleted since the caller read the library.
  if (!done && is_foreign_key_violation(done.error())) return invalid(std::string(kItemGone));
  return done;
}

LibResult<ChangeResult> apply_change(Connection& connection, Change change, FollowSelection follow_selection,
                                     const std::function<void()>& before_commit) {
  // The guard rolls back on every way out that does not pass a successful commit.
  Transaction transaction = QS_TRY(Transaction::begin(connection, Transaction::Kind::Immediate));
  ChangeOutcome outcome = QS_TRY(run_change(connection, change, follow_selection));
  // An editor's save that met a conflict wrote nothing; the guard ends the transaction.
  if (outcome.conflict) return ChangeResult{std::nullopt, std::nullopt, std::move(outcome.conflict)};
  LibrarySnapshot library = QS_TRY(read_library(connection, PromptFilter::StoredSelection));
  if (before_commit) before_commit();
  QS_TRY(transaction.commit());
  return ChangeResult{std::move(library), outcome.prompt_id, std::nullopt};
}

}  // namespace qs
