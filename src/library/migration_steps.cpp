/*
 * Changes an older library's tables one numbered step at a time, and copes with files in which a
 * step's change is already there. Each migrate function probes the schema or the schema_migrations
 * table, then runs its script, only records the step, does nothing, or refuses a half-made mix.
 * The scripts contain no BEGIN or COMMIT, so they rely on the caller's transaction to undo one
 * that stops midway. The steps build on each other's columns and tables and have to run in
 * ascending order.
 */
#include "library/migration_steps.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace qs {

namespace {

// The type filter keeps an index or a view of the same name from counting as the table.
LibResult<bool> probe_table_exists(Connection& connection, std::string_view table) {
  return QS_TRY(connection.query_int64("SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1)",
                                       table)) != 0;
}

// The query fails when schema_migrations does not exist, so this suits only steps that come after
// step 8, which makes the table.
LibResult<bool> probe_step_recorded(Connection& connection, std::int64_t step) {
  return QS_TRY(connection.query_int64("SELECT EXISTS(SELECT 1 FROM schema_migrations WHERE version=?1)", step)) != 0;
}

// The form of a step whose change is already made: it only records the step.
LibResult<void> record_step(Connection& connection, std::int64_t step) {
  // A file can have step 8's columns but no schema_migrations table, so recording makes the table
  // when it is needed.
  QS_TRY(connection.execute("CREATE TABLE IF NOT EXISTS schema_migrations (\n    version INTEGER PRIMARY KEY\n);"));
  // OR IGNORE lets a step that is already recorded pass through here again without a primary key
  // error.
  return connection.run("INSERT OR IGNORE INTO schema_migrations(version) VALUES (?1);", step);
}

// A step with one probe: made means record only.
LibResult<void> run_step(Connection& connection, std::int64_t step, bool made, std::string_view script) {
  if (made) return record_step(connection, step);
  return connection.execute(script);
}

enum class Progress { Made, ToDo, HalfMade };

// Each entry tells whether one part of the step's change is in place.
Progress progress_of(std::initializer_list<bool> parts_made) {
  if (std::ranges::all_of(parts_made, [](bool made) { return made; })) return Progress::Made;
  if (std::ranges::none_of(parts_made, [](bool made) { return made; })) return Progress::ToDo;
  return Progress::HalfMade;
}

// A step with several probes: a mix of made and missing parts is refused before anything is written.
LibResult<void> run_step(Connection& connection, std::int64_t step, std::initializer_list<bool> parts_made,
                         std::string_view script, std::string_view half_made) {
  switch (progress_of(parts_made)) {
    case Progress::Made: return record_step(connection, step);
    case Progress::ToDo: return connection.execute(script);
    case Progress::HalfMade: break;
  }
  return invalid(std::string(half_made));
}

// The plain CREATE TABLE fails if the table is already there, which rolls the step back instead of
// mixing two states. Prompts that exist get NULL as last_copied_at, and the preferences row gets
// 'date'.
constexpr std::string_view kStep8 = R"sql(CREATE TABLE schema_migrations (
    version INTEGER PRIMARY KEY
);
ALTER TABLE prompts ADD COLUMN last_copied_at INTEGER;
CREATE INDEX prompts_last_copied ON prompts(last_copied_at);
ALTER TABLE preferences ADD COLUMN sort_order TEXT NOT NULL DEFAULT 'date' CHECK(sort_order IN ('date','recent'));
INSERT INTO schema_migrations(version) VALUES (8);)sql";

// The new NOT NULL columns need their defaults, because SQLite refuses to add such a column
// without a default that is not NULL. order_by takes over the value of sort_order, which fits
// since its list holds both old values, 'date' and 'recent'. The old column stays until step 13
// rebuilds the table.
constexpr std::string_view kStep9 =
    R"sql(ALTER TABLE prompts ADD COLUMN tier TEXT CHECK(tier IS NULL OR tier IN ('s','a','b','c'));
