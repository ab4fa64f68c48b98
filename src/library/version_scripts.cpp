#include "library/version_scripts.h"

namespace qs {

// Tables are rebuilt under a "_new" name and renamed in the same script; the rename also points
// the foreign keys of the tables created meanwhile at the final name.

const std::string_view kScript1To2 = R"sql(ALTER TABLE banks ADD COLUMN notes TEXT NOT NULL DEFAULT '';
CREATE TABLE tags (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL COLLATE NOCASE UNIQUE CHECK(length(trim(name)) > 0)
);
INSERT INTO tags(name) SELECT name FROM groups GROUP BY name COLLATE NOCASE ORDER BY MIN(id);
CREATE TABLE prompts_new (
    id INTEGER PRIMARY KEY,
    bank_id INTEGER NOT NULL REFERENCES banks(id),
    name TEXT NOT NULL CHECK(length(trim(name)) > 0),
    text TEXT NOT NULL CHECK(length(text) > 0),
    notes TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);
INSERT INTO prompts_new SELECT id,bank_id,name,text,notes,created_at,updated_at FROM prompts;
CREATE TABLE prompt_tags (
    prompt_id INTEGER NOT NULL REFERENCES prompts_new(id) ON DELETE CASCADE,
    tag_id INTEGER NOT NULL REFERENCES tags(id) ON DELETE CASCADE,
    PRIMARY KEY(prompt_id,tag_id)
);
INSERT INTO prompt_tags SELECT p.id,t.id FROM prompts p JOIN groups g ON g.id=p.group_id JOIN tags t ON t.name=g.name COLLATE NOCASE;
CREATE TABLE preferences_new (
    id INTEGER PRIMARY KEY CHECK(id=1),
    bank_id INTEGER REFERENCES banks(id),
    untagged INTEGER NOT NULL DEFAULT 0 CHECK(untagged IN (0,1)),
    view TEXT NOT NULL DEFAULT 'pocket' CHECK(view IN ('pocket','split','focus'))
);
INSERT INTO preferences_new SELECT id,bank_id,ungrouped,view FROM preferences;
CREATE TABLE preference_tags (
    preference_id INTEGER NOT NULL REFERENCES preferences_new(id) ON DELETE CASCADE CHECK(preference_id=1),
    tag_id INTEGER NOT NULL REFERENCES tags(id) ON DELETE CASCADE,
    PRIMARY KEY(preference_id,tag_id)
);
INSERT INTO preference_tags SELECT p.id,t.id FROM preferences p JOIN groups g ON g.id=p.group_id JOIN tags t ON t.name=g.name COLLATE NOCASE;
DROP TABLE preferences;
DROP TABLE prompts;
DROP TABLE groups;
ALTER TABLE prompts_new RENAME TO prompts;
ALTER TABLE preferences_new RENAME TO preferences;
CREATE INDEX prompts_bank ON prompts(bank_id);
CREATE INDEX prompt_tags_tag ON prompt_tags(tag_id);
PRAGMA user_version=2;)sql";

const std::string_view kScript2To3 =
    R"sql(ALTER TABLE preferences ADD COLUMN theme TEXT NOT NULL DEFAULT 'light' CHECK(theme IN ('light','dark'));
PRAGMA user_version=3;)sql";

const std::string_view kScript3To4 = R"sql(CREATE TABLE prompts_new (
    id INTEGER PRIMARY KEY,
    bank_id INTEGER NOT NULL REFERENCES banks(id),
    name TEXT NOT NULL DEFAULT '',
    text TEXT NOT NULL CHECK(length(text) > 0),
    notes TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);
