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

enum class Times { Kept, Masked };

// Every row of every table, a table a line, and the user_version: for "nothing changed" checks.
// Masked: the values of the columns whose names end in "_at" (the times that changes stamp) read
// "T", so that two runs of one change give the same content.
std::string database_content(Connection& connection, Times times = Times::Kept);

}  // namespace qs