ALTER TABLE prompts ADD COLUMN placement TEXT NOT NULL DEFAULT 'standalone' CHECK(placement IN ('standalone','prefix','suffix'));
ALTER TABLE prompts ADD COLUMN copy_count INTEGER NOT NULL DEFAULT 0 CHECK(copy_count >= 0);
ALTER TABLE preferences ADD COLUMN group_by TEXT CHECK(group_by IS NULL OR group_by IN ('tag','tier','placement','tool'));
ALTER TABLE preferences ADD COLUMN group_then_by TEXT CHECK(group_then_by IS NULL OR group_then_by IN ('tag','tier','placement','tool'));
ALTER TABLE preferences ADD COLUMN order_by TEXT NOT NULL DEFAULT 'date' CHECK(order_by IN ('date','recent','usage','name'));
UPDATE preferences SET order_by=sort_order;
INSERT INTO schema_migrations(version) VALUES (9);)sql";

// A stored grouping by 'tag' is cleared here, so that step 13 can copy group_by into a table whose
// CHECK no longer accepts 'tag'.
constexpr std::string_view kStep10 = R"sql(UPDATE preferences SET group_by=NULL WHERE group_by='tag';
ALTER TABLE preferences DROP COLUMN group_then_by;
INSERT INTO schema_migrations(version) VALUES (10);)sql";

// Positions are unique within one prompt, so code that reorders alternatives cannot give two rows
// the same position even for a moment.
constexpr std::string_view kStep11 = R"sql(CREATE TABLE prompt_alternatives (
    id INTEGER PRIMARY KEY,
    prompt_id INTEGER NOT NULL REFERENCES prompts(id) ON DELETE CASCADE,
    position INTEGER NOT NULL CHECK(position >= 0),
    text TEXT NOT NULL CHECK(length(text) > 0),
    UNIQUE(prompt_id, position)
);
INSERT INTO schema_migrations(version) VALUES (11);)sql";

// The primary key allows a pair of prompts once, so the same prompt cannot be both prefix and
// suffix of another. That key starts with prompt_id; the separate index serves lookups by
// attachment_id, which the cascade needs when an attached prompt is deleted.
constexpr std::string_view kStep12 = R"sql(CREATE TABLE prompt_attachments (
    prompt_id INTEGER NOT NULL REFERENCES prompts(id) ON DELETE CASCADE,
    attachment_id INTEGER NOT NULL REFERENCES prompts(id) ON DELETE CASCADE,
    placement TEXT NOT NULL CHECK(placement IN ('prefix','suffix')),
    position INTEGER NOT NULL CHECK(position >= 0),
    PRIMARY KEY(prompt_id, attachment_id),
    UNIQUE(prompt_id, placement, position),
    CHECK(prompt_id <> attachment_id)
);
CREATE INDEX prompt_attachments_attachment ON prompt_attachments(attachment_id);
INSERT INTO schema_migrations(version) VALUES (12);)sql";

// SQLite cannot alter a column's CHECK, so preferences is rebuilt under a new name, filled, and
// renamed. A grouping by 'tool' becomes NULL, because the new CHECK would reject it and fail the
// copy. sort_order is not carried over, and the new prompt_type starts as NULL. With foreign keys
// on, SQLite deletes a table's rows before dropping it, so the order of the drops should be kept.
constexpr std::string_view kStep13 =
    R"sql(ALTER TABLE prompts ADD COLUMN prompt_type TEXT CHECK(prompt_type IS NULL OR prompt_type IN ('code','video','image'));
CREATE TABLE preferences_new (
    id INTEGER PRIMARY KEY CHECK(id=1),
    bank_id INTEGER REFERENCES banks(id),
    prompt_type TEXT CHECK(prompt_type IS NULL OR prompt_type IN ('code','video','image')),
    group_by TEXT CHECK(group_by IS NULL OR group_by IN ('tier','placement','type')),
    order_by TEXT NOT NULL DEFAULT 'date' CHECK(order_by IN ('date','recent','usage','name')),
    theme TEXT NOT NULL DEFAULT 'light' CHECK(theme IN ('light','dark'))
);
INSERT INTO preferences_new(id,bank_id,group_by,order_by,theme)
SELECT id,bank_id,CASE WHEN group_by='tool' THEN NULL ELSE group_by END,order_by,theme
FROM preferences;
DROP TABLE preference_tags;
DROP TABLE prompt_tags;
DROP TABLE prompt_tools;
DROP TABLE preferences;
ALTER TABLE preferences_new RENAME TO preferences;
DROP TABLE tags;
DROP TABLE tools;
INSERT INTO schema_migrations(version) VALUES (13);
PRAGMA user_version=13;)sql";