INSERT INTO prompts_new SELECT id,bank_id,name,text,notes,created_at,updated_at FROM prompts;
CREATE TABLE prompt_tags_new (
    prompt_id INTEGER NOT NULL REFERENCES prompts_new(id) ON DELETE CASCADE,
    tag_id INTEGER NOT NULL REFERENCES tags(id) ON DELETE CASCADE,
    PRIMARY KEY(prompt_id, tag_id)
);
INSERT INTO prompt_tags_new SELECT prompt_id,tag_id FROM prompt_tags;
DROP TABLE prompt_tags;
DROP TABLE prompts;
ALTER TABLE prompts_new RENAME TO prompts;
ALTER TABLE prompt_tags_new RENAME TO prompt_tags;
CREATE INDEX prompts_bank ON prompts(bank_id);
CREATE INDEX prompt_tags_tag ON prompt_tags(tag_id);
PRAGMA user_version=4;)sql";

const std::string_view kScript5To6 = R"sql(ALTER TABLE preferences DROP COLUMN check_updates_on_startup;
PRAGMA user_version=6;)sql";

const std::string_view kScript6To7 = R"sql(CREATE TABLE tools (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL COLLATE NOCASE UNIQUE CHECK(length(trim(name)) > 0)
);
CREATE TABLE prompt_tools (
    prompt_id INTEGER NOT NULL REFERENCES prompts(id) ON DELETE CASCADE,
    tool_id INTEGER NOT NULL REFERENCES tools(id) ON DELETE CASCADE,
    PRIMARY KEY(prompt_id, tool_id)
);
CREATE INDEX prompt_tools_tool ON prompt_tools(tool_id);
ALTER TABLE preferences ADD COLUMN tool_id INTEGER REFERENCES tools(id) ON DELETE SET NULL;
INSERT INTO tools(name) VALUES ('Grok'), ('ChatGPT');
PRAGMA user_version=7;)sql";

const std::string_view kScript17To18 = R"sql(CREATE TABLE prompt_types (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL COLLATE NOCASE UNIQUE CHECK(length(trim(name)) > 0),
    icon TEXT NOT NULL CHECK(length(trim(icon)) > 0),
    position INTEGER NOT NULL UNIQUE CHECK(position >= 0)
);
INSERT INTO prompt_types(id,name,icon,position) VALUES
    (1,'Code','code-2',0),
    (2,'Video','video',1),
    (3,'Image','image',2);
ALTER TABLE prompts ADD COLUMN prompt_type_id INTEGER REFERENCES prompt_types(id);
UPDATE prompts
SET prompt_type_id = CASE prompt_type
WHEN 'code' THEN 1
WHEN 'video' THEN 2
WHEN 'image' THEN 3
END;
ALTER TABLE prompts DROP COLUMN prompt_type;
CREATE INDEX prompts_type ON prompts(prompt_type_id);
ALTER TABLE preferences ADD COLUMN prompt_type_id INTEGER REFERENCES prompt_types(id);
UPDATE preferences
SET prompt_type_id = CASE prompt_type
WHEN 'code' THEN 1
WHEN 'video' THEN 2
WHEN 'image' THEN 3
END;
ALTER TABLE preferences DROP COLUMN prompt_type;
INSERT INTO schema_migrations(version) VALUES (18);
PRAGMA user_version=18;)sql";

const std::string_view kScript18To19 = R"sql(CREATE TABLE preference_prompt_types (
    prompt_type_id INTEGER PRIMARY KEY REFERENCES prompt_types(id) ON DELETE CASCADE
);
INSERT INTO preference_prompt_types(prompt_type_id)
SELECT prompt_type_id FROM preferences WHERE prompt_type_id IS NOT NULL;
ALTER TABLE preferences DROP COLUMN prompt_type_id;
INSERT INTO schema_migrations(version) VALUES (19);
PRAGMA user_version=19;)sql";

