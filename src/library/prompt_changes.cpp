#include "library/prompt_changes.h"

// Placeholder until saving prompts is built.
namespace qs {

LibResult<std::int64_t> apply_save_prompt(Connection&, const change::SavePrompt&, bool) {
  return invalid("Saving prompts is not available yet.");
}

LibResult<void> apply_record_copy(Connection&, const change::RecordCopy&) {
  return invalid("Recording copies is not available yet.");
}

}  // namespace qs