constexpr std::string_view kStep14 =
    R"sql(ALTER TABLE preferences ADD COLUMN interface_scale INTEGER NOT NULL DEFAULT 100 CHECK(interface_scale IN (90,100,110));
INSERT INTO schema_migrations(version) VALUES (14);)sql";

// Only the list of allowed scales grows, from three values to five, which again takes a rebuild.
// Every old value is in the new list, so the rows are copied without conversion.
constexpr std::string_view kStep15 = R"sql(CREATE TABLE preferences_new (
    id INTEGER PRIMARY KEY CHECK(id=1),
    bank_id INTEGER REFERENCES banks(id),
    prompt_type TEXT CHECK(prompt_type IS NULL OR prompt_type IN ('code','video','image')),
    group_by TEXT CHECK(group_by IS NULL OR group_by IN ('tier','placement','type')),
    order_by TEXT NOT NULL DEFAULT 'date' CHECK(order_by IN ('date','recent','usage','name')),
    theme TEXT NOT NULL DEFAULT 'light' CHECK(theme IN ('light','dark')),
    interface_scale INTEGER NOT NULL DEFAULT 100 CHECK(interface_scale IN (80,90,100,110,120))
);
INSERT INTO preferences_new(id,bank_id,prompt_type,group_by,order_by,theme,interface_scale)
SELECT id,bank_id,prompt_type,group_by,order_by,theme,interface_scale FROM preferences;
DROP TABLE preferences;
ALTER TABLE preferences_new RENAME TO preferences;
INSERT INTO schema_migrations(version) VALUES (15);)sql";

constexpr std::string_view kStep16 = R"sql(ALTER TABLE prompt_alternatives ADD COLUMN name TEXT NOT NULL DEFAULT '';
INSERT INTO schema_migrations(version) VALUES (16);)sql";

// Confidence has to be filled before tier is dropped. The tiers s, a, b and c become 5, 4, 3 and
// 2; a NULL tier matches no WHEN and stays NULL, and no prompt gets 1. A stored grouping by 'tier'
// is renamed to 'confidence' during the copy, since the new CHECK does not know the old word.
constexpr std::string_view kStep17 =
    R"sql(ALTER TABLE prompts ADD COLUMN confidence INTEGER CHECK(confidence IS NULL OR confidence BETWEEN 1 AND 5);
UPDATE prompts
SET confidence = CASE tier
WHEN 's' THEN 5
WHEN 'a' THEN 4
WHEN 'b' THEN 3
WHEN 'c' THEN 2
END;
ALTER TABLE prompts DROP COLUMN tier;
CREATE TABLE preferences_new (
    id INTEGER PRIMARY KEY CHECK(id=1),
    bank_id INTEGER REFERENCES banks(id),
    prompt_type TEXT CHECK(prompt_type IS NULL OR prompt_type IN ('code','video','image')),
    group_by TEXT CHECK(group_by IS NULL OR group_by IN ('confidence','placement','type')),
    order_by TEXT NOT NULL DEFAULT 'date' CHECK(order_by IN ('date','recent','usage','name')),
    theme TEXT NOT NULL DEFAULT 'light' CHECK(theme IN ('light','dark')),
    interface_scale INTEGER NOT NULL DEFAULT 100 CHECK(interface_scale IN (80,90,100,110,120))
);
INSERT INTO preferences_new(id,bank_id,prompt_type,group_by,order_by,theme,interface_scale)
SELECT id,bank_id,prompt_type,
CASE WHEN group_by='tier' THEN 'confidence' ELSE group_by END,
order_by,theme,interface_scale
FROM preferences;
DROP TABLE preferences;
ALTER TABLE preferences_new RENAME TO preferences;
INSERT INTO schema_migrations(version) VALUES (17);
PRAGMA user_version=17;)sql";

