// The result of work whose failure is a text for a person: the value, or why there is none.
#pragma once

#include <expected>
#include <string>

namespace qs {

template <typename T>
using TextResult = std::expected<T, std::string>;

}  // namespace qs
