// Reading blocks, their options and the preference values from parsed JSON values.
#pragma once

#include "composition/block.h"
#include "library/records.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <vector>

namespace qs {

// Standalone: the "blocks" argument of compose_draft. InChange: inside read_change_json.
enum class JsonPlace { Standalone, InChange };

std::expected<Block, std::string> read_block_json(const nlohmann::json& value, JsonPlace place);
std::expected<std::vector<Block>, std::string> read_block_list_json(const nlohmann::json& value, JsonPlace place);

}  // namespace qs