// The name tags is used again after step 13 dropped the earlier table. NOCASE makes the UNIQUE
// rule ignore ASCII case, so "Work" and "work" cannot both exist. The primary key finds the tags
// of a prompt; the index finds the prompts of a tag.
constexpr std::string_view kStep20 = R"sql(CREATE TABLE tags (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL COLLATE NOCASE UNIQUE CHECK(length(trim(name)) > 0)
);
CREATE TABLE prompt_tags (
    prompt_id INTEGER NOT NULL REFERENCES prompts(id) ON DELETE CASCADE,
    tag_id INTEGER NOT NULL REFERENCES tags(id) ON DELETE CASCADE,
    PRIMARY KEY(prompt_id, tag_id)
);
CREATE INDEX prompt_tags_tag ON prompt_tags(tag_id);
INSERT INTO schema_migrations(version) VALUES (20);)sql";

constexpr std::string_view kStep21 =
    R"sql(ALTER TABLE preferences ADD COLUMN view_mode TEXT NOT NULL DEFAULT 'use' CHECK(view_mode IN ('use','manage'));
INSERT INTO schema_migrations(version) VALUES (21);)sql";

constexpr std::string_view kStep22 =
    R"sql(ALTER TABLE prompt_alternatives ADD COLUMN confidence INTEGER CHECK(confidence IS NULL OR confidence BETWEEN 1 AND 5);
INSERT INTO schema_migrations(version) VALUES (22);)sql";

// Five levels become three: 1 and 2 give 1, 3 gives 2, 4 and 5 give 3. The WHERE keeps NULL as it
// is; without it, NULL would fall through to ELSE and become 3.
constexpr std::string_view kStep23 =
    R"sql(UPDATE prompts SET confidence=CASE WHEN confidence<=2 THEN 1 WHEN confidence=3 THEN 2 ELSE 3 END WHERE confidence IS NOT NULL;
UPDATE prompt_alternatives SET confidence=CASE WHEN confidence<=2 THEN 1 WHEN confidence=3 THEN 2 ELSE 3 END WHERE confidence IS NOT NULL;
INSERT INTO schema_migrations(version) VALUES (23);)sql";

constexpr std::string_view kStep24 =
    R"sql(ALTER TABLE preferences ADD COLUMN compact_hover INTEGER NOT NULL DEFAULT 0 CHECK(compact_hover IN (0,1));
INSERT OR IGNORE INTO schema_migrations(version) VALUES (24);)sql";

// The confidence values are discarded, not converted: every prompt and alternative starts with
// flagged 0. Grouping by 'confidence' becomes NULL to satisfy the new CHECK, and the preferences
// lose their prompt_type. The DELETE removes tags that no prompt uses; its NOT IN is reliable
// because prompt_tags.tag_id cannot be NULL.
constexpr std::string_view kStep25 =
    R"sql(ALTER TABLE prompts ADD COLUMN flagged INTEGER NOT NULL DEFAULT 0 CHECK(flagged IN (0,1));
