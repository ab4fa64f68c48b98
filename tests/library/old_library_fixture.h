// Library files of older schema versions, built at test time. Older schemas exist only as the
// changes that lead away from them, so a file starts from a version-1 base and climbs the store's
// own scripts and steps in numeric order up to the wanted version, taking on data as each feature
// appears.
#pragma once

#include "library/migration_steps.h"
#include "library/sqlite.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qs {

struct Rung {
  std::string_view name;                                 // "script 1 to 2", "step 8"
  std::variant<std::string_view, MigrationStep> change;  // a script text or a probed step
  std::string_view seed;                                 // data put in once the change is made
};

// Builds the database at `path`, or on an open connection, up to the first rung that leaves
// user_version at `version`. `after_rung` runs after each rung's seed. False (and a failed test)
// on any error.
bool build_old_library(const std::string& path, std::int64_t version);
bool build_old_library(Connection& connection, std::int64_t version,
                       const std::function<void(const Rung&)>& after_rung = nullptr);

// The first column of every row, which the query gives as text ("NULL" for null).
std::vector<std::string> first_column(Connection& connection, std::string_view query);

}  // namespace qs
