// Early return for std::expected, for every module.
#pragma once

#include <expected>
#include <utility>

// Evaluates to the value, or returns the error from the caller.
// Works for any std::expected<T, E> whose E converts to the caller's error type.
#define QS_TRY(...)                                                                 \
  ({                                                                                \
    auto&& qs_try_result_ = (__VA_ARGS__);                                          \
    if (!qs_try_result_) return std::unexpected(std::move(qs_try_result_).error()); \
    std::move(qs_try_result_).value();                                              \
  })
