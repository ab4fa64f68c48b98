// Reading a Change from a parsed JSON value. Form only: kinds, keys, JSON types, integer ranges.
#pragma once

#include "library/change.h"
#include "platform/text_result.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <string>

namespace qs {

// A failure is the reader's message; the caller adds its own lead.
TextResult<Change> read_change_json(const nlohmann::json& value);

}  // namespace qs
