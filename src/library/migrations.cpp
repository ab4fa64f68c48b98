#include "library/migrations.h"

#include "library/literal_markers.h"
#include "library/migration_steps.h"
#include "library/version_scripts.h"

#include <initializer_list>
#include <string_view>
#include <variant>

namespace qs {

namespace {

// One piece of the chain: a fixed script or a probed step.
using ChainPiece = std::variant<std::string_view, MigrationStep>;

LibResult<void> run_pieces(Connection& connection, std::initializer_list<ChainPiece> pieces) {
  for (const ChainPiece& piece : pieces) {
    if (const auto* script = std::get_if<std::string_view>(&piece)) {
      QS_TRY(connection.execute(*script));
    } else {
      QS_TRY(std::get<MigrationStep>(piece)(connection));
    }
  }
  return {};
}

// Steps 8 to 17, with the variation names (16) before the attachments (12), then types as rows.
LibResult<void> run_a(Connection& connection) {
  return run_pieces(connection, {migrate_v8_copy_order, migrate_v9_arrangement, migrate_v10_drop_group_then_by,
                                 migrate_v11_alternatives, migrate_v16_alternative_names, migrate_v12_attachments,
                                 migrate_v13_prompt_type, migrate_v14_interface_scale, migrate_v15_preferences,
                                 migrate_v17_confidence, kScript17To18, kScript18To19});
}

LibResult<void> run_first_stage(Connection& connection, std::int64_t version) {
  switch (version) {
    case 1:
      QS_TRY(run_pieces(connection, {kScript1To2, kScript2To3, kScript3To4, kScript6To7}));
      return run_a(connection);
    case 2: QS_TRY(run_pieces(connection, {kScript2To3, kScript3To4, kScript6To7})); return run_a(connection);
    case 3: QS_TRY(run_pieces(connection, {kScript3To4, kScript6To7})); return run_a(connection);
    case 4: QS_TRY(run_pieces(connection, {kScript6To7})); return run_a(connection);
    case 5: QS_TRY(run_pieces(connection, {kScript5To6, kScript6To7})); return run_a(connection);
    case 6: QS_TRY(run_pieces(connection, {kScript6To7})); return run_a(connection);
    case 7:
    case 8: return run_a(connection);
    case 13:
      return run_pieces(connection,
                        {migrate_v14_interface_scale, migrate_v15_preferences, migrate_v16_alternative_names,
                         migrate_v17_confidence, kScript17To18, kScript18To19});
    case 17: return run_pieces(connection, {kScript17To18, kScript18To19});
    case 18: return run_pieces(connection, {kScript18To19});
    default: return {};
  }
}

// Steps 20 to 25, with the view mode (21) before the tags (20).
LibResult<void> run_second_stage(Connection& connection) {
  return run_pieces(connection, {migrate_v21_view_mode, migrate_v20_tags, migrate_v22_alternative_confidence,
                                 migrate_v23_confidence_levels, migrate_v24_compact_hover, migrate_v25_flags});
}

}  // namespace

LibResult<std::int64_t> read_user_version(Connection& connection) {
  return connection.query_int64("PRAGMA user_version");
}

bool is_migratable_version(std::int64_t version) {
  return (version >= 1 && version <= 8) || version == 13 || (version >= 17 && version <= 19) ||
         (version >= 25 && version <= 27);
}

LibResult<void> run_migration_chain(Connection& connection, std::int64_t version) {
  QS_TRY(run_first_stage(connection, version));
  if (QS_TRY(read_user_version(connection)) < 25) QS_TRY(run_second_stage(connection));
  if (QS_TRY(read_user_version(connection)) == 25) QS_TRY(connection.execute(kScript25To26));
  if (QS_TRY(read_user_version(connection)) == 26) QS_TRY(connection.execute(kScript26To27));
  if (QS_TRY(read_user_version(connection)) == 27) {
    QS_TRY(connection.execute(kScript27To28));
    QS_TRY(keep_literal_markers(connection));
  }
  return {};
}

}  // namespace qs