const std::string_view kScript25To26 = R"sql(DROP TABLE prompt_attachments;
ALTER TABLE prompts DROP COLUMN notes;
ALTER TABLE prompts DROP COLUMN placement;
ALTER TABLE banks DROP COLUMN notes;
CREATE TABLE preferences_new (
    id INTEGER PRIMARY KEY CHECK(id=1),
    bank_id INTEGER REFERENCES banks(id),
    group_by TEXT CHECK(group_by IS NULL OR group_by='type'),
    order_by TEXT NOT NULL DEFAULT 'date' CHECK(order_by IN ('date','recent','usage','name')),
    theme TEXT NOT NULL DEFAULT 'light' CHECK(theme IN ('light','dark')),
    interface_scale INTEGER NOT NULL DEFAULT 100 CHECK(interface_scale IN (80,90,100,110,120)),
    view_mode TEXT NOT NULL DEFAULT 'use' CHECK(view_mode IN ('use','manage')),
    compact_hover INTEGER NOT NULL DEFAULT 0 CHECK(compact_hover IN (0,1)),
    show_variations INTEGER NOT NULL DEFAULT 0 CHECK(show_variations IN (0,1))
);
INSERT INTO preferences_new(id,bank_id,group_by,order_by,theme,interface_scale,view_mode,compact_hover)
SELECT id,bank_id,CASE WHEN group_by='type' THEN 'type' END,order_by,theme,interface_scale,view_mode,compact_hover
FROM preferences;
DROP TABLE preferences;
ALTER TABLE preferences_new RENAME TO preferences;
CREATE TABLE collapsed_groups (
    group_key TEXT PRIMARY KEY CHECK(length(group_key) > 0)
);
CREATE TABLE expanded_prompts (
    prompt_id INTEGER PRIMARY KEY REFERENCES prompts(id) ON DELETE CASCADE
);
INSERT INTO schema_migrations(version) VALUES (26);
PRAGMA user_version=26;)sql";

const std::string_view kScript26To27 = R"sql(ALTER TABLE preferences DROP COLUMN compact_hover;
INSERT INTO schema_migrations(version) VALUES (27);
PRAGMA user_version=27;)sql";

const std::string_view kScript27To28 = R"sql(CREATE TABLE blocks (
    id INTEGER PRIMARY KEY,
    prompt_id INTEGER REFERENCES prompts(id) ON DELETE CASCADE,
    key TEXT NOT NULL CHECK(length(trim(key)) BETWEEN 1 AND 40),
    mode TEXT NOT NULL CHECK(mode IN ('one','many','fixed'))
);
CREATE UNIQUE INDEX blocks_key ON blocks(IFNULL(prompt_id, 0), lower(trim(key)));
CREATE TABLE block_options (
    id INTEGER PRIMARY KEY,
    block_id INTEGER NOT NULL REFERENCES blocks(id) ON DELETE CASCADE,
    position INTEGER NOT NULL CHECK(position >= 0),
    name TEXT NOT NULL DEFAULT '',
    text TEXT NOT NULL CHECK(length(text) > 0),
    flagged INTEGER NOT NULL DEFAULT 0 CHECK(flagged IN (0,1)),
    UNIQUE(block_id, position)
);
CREATE TABLE block_choices (
    prompt_id INTEGER NOT NULL REFERENCES prompts(id) ON DELETE CASCADE,
    option_id INTEGER NOT NULL REFERENCES block_options(id) ON DELETE CASCADE,
    PRIMARY KEY(prompt_id, option_id)
);
CREATE INDEX block_choices_option ON block_choices(option_id);
INSERT INTO blocks(prompt_id, key, mode)
SELECT DISTINCT prompt_id, 'variant', 'one' FROM prompt_alternatives;
INSERT INTO block_options(block_id, position, name, text, flagged)
SELECT b.id, 0, 'Original', p.text, 0 FROM blocks b JOIN prompts p ON p.id = b.prompt_id;
INSERT INTO block_options(block_id, position, name, text, flagged)
SELECT b.id, a.position + 1, a.name, a.text, a.flagged
FROM prompt_alternatives a JOIN blocks b ON b.prompt_id = a.prompt_id;
INSERT INTO block_choices(prompt_id, option_id)
SELECT b.prompt_id, o.id FROM blocks b JOIN block_options o ON o.block_id = b.id AND o.position = 0;
UPDATE prompts SET text = '{{variant}}' WHERE id IN (SELECT prompt_id FROM blocks);
DROP TABLE prompt_alternatives;
INSERT INTO schema_migrations(version) VALUES (28);
PRAGMA user_version=28;)sql";

}  // namespace qs
