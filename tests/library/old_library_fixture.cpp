#include "library/old_library_fixture.h"

#include "library/library_file.h"
#include "library/migrations.h"
#include "library/version_scripts.h"

#include <gtest/gtest.h>

#include <array>

namespace qs {

namespace {

// The version-1 base that the later scripts assume: exactly what the 1-to-2 script reads (groups,
// a prompt's group and notes, the preferences' group, "ungrouped" and view). The banks table is
// never rebuilt by any later change, so it already has its current form here.
constexpr std::string_view kVersion1 = R"sql(CREATE TABLE banks (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL COLLATE NOCASE UNIQUE CHECK(length(trim(name)) > 0),
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);
CREATE TABLE groups (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL
);
CREATE TABLE prompts (
    id INTEGER PRIMARY KEY,
    bank_id INTEGER NOT NULL REFERENCES banks(id),
    group_id INTEGER REFERENCES groups(id),
    name TEXT NOT NULL,
    text TEXT NOT NULL,
    notes TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);
CREATE TABLE preferences (
    id INTEGER PRIMARY KEY CHECK(id=1),
    bank_id INTEGER REFERENCES banks(id),
    group_id INTEGER REFERENCES groups(id),
    ungrouped INTEGER NOT NULL DEFAULT 0,
    view TEXT NOT NULL DEFAULT 'pocket'
);
INSERT INTO banks(id,name,created_at,updated_at) VALUES
    (1,'Personal','2020-01-01T00:00:00.000Z','2020-01-02T00:00:00.000Z'),
    (2,'Work bank','2020-02-01T00:00:00.000Z','2020-02-02T00:00:00.000Z');
INSERT INTO groups(id,name) VALUES (1,'Work'), (2,'work'), (3,'Home');
INSERT INTO prompts(id,bank_id,group_id,name,text,notes,created_at,updated_at) VALUES
    (1,1,1,'Reply','Reply to {{client}} today.','a note','2021-01-01T00:00:00.000Z','2021-01-02T00:00:00.000Z'),
    (2,1,2,'Summary','Summarise the notes.','','2021-02-01T00:00:00.000Z','2021-02-02T00:00:00.000Z'),
    (3,2,3,'Plan','Draft a plan.','','2021-03-01T00:00:00.000Z','2021-03-02T00:00:00.000Z'),
    (4,2,NULL,'Loose','Stands alone.','','2021-04-01T00:00:00.000Z','2021-04-02T00:00:00.000Z');
INSERT INTO preferences(id,bank_id,group_id,ungrouped,view) VALUES (1,1,1,0,'split');
PRAGMA user_version=1;)sql";

// No 4-to-5 script exists: version 5 only added the start-up update check that 5 to 6 drops.
constexpr std::string_view kVersion5 =
    "ALTER TABLE preferences ADD COLUMN check_updates_on_startup INTEGER NOT NULL DEFAULT 1 "
    "CHECK(check_updates_on_startup IN (0,1));\nPRAGMA user_version=5;";

