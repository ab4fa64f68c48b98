// Noticing commits that another process made to the library, from the library's change counter.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "platform/text_result.h"

namespace qs {

// The counter of the last successful reading; none before the first.
struct ChangeWatch {
  std::optional<std::int64_t> remembered;
};

// Takes one reading of the counter. True when it differs from the remembered one: another
// connection has committed since. The first reading only remembers, and a failed reading changes
// nothing.
bool observe_data_version(ChangeWatch& watch, const TextResult<std::int64_t>& reading);

}  // namespace qs
