// The JSON input of save: up to eight fields, each of which may be left out or null.
#pragma once

#include "composition/block.h"
#include "platform/text_result.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

struct SaveArgs {
  std::optional<std::int64_t> id;
  std::optional<std::string> bank;  // a bank id written as text, or a bank name
  std::optional<std::string> name;
  std::optional<std::string> text;
  std::optional<bool> flagged;
  std::optional<std::string> type;  // a prompt-type id written as text, or its name
  std::optional<std::vector<std::string>> tags;
  std::optional<std::vector<Block>> blocks;
};

// Reads the whole text strictly; a failure is one line ending in "at line L column C".
TextResult<SaveArgs> read_save_args(std::string_view text);

}  // namespace qs
