#include "library/library_file.h"

#include "library/fresh_schema.h"
#include "library/migrations.h"
#include "platform/private_files.h"

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace qs {

namespace {

constexpr int kBusyTimeoutMs = 3000;
constexpr std::string_view kNewerLibrary = "This library was created by a newer app. It has not been changed.";

LibResult<void> create_parent_folders(std::string_view path) {
  if (auto made = create_private_folders(std::filesystem::path(path).parent_path()); !made) {
    return std::unexpected(LibraryError::filesystem(made.error()));
  }
  return {};
}

// SQLite's own refusal of a VACUUM INTO target that holds data.
DatabaseError destination_taken() { return {SQLITE_ERROR, SQLITE_ERROR, "output file already exists"}; }

// A file being written, removed unless it was moved to its place.
struct PartialFile {
  std::filesystem::path path;
  ~PartialFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

enum class SchemaWork { None, Written };

// Brings the file to the current schema inside the caller's write transaction.
LibResult<SchemaWork> bring_to_current_schema(Connection& connection) {
  const std::int64_t version = QS_TRY(read_user_version(connection));
  if (version == kSchemaVersion) return SchemaWork::None;
  if (version == 0) {
    QS_TRY(connection.execute(fresh_schema_script()));
  } else if (is_migratable_version(version)) {
    QS_TRY(run_migration_chain(connection, version));
  } else {
    return invalid(std::string(kNewerLibrary));
  }
  return SchemaWork::Written;
}

}  // namespace

LibResult<Connection> open_library(std::string_view path) {
  // The name is checked before any folder is made, so a NUL byte cannot create a shortened one.
  QS_TRY(sqlite_file_name(path));
  QS_TRY(create_parent_folders(path));
  // SQLite would create a missing file with the umask's mode; made here first, it is the user's
  // alone. Whatever fails here, SQLite's own opening reports.
  (void)create_private_file(path);
  Connection connection = QS_TRY(Connection::open(path, Connection::Access::ReadWriteCreate));
  QS_TRY(connection.set_busy_timeout(kBusyTimeoutMs));
  QS_TRY(connection.execute("PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL;"));
  // Every way out below rolls back before the connection closes, so a refused or failed opening
  // leaves the file as it was.
  Transaction transaction = QS_TRY(Transaction::begin(connection, Transaction::Kind::Immediate));
  // A COMMIT with the rollback journal waits for every reader to finish, and keeps new readers out
  // meanwhile; a file that needed nothing is let go with ROLLBACK.
  if (QS_TRY(bring_to_current_schema(connection)) == SchemaWork::None) {
    transaction.rollback();
  } else {
    QS_TRY(transaction.commit());
  }
  return connection;
}

LibResult<std::int64_t> read_user_version(Connection& connection) {
  return connection.query_int64("PRAGMA user_version");
}

LibResult<std::int64_t> read_data_version(Connection& connection) {
  return connection.query_int64("PRAGMA data_version");
}

LibResult<void> copy_library(std::string_view source, std::string_view destination) {
  QS_TRY(sqlite_file_name(destination));
  QS_TRY(create_parent_folders(destination));
  Connection connection = QS_TRY(Connection::open(source, Connection::Access::ReadOnly));
  QS_TRY(connection.set_busy_timeout(kBusyTimeoutMs));
  // The copy is written beside the destination and renamed into place whole: a copy that fails
  // halfway (a locked or damaged source, a full disk) leaves no file that a later start would
  // take for the library. The file is held until then, so no other start takes it for a
  // leftover.
  const auto made = create_file_beside(destination);
  if (!made) return std::unexpected(LibraryError::filesystem(made.error()));
  const PartialFile partial{made->path};
  // VACUUM INTO opens its target like ATTACH: anchored, so ":memory:" or "" cannot swallow the copy.
  QS_TRY(connection.run("VACUUM INTO ?1", QS_TRY(sqlite_file_name(partial.path.string()))));
  connection.close();
  if (auto moved = move_into_place(partial.path, destination); !moved) {
    if (moved.error() == EEXIST) return std::unexpected(LibraryError::database(destination_taken()));
    return std::unexpected(LibraryError::filesystem(moved.error()));
  }
  return {};
}

}  // namespace qs
