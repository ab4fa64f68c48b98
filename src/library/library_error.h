// The one error type of every library operation.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/os_error.h"
#include "platform/text_result.h"
#include "platform/try.h"

namespace qs {

// A failed SQLite call (with SQLite's codes and message, captured at the failing call) or an error
// of the database layer itself (no row where one was required, a column of the wrong type), which
// carries no SQLite codes.
struct DatabaseError {
  std::optional<int> code;
  std::optional<int> extended_code;
  std::string message;
};

// An operating-system error: errno and the system's text for it.
struct FilesystemError {
  int code = 0;
  std::string message;  // "<system message> (os error N)"
};

struct InvalidError {
  std::string sentence;
};

struct LibraryError {
  std::variant<DatabaseError, FilesystemError, InvalidError> value;

  static LibraryError database(DatabaseError e) { return {std::move(e)}; }
  static LibraryError filesystem(int errno_code);
  static LibraryError invalid(std::string sentence) { return {InvalidError{std::move(sentence)}}; }

  const DatabaseError* as_database() const { return std::get_if<DatabaseError>(&value); }
};

// What the user sees: the carried value's own text and nothing else.
std::string display_text(const LibraryError& error);

// The result with its error as the text the user sees.
template <typename T>
TextResult<T> with_display_text(std::expected<T, LibraryError> result) {
  if (!result) return std::unexpected(display_text(result.error()));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}
// "Database(...)", "Filesystem(...)" or "Invalid(...)".
std::string debug_text(const LibraryError& error);
// True for a violated UNIQUE constraint reported by SQLite (extended code 2067).
bool is_uniqueness_violation(const LibraryError& error);
// True for a violated FOREIGN KEY constraint reported by SQLite (extended code 787).
bool is_foreign_key_violation(const LibraryError& error);

template <typename T>
using LibResult = std::expected<T, LibraryError>;

inline std::unexpected<LibraryError> invalid(std::string sentence) {
  return std::unexpected(LibraryError::invalid(std::move(sentence)));
}

}  // namespace qs
