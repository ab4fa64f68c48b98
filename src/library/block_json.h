// Reading blocks, their options and the preference values from parsed JSON values. Form only:
// nothing is trimmed or checked against the library or the block key rule.
#pragma once

#include "composition/block.h"
#include "library/json_value_read.h"
#include "library/records.h"
#include "platform/text_result.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace qs {

TextResult<std::vector<Block>> read_block_list_json(const nlohmann::json& value, JsonPlace place);

// The readers of each type, as the Change reader takes them for its fields.
TextResult<void> read_json_into(const nlohmann::json& value, Block& out, JsonPlace place);
TextResult<void> read_json_into(const nlohmann::json& value, BlockOption& out, JsonPlace place);
TextResult<void> read_json_into(const nlohmann::json& value, BlockMode& out, JsonPlace place);
TextResult<void> read_json_into(const nlohmann::json& value, Theme& out, JsonPlace place);
TextResult<void> read_json_into(const nlohmann::json& value, ViewMode& out, JsonPlace place);
TextResult<void> read_json_into(const nlohmann::json& value, OrderBy& out, JsonPlace place);
// Null gives none (no grouping).
TextResult<void> read_json_into(const nlohmann::json& value, std::optional<GroupBy>& out, JsonPlace place);

}  // namespace qs
