// The probed migration steps. Each looks at the schema first: a change already made is only
// recorded in schema_migrations, a change still to do runs the step's script, and a half-made
// change is refused with the step's sentence before anything is written. Every step runs inside
// the opening's write transaction.
#pragma once

#include "library/library_error.h"
#include "library/sqlite.h"

#include <string_view>

namespace qs {

using MigrationStep = LibResult<void> (*)(Connection&);

LibResult<void> migrate_v8_copy_order(Connection& connection);
LibResult<void> migrate_v9_arrangement(Connection& connection);
LibResult<void> migrate_v10_drop_group_then_by(Connection& connection);
LibResult<void> migrate_v11_alternatives(Connection& connection);
LibResult<void> migrate_v12_attachments(Connection& connection);
LibResult<void> migrate_v13_prompt_type(Connection& connection);
LibResult<void> migrate_v14_interface_scale(Connection& connection);
LibResult<void> migrate_v15_preferences(Connection& connection);
LibResult<void> migrate_v16_alternative_names(Connection& connection);
LibResult<void> migrate_v17_confidence(Connection& connection);
LibResult<void> migrate_v20_tags(Connection& connection);
LibResult<void> migrate_v21_view_mode(Connection& connection);
LibResult<void> migrate_v22_alternative_confidence(Connection& connection);
LibResult<void> migrate_v23_confidence_levels(Connection& connection);
LibResult<void> migrate_v24_compact_hover(Connection& connection);
LibResult<void> migrate_v25_flags(Connection& connection);

// Whether `table` has a column named `column`.
LibResult<bool> probe_column_exists(Connection& connection, std::string_view table, std::string_view column);

}  // namespace qs
