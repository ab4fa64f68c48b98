// Reading what an editor of the page opened: the part of a prompt or shared block save that only
// the page sends. Objects only; keys that the records do not have are ignored, as in a Block.
#pragma once

#include "library/change.h"
#include "library/json_value_read.h"
#include "platform/text_result.h"

#include <nlohmann/json.hpp>

namespace qs {

TextResult<void> read_json_into(const nlohmann::json& value, OpenedPrompt& out, JsonPlace place);
TextResult<void> read_json_into(const nlohmann::json& value, PromptVersion& out, JsonPlace place);

}  // namespace qs