const std::array<Rung, 26> kLadder = {{
    {"script 1 to 2", kScript1To2, "UPDATE banks SET notes='bank note' WHERE id=1;"},
    {"script 2 to 3", kScript2To3, "UPDATE preferences SET theme='dark';"},
    {"script 3 to 4", kScript3To4,
     "INSERT INTO prompts(id,bank_id,name,text,notes,created_at,updated_at) VALUES "
     "(5,1,'','Unnamed prompt.','','2022-05-01T00:00:00.000Z','2022-05-02T00:00:00.000Z');"},
    {"version 5", kVersion5, ""},
    {"script 5 to 6", kScript5To6, ""},
    {"script 6 to 7", kScript6To7,
     "INSERT INTO prompt_tools(prompt_id,tool_id) VALUES (1,1); UPDATE preferences SET tool_id=2;"},
    // A version 8 file is one whose copy order is in place.
    {"step 8", migrate_v8_copy_order,
     "UPDATE prompts SET last_copied_at=1700000000000001 WHERE id=1; UPDATE preferences SET sort_order='recent'; "
     "PRAGMA user_version=8;"},
    {"step 9", migrate_v9_arrangement,
     "UPDATE prompts SET tier='a' WHERE id=1; UPDATE prompts SET tier='s', copy_count=3 WHERE id=2; "
     "UPDATE prompts SET placement='prefix' WHERE id=3; UPDATE preferences SET group_by='tier', group_then_by='tag';"},
    {"step 10", migrate_v10_drop_group_then_by, ""},
    {"step 11", migrate_v11_alternatives,
     "INSERT INTO prompt_alternatives(id,prompt_id,position,text) VALUES "
     "(1,2,0,'Summarise briefly.'), (2,2,1,'Summarise in {{n}} points.');"},
    {"step 12", migrate_v12_attachments,
     "INSERT INTO prompt_attachments(prompt_id,attachment_id,placement,position) VALUES (1,3,'prefix',0);"},
    {"step 13", migrate_v13_prompt_type,
     "UPDATE prompts SET prompt_type='code' WHERE id=1; UPDATE prompts SET prompt_type='image' WHERE id=3; "
     "UPDATE preferences SET prompt_type='video';"},
    {"step 14", migrate_v14_interface_scale, "UPDATE preferences SET interface_scale=110;"},
    {"step 15", migrate_v15_preferences, "UPDATE preferences SET interface_scale=120;"},
    {"step 16", migrate_v16_alternative_names,
     "UPDATE prompt_alternatives SET name='Brief' WHERE id=1; UPDATE prompt_alternatives SET name='Points' WHERE "
     "id=2;"},
    {"step 17", migrate_v17_confidence, ""},
    {"script 17 to 18", kScript17To18, ""},
    {"script 18 to 19", kScript18To19, ""},
    {"step 20", migrate_v20_tags,
     "INSERT INTO tags(id,name) VALUES (1,'Urgent'), (2,'Unused'); INSERT INTO prompt_tags(prompt_id,tag_id) VALUES "
     "(1,1);"},
    {"step 21", migrate_v21_view_mode, "UPDATE preferences SET view_mode='manage';"},
    {"step 22", migrate_v22_alternative_confidence, "UPDATE prompt_alternatives SET confidence=4 WHERE id=1;"},
    {"step 23", migrate_v23_confidence_levels, ""},
    {"step 24", migrate_v24_compact_hover, "UPDATE preferences SET compact_hover=1;"},
    {"step 25", migrate_v25_flags,
     "UPDATE prompts SET flagged=1 WHERE id=2; UPDATE prompt_alternatives SET flagged=1 WHERE id=2; "
     "UPDATE preferences SET group_by='placement';"},
    {"script 25 to 26", kScript25To26,
     "UPDATE preferences SET group_by='type', show_variations=1; INSERT INTO collapsed_groups(group_key) VALUES "
     "('type:1'); INSERT INTO expanded_prompts(prompt_id) VALUES (3);"},
    {"script 26 to 27", kScript26To27,
     "INSERT INTO prompts(id,bank_id,name,text,created_at,updated_at) VALUES "
     "(6,1,'Braces','Fill {{ Topic }} and {{ Topic }}.','2023-06-01T00:00:00.000Z','2023-06-02T00:00:00.000Z');"},
}};

bool succeeded(const LibResult<void>& result, std::string_view what) {
  if (!result) ADD_FAILURE() << what << ": " << debug_text(result.error());
  return result.has_value();
}

bool climb(Connection& connection, std::int64_t version, const std::function<void(const Rung&)>& after_rung) {
  if (!succeeded(connection.execute(kVersion1), "version 1")) return false;
  if (version == 1) return true;
  for (const Rung& rung : kLadder) {
    const LibResult<void> changed = std::holds_alternative<MigrationStep>(rung.change)
                                        ? std::get<MigrationStep>(rung.change)(connection)
                                        : connection.execute(std::get<std::string_view>(rung.change));
    if (!succeeded(changed, rung.name)) return false;
    if (!succeeded(connection.execute(rung.seed), rung.name)) return false;
    if (after_rung) after_rung(rung);
    const auto reached = read_user_version(connection);
    if (!reached) return succeeded(std::unexpected(reached.error()), rung.name);
    if (*reached == version) return true;
  }
  ADD_FAILURE() << "no rung reaches version " << version;
  return false;
}

}  // namespace

bool build_old_library(Connection& connection, std::int64_t version,
                       const std::function<void(const Rung&)>& after_rung) {
  if (!succeeded(connection.execute("PRAGMA foreign_keys=ON;"), "foreign keys")) return false;
  auto transaction = Transaction::begin(connection, Transaction::Kind::Immediate);
  if (!transaction) return succeeded(std::unexpected(transaction.error()), "begin");
  if (!climb(connection, version, after_rung)) return false;
  return succeeded(transaction->commit(), "commit");
}

bool build_old_library(const std::string& path, std::int64_t version) {
  auto connection = Connection::open(path, Connection::Access::ReadWriteCreate);
  if (!connection) return succeeded(std::unexpected(connection.error()), path);
  return build_old_library(*connection, version);
}

std::vector<std::string> first_column(Connection& connection, std::string_view query) {
  std::vector<std::string> values;
  auto statement = connection.prepare(query);
  if (!statement) {
    ADD_FAILURE() << debug_text(statement.error()) << "\n" << query;
    return values;
  }
  while (true) {
    const auto row = statement->step();
    if (!row) ADD_FAILURE() << debug_text(row.error()) << "\n" << query;
    if (!row.value_or(false)) break;
    values.push_back(statement->optional_text(0).value_or(std::nullopt).value_or("NULL"));
  }
  return values;
}

}  // namespace qs
