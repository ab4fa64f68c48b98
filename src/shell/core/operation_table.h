// The page's operations of the shell and of its updater service, each kept as a table: what an
// operation does with its call, and the names of a table.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_result.h"

namespace qs {

// Answers the call now with this JSON text, or keeps the call's responder to answer through it
// later (kAnswersLater). An error is the call's failure text.
using OperationAnswer = TextResult<std::optional<std::string>>;
inline constexpr std::nullopt_t kAnswersLater = std::nullopt;
inline constexpr char kNullAnswer[] = "null";

// The `name` of each operation of the table, in its order.
template <typename Operation, std::size_t size>
constexpr std::array<std::string_view, size> operation_names(const Operation (&table)[size]) {
  std::array<std::string_view, size> names{};
  std::ranges::transform(table, names.begin(), &Operation::name);
  return names;
}

}  // namespace qs
