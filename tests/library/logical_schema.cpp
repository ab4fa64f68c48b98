#include "library/logical_schema.h"

#include "library/old_library_fixture.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace qs {

namespace {

// Collapses white space and drops the double quotes that a rename puts around table names.
std::string normalized(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '"') continue;
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The comma-separated parts between the outer parentheses of a CREATE TABLE text.
std::vector<std::string> definition_parts(std::string_view sql) {
  std::vector<std::string> parts;
  std::size_t depth = 0;
  bool quoted = false;
  std::string part;
  for (const char c : sql.substr(sql.find('('))) {
    if (quoted) {
      part += c;
      if (c == '\'') quoted = false;
      continue;
    }
    if (c == '\'') quoted = true;
    if (c == '(' && depth++ == 0) continue;
    if (c == ')' && --depth == 0) break;
    if (c == ',' && depth == 1) {
      parts.push_back(normalized(part));
      part.clear();
      continue;
    }
    part += c;
  }
  parts.push_back(normalized(part));
  return parts;
}

bool is_table_constraint(std::string_view part) {
  for (const std::string_view word : {"PRIMARY KEY", "UNIQUE", "CHECK", "FOREIGN KEY", "CONSTRAINT"}) {
    if (part.starts_with(word)) return true;
  }
  return false;
}

}  // namespace

std::string logical_schema(Connection& connection) {
  std::vector<std::string> facts;
  const auto add = [&](std::string_view prefix, std::string_view query) {
    for (std::string& fact : first_column(connection, query)) facts.push_back(std::string(prefix) + fact);
  };
  add("table ", "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'");
  add("column ",
      "SELECT t.name || '.' || c.name || ' ' || c.type || ' notnull=' || c.\"notnull\" || ' default=' || "
      "ifnull(c.dflt_value, 'none') || ' pk=' || c.pk "
      "FROM sqlite_master t, pragma_table_info(t.name) c WHERE t.type='table' AND t.name NOT LIKE 'sqlite%'");
  add("foreign key ",
      "SELECT t.name || '.' || f.\"from\" || ' -> ' || f.\"table\" || '.' || ifnull(f.\"to\", '?') || "
      "' on update ' || f.on_update || ' on delete ' || f.on_delete || ' match ' || f.match "
      "FROM sqlite_master t, pragma_foreign_key_list(t.name) f WHERE t.type='table' AND t.name NOT LIKE 'sqlite%'");
  // Automatic indexes are named by their place among the constraints, so they count by content.
  add("index ",
      "SELECT t.name || ' ' || CASE i.origin WHEN 'c' THEN i.name ELSE 'automatic' END || ' unique=' || "
      "i.\"unique\" || ' origin=' || i.origin || ' partial=' || i.partial || ' (' || "
      "(SELECT group_concat(ifnull(x.name, 'expression') || ' ' || x.\"desc\" || ' ' || x.coll, ', ') "
      "FROM (SELECT * FROM pragma_index_xinfo(i.name) WHERE key=1 ORDER BY seqno) x) || ')' "
      "FROM sqlite_master t, pragma_index_list(t.name) i WHERE t.type='table' AND t.name NOT LIKE 'sqlite%'");
  add("index text ", "SELECT sql FROM sqlite_master WHERE type='index' AND sql IS NOT NULL");
  add("trigger or view ", "SELECT name FROM sqlite_master WHERE type IN ('trigger','view')");
  for (const std::string& row : first_column(
           connection,
           "SELECT name || char(10) || sql FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'")) {
    const std::string table = row.substr(0, row.find('\n'));
    for (const std::string& part : definition_parts(row.substr(row.find('\n') + 1))) {
      if (is_table_constraint(part)) {
        facts.push_back("constraint " + table + " " + part);
      } else {
        facts.push_back("definition " + table + "." + part);
      }
    }
  }
  std::ranges::sort(facts);
  std::string out;
  for (const std::string& fact : facts) out += fact + "\n";
  return out;
}

std::string database_content(Connection& connection, Times times) {
  std::string out = "user_version " +
                    first_column(connection, "SELECT CAST(user_version AS TEXT) FROM pragma_user_version").at(0) + "\n";
  const std::string column = times == Times::Masked
                                 ? R"(CASE WHEN name LIKE '%\_at' ESCAPE '\' THEN '''T''' ELSE '"' || name || '"' END)"
                                 : R"('"' || name || '"')";
  for (const std::string& table : first_column(
           connection, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' ORDER BY name")) {
    const std::string columns =
        first_column(connection, "SELECT group_concat(" + column + ", ',') FROM pragma_table_info('" + table + "')")
            .at(0);
    out += table + ":";
    for (const std::string& row :
         first_column(connection, "SELECT json_array(" + columns + ") FROM \"" + table + "\" ORDER BY rowid")) {
      out += " " + row;
    }
    out += "\n";
  }
  return out;
}

}  // namespace qs
