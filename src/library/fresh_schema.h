// The script that lays down the current schema in a new library file.
#pragma once

#include <string_view>

namespace qs {

// One batch of statements, run inside the opening's transaction; it ends by setting user_version.
std::string_view fresh_schema_script();

}  // namespace qs