ALTER TABLE prompts DROP COLUMN confidence;
ALTER TABLE prompt_alternatives ADD COLUMN flagged INTEGER NOT NULL DEFAULT 0 CHECK(flagged IN (0,1));
ALTER TABLE prompt_alternatives DROP COLUMN confidence;
CREATE TABLE preferences_new (
    id INTEGER PRIMARY KEY CHECK(id=1),
    bank_id INTEGER REFERENCES banks(id),
    group_by TEXT CHECK(group_by IS NULL OR group_by IN ('placement','type')),
    order_by TEXT NOT NULL DEFAULT 'date' CHECK(order_by IN ('date','recent','usage','name')),
    theme TEXT NOT NULL DEFAULT 'light' CHECK(theme IN ('light','dark')),
    interface_scale INTEGER NOT NULL DEFAULT 100 CHECK(interface_scale IN (80,90,100,110,120)),
    view_mode TEXT NOT NULL DEFAULT 'use' CHECK(view_mode IN ('use','manage')),
    compact_hover INTEGER NOT NULL DEFAULT 0 CHECK(compact_hover IN (0,1))
);
INSERT INTO preferences_new(id,bank_id,group_by,order_by,theme,interface_scale,view_mode,compact_hover)
SELECT id,bank_id,CASE WHEN group_by='confidence' THEN NULL ELSE group_by END,order_by,theme,interface_scale,view_mode,compact_hover
FROM preferences;
DROP TABLE preferences;
ALTER TABLE preferences_new RENAME TO preferences;
DELETE FROM tags WHERE id NOT IN (SELECT tag_id FROM prompt_tags);
INSERT INTO schema_migrations(version) VALUES (25);
PRAGMA user_version=25;)sql";

}  // namespace

LibResult<bool> probe_column_exists(Connection& connection, std::string_view table, std::string_view column) {
  // The table is bound too, so that no name can change what the probe runs.
  return QS_TRY(connection.query_int64("SELECT EXISTS(SELECT 1 FROM pragma_table_info(?1) WHERE name=?2)", table,
                                       column)) != 0;
}

LibResult<void> migrate_v8_copy_order(Connection& connection) {
  const bool copied_at = QS_TRY(probe_column_exists(connection, "prompts", "last_copied_at"));
  const bool sort_order = QS_TRY(probe_column_exists(connection, "preferences", "sort_order"));
  // If only one of the two columns is there, the script would fail on the other's ADD COLUMN, so
  // the mix is refused with a sentence instead.
  return run_step(connection, 8, {copied_at, sort_order}, kStep8,
                  "This library has an incomplete copy-order migration. It has not been changed.");
}

LibResult<void> migrate_v9_arrangement(Connection& connection) {
  const bool tier = QS_TRY(probe_column_exists(connection, "prompts", "tier"));
  const bool placement = QS_TRY(probe_column_exists(connection, "prompts", "placement"));
  const bool copy_count = QS_TRY(probe_column_exists(connection, "prompts", "copy_count"));
  const bool group_by = QS_TRY(probe_column_exists(connection, "preferences", "group_by"));
  const bool order_by = QS_TRY(probe_column_exists(connection, "preferences", "order_by"));
  // group_then_by is not among the probes, because step 10 removes it: a file with that step
  // already made would look half made here.
  return run_step(connection, 9, {tier, placement, copy_count, group_by, order_by}, kStep9,
                  "This library has an incomplete arrangement migration. It has not been changed.");
}

LibResult<void> migrate_v10_drop_group_then_by(Connection& connection) {
  // Here the probed column is what the step removes: present means still to do.
  const bool second_grouping = QS_TRY(probe_column_exists(connection, "preferences", "group_then_by"));
  // The probe stands for both changes of the script, the cleared 'tag' grouping and the dropped
  // column.
  return run_step(connection, 10, !second_grouping, kStep10);
}

LibResult<void> migrate_v11_alternatives(Connection& connection) {
  const bool made = QS_TRY(probe_table_exists(connection, "prompt_alternatives"));
  return run_step(connection, 11, made, kStep11);
}

LibResult<void> migrate_v12_attachments(Connection& connection) {
  const bool made = QS_TRY(probe_table_exists(connection, "prompt_attachments"));
  return run_step(connection, 12, made, kStep12);
}

LibResult<void> migrate_v13_prompt_type(Connection& connection) {
  const bool type_column = QS_TRY(probe_column_exists(connection, "prompts", "prompt_type"));
  const bool tags = QS_TRY(probe_table_exists(connection, "tags"));
  const bool tools = QS_TRY(probe_table_exists(connection, "tools"));
  // Two of the three parts are removals, so their probes are negated. An untouched file has both
  // old tables and no new column, which gives {false, false, false} and runs the script. After
  // step 20 has made tags again, the probes would give {true, false, true}, so this step must not
  // be run on such a file.
  return run_step(connection, 13, {type_column, !tags, !tools}, kStep13,
                  "This library has an incomplete prompt-type migration. It has not been changed.");
}

