// Before prompts were templates, "{{word}}" in a prompt's text was plain text. Opening such a file
// turns every marker into a reference to a block, so each prompt that held one gets blocks that
// compose it back to exactly its old text.
#pragma once

#include "library/library_error.h"
#include "library/sqlite.h"

namespace qs {

// For every prompt without blocks whose text holds markers: one own fixed block per marker key,
// whose one option is the marker as written. When markers of one key are written differently
// ("{{Name}}" and "{{ name }}"), one block cannot give both, so the whole text becomes the
// chosen option "Original" of a block "variant", as the variations of a prompt do.
LibResult<void> keep_literal_markers(Connection& connection);

}  // namespace qs
