// A library file's schema as facts that do not depend on how it was reached: columns in any order,
// table texts as rewritten by ALTER TABLE, automatic index names.
#pragma once

#include "library/sqlite.h"

#include <string>

namespace qs {

// One fact a line, sorted: each table; each column with its type, NOT NULL, default, key place and
// its definition as written; each table constraint; each foreign key; each index with its columns,
// collations and, for named indexes, its text.
std::string logical_schema(Connection& connection);

// Every row of every table, a table a line, and the user_version: for "nothing changed" checks.
std::string database_content(Connection& connection);

}  // namespace qs
