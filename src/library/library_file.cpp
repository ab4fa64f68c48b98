#include "library/library_file.h"

#include "library/fresh_schema.h"
#include "library/migrations.h"
#include "library/sqlite_names.h"
#include "platform/private_files.h"
#include "platform/shown_path.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The errno of looking at the path, 0 when it can be looked at.
int look_at(const std::string& path, struct stat& info) { return ::stat(path.c_str(), &info) == 0 ? 0 : errno; }

// A path that names something other than a library file is refused before anything is opened or
// made, so that a folder, a FIFO or a device stays as it is. A missing file is an error when it
// may not be made.
LibResult<void> check_library_path(const std::string& path, LibraryCreation creation) {
  struct stat info {};
  if (const int error = look_at(path, info); error != 0) {
    if (error == ENOENT && creation == LibraryCreation::IfMissing) return {};
    return std::unexpected(LibraryError::filesystem(error));
  }
  if (S_ISDIR(info.st_mode)) return invalid(shown_path(path) + " is a folder, not a library file.");
  if (!S_ISREG(info.st_mode)) return invalid(shown_path(path) + " is not a regular file.");
  return {};
}

// SQLite's rollback journal is the file's name with this after it.
constexpr std::string_view kJournalSuffix = "-journal";

enum class SchemaWork { None, Written };

// Brings the file to the current schema inside the caller's write transaction.
LibResult<SchemaWork> bring_to_current_schema(Connection& connection) {
  const std::int64_t version = QS_TRY(read_user_version(connection));
  if (version == kSchemaVersion) return SchemaWork::None;
  if (version != 0 && !is_migratable_version(version)) return invalid(std::string(kNewerLibrary));
  QS_TRY(check_journal_room(connection));
  if (version == 0) {
    QS_TRY(connection.execute(fresh_schema_script()));
  } else {
    QS_TRY(run_migration_chain(connection, version));
  }
  return SchemaWork::Written;
}

LibResult<Connection> set_up(Connection connection) {
  QS_TRY(connection.set_busy_timeout(kBusyTimeoutMs));
  QS_TRY(connection.execute("PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL;"));
  // SQLite writes an empty file's first page as the write transaction begins.
  struct stat info {};
  if (::stat(connection.file_name().c_str(), &info) == 0 && info.st_size == 0) {
    QS_TRY(check_journal_room(connection));
  }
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

// Opens a file that is there without ever making one: one that went after the check is missing.
LibResult<Connection> open_existing(const std::string& path) {
  auto connection = Connection::open(path, Connection::Access::ReadWrite);
  struct stat info {};
  if (!connection && look_at(path, info) == ENOENT) return std::unexpected(LibraryError::filesystem(ENOENT));
  return set_up(QS_TRY(std::move(connection)));
}

}  // namespace

LibResult<Connection> open_library(std::string_view path, LibraryCreation creation) {
  const std::string name(path);
  // A name with a NUL byte would be looked at shortened; the file name's check refuses it, before
  // any folder is made.
  if (name.find('\0') == std::string::npos) QS_TRY(check_library_path(name, creation));
  QS_TRY(sqlite_file_name(path));
  if (creation == LibraryCreation::Never) return open_existing(name);
  QS_TRY(create_parent_folders(path));
  // SQLite would create a missing file with the umask's mode; made here first, it is the user's
  // alone. Whatever fails here, SQLite's own opening reports.
  (void)create_private_file(path);
  return set_up(QS_TRY(Connection::open(path, Connection::Access::ReadWriteCreate)));
}

LibResult<void> check_journal_room(const Connection& connection) {
  const std::filesystem::path file = connection.file_name();
  // The longest name the file system allows; a system that cannot tell is left to SQLite.
  const long longest = ::pathconf(file.parent_path().c_str(), _PC_NAME_MAX);
  if (longest <= 0 || file.filename().native().size() + kJournalSuffix.size() <= static_cast<std::size_t>(longest)) {
    return {};
  }
  return invalid(
      "This library cannot be changed: its file name is too long for the journal that SQLite writes "
      "beside it. Give the file a name of at most " +
      std::to_string(longest - static_cast<long>(kJournalSuffix.size())) + " bytes.");
}

bool is_missing_library(const LibraryError& error) {
  const auto* filesystem = std::get_if<FilesystemError>(&error.value);
  return filesystem != nullptr && filesystem->code == ENOENT;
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
  const SqliteFileName target = QS_TRY(sqlite_open_name(partial.path.string()));
  QS_TRY(connection.run("VACUUM INTO ?1", target.name));
  connection.close();
  if (auto moved = move_into_place(partial.path, destination); !moved) {
    if (moved.error() == EEXIST) return std::unexpected(LibraryError::database(destination_taken()));
    return std::unexpected(LibraryError::filesystem(moved.error()));
  }
  return {};
}

}  // namespace qs
