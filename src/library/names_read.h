// The names of banks and tags without their counts of prompts: what finding one by id or name,
// or showing the names, takes.
#pragma once

#include "library/library_error.h"
#include "library/sqlite.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qs {

struct NamedId {
  std::int64_t id = 0;
  std::string name;
};

// In the lists' orders.
LibResult<std::vector<NamedId>> read_bank_names(Connection& connection);
LibResult<std::vector<NamedId>> read_tag_names(Connection& connection);

}  // namespace qs
