/*
 * Makes filesystem errors from an errno, and reads a LibraryError back as text or as an answer
 * about a violated SQLite constraint. The two text functions try the database and filesystem
 * alternatives and take InvalidError as the rest, so a further alternative in the variant needs
 * its own branch before std::get, which would throw.
 */
#include "library/library_error.h"

#include <sqlite3.h>

namespace qs {

LibraryError LibraryError::filesystem(int errno_code) {
  return {FilesystemError{errno_code, os_error_text(errno_code)}};
}

std::string display_text(const LibraryError& error) {
  if (const auto* e = std::get_if<DatabaseError>(&error.value)) return e->message;
  if (const auto* e = std::get_if<FilesystemError>(&error.value)) return e->message;
  return std::get<InvalidError>(error.value).sentence;
}

std::string debug_text(const LibraryError& error) {
  if (const auto* e = std::get_if<DatabaseError>(&error.value)) {
    if (!e->code) return "Database(" + e->message + ")";
    return "Database(code " + std::to_string(*e->code) + ", extended code " +
           std::to_string(e->extended_code.value_or(*e->code)) + ", \"" + e->message + "\")";
  }
  if (const auto* e = std::get_if<FilesystemError>(&error.value)) {
    return "Filesystem(os error " + std::to_string(e->code) + ", \"" + e->message + "\")";
  }
  return "Invalid(\"" + std::get<InvalidError>(error.value).sentence + "\")";
}

bool is_uniqueness_violation(const LibraryError& error) {
  const DatabaseError* e = error.as_database();
  // An empty optional never equals a number, so a database error without SQLite codes answers
  // false.
  return e != nullptr && e->extended_code == SQLITE_CONSTRAINT_UNIQUE;
}

bool is_foreign_key_violation(const LibraryError& error) {
  const DatabaseError* e = error.as_database();
  return e != nullptr && e->extended_code == SQLITE_CONSTRAINT_FOREIGNKEY;
}

}  // namespace qs
