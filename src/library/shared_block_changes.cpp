#include "library/shared_block_changes.h"

// Placeholder until shared blocks and choices are built.
namespace qs {

LibResult<void> apply_set_choice(Connection&, const change::SetChoice&) {
  return invalid("Choosing options is not available yet.");
}

LibResult<void> apply_save_shared_block(Connection&, const change::SaveSharedBlock&) {
  return invalid("Saving shared blocks is not available yet.");
}

LibResult<void> apply_delete_shared_block(Connection&, const change::DeleteSharedBlock&) {
  return invalid("Deleting shared blocks is not available yet.");
}

}  // namespace qs