LibResult<void> migrate_v14_interface_scale(Connection& connection) {
  const bool made = QS_TRY(probe_column_exists(connection, "preferences", "interface_scale"));
  return run_step(connection, 14, made, kStep14);
}

LibResult<void> migrate_v15_preferences(Connection& connection) {
  // The columns are the same before and after this step and only a CHECK differs, so no column
  // probe can tell; the recorded number decides.
  if (QS_TRY(probe_step_recorded(connection, 15))) return {};
  return connection.execute(kStep15);
}

LibResult<void> migrate_v16_alternative_names(Connection& connection) {
  const bool made = QS_TRY(probe_column_exists(connection, "prompt_alternatives", "name"));
  return run_step(connection, 16, made, kStep16);
}

LibResult<void> migrate_v17_confidence(Connection& connection) {
  const bool confidence = QS_TRY(probe_column_exists(connection, "prompts", "confidence"));
  const bool tier = QS_TRY(probe_column_exists(connection, "prompts", "tier"));
  // The script both adds and removes a column, so an untouched file gives {false, false} and a
  // finished one {true, true}. Once step 25 has dropped confidence, this would read as half made.
  return run_step(connection, 17, {confidence, !tier}, kStep17,
                  "This library has an incomplete confidence migration. It has not been changed.");
}

LibResult<void> migrate_v20_tags(Connection& connection) {
  const bool tags = QS_TRY(probe_table_exists(connection, "tags"));
  const bool links = QS_TRY(probe_table_exists(connection, "prompt_tags"));
  // The script makes both tables with plain CREATE TABLE, so a file that has just one of them is
  // refused.
  return run_step(connection, 20, {tags, links}, kStep20,
                  "This library has an incomplete tag migration. It has not been changed.");
}

LibResult<void> migrate_v21_view_mode(Connection& connection) {
  const bool made = QS_TRY(probe_column_exists(connection, "preferences", "view_mode"));
  return run_step(connection, 21, made, kStep21);
}

LibResult<void> migrate_v22_alternative_confidence(Connection& connection) {
  // This must come before step 23, which rewrites the column, and step 25, which drops it; run
  // later, it would add the column again.
  const bool made = QS_TRY(probe_column_exists(connection, "prompt_alternatives", "confidence"));
  return run_step(connection, 22, made, kStep22);
}

LibResult<void> migrate_v23_confidence_levels(Connection& connection) {
  // The record is the only sign that the values were converted. A second conversion would spoil
  // them: 5 becomes 3 the first time and would become 2 the next.
  if (QS_TRY(probe_step_recorded(connection, 23))) return {};
  return connection.execute(kStep23);
}

LibResult<void> migrate_v24_compact_hover(Connection& connection) {
  const bool made = QS_TRY(probe_column_exists(connection, "preferences", "compact_hover"));
  return run_step(connection, 24, made, kStep24);
}

LibResult<void> migrate_v25_flags(Connection& connection) {
  const bool flagged = QS_TRY(probe_column_exists(connection, "prompts", "flagged"));
  const bool confidence = QS_TRY(probe_column_exists(connection, "prompts", "confidence"));
  // The cases are written out here because run_step's made form calls record_step, which leaves
  // user_version alone. As in step 17, the removed column's probe is negated.
  switch (progress_of({flagged, !confidence})) {
    // Its made form also moves the version, which the later scripts test for.
    case Progress::Made:
      return connection.execute(
          "INSERT OR IGNORE INTO schema_migrations(version) VALUES (25);\nPRAGMA user_version=25;");
    case Progress::ToDo: return connection.execute(kStep25);
    case Progress::HalfMade: break;
  }
  // Nothing has been written by this step when it gets here, since the probes only read.
  return invalid("This library has an incomplete flag migration. It has not been changed.");
}

}  // namespace qs
