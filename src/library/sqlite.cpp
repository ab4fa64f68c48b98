#include "library/sqlite.h"

#include "library/sqlite_names.h"

#include <sqlite3.h>

#include <mutex>

namespace qs {

namespace {

// URI file names stay off for the whole process, whatever the system library's default.
void configure_sqlite_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_config(SQLITE_CONFIG_URI, 0);
    sqlite3_initialize();
    register_sqlite_vfs();
  });
}

DatabaseError error_of(sqlite3* db) {
  if (db == nullptr) return {SQLITE_NOMEM, SQLITE_NOMEM, sqlite3_errstr(SQLITE_NOMEM)};
  return {sqlite3_errcode(db), sqlite3_extended_errcode(db), sqlite3_errmsg(db)};
}

std::unexpected<LibraryError> failure(sqlite3* db) { return std::unexpected(LibraryError::database(error_of(db))); }

std::unexpected<LibraryError> layer_failure(std::string message) {
  return std::unexpected(LibraryError::database(layer_error(std::move(message))));
}

const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    default: return "Null";
  }
}

}  // namespace

DatabaseError layer_error(std::string message) { return {std::nullopt, std::nullopt, std::move(message)}; }

std::unexpected<LibraryError> no_rows_error() {
  return std::unexpected(LibraryError::database(layer_error("Query returned no rows")));
}

LibResult<Connection> Connection::open(std::string_view path, Access access) {
  SqliteFileName name = QS_TRY(sqlite_open_name(path));
  configure_sqlite_once();
  int flags = SQLITE_OPEN_NOMUTEX;
  switch (access) {
    case Access::ReadWriteCreate: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    case Access::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case Access::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
  }
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(name.name.c_str(), &db, flags, kSqliteVfs);
  if (rc != SQLITE_OK) {
    DatabaseError error = db != nullptr ? error_of(db) : DatabaseError{rc, rc, sqlite3_errstr(rc)};
    sqlite3_close(db);
    return std::unexpected(LibraryError::database(std::move(error)));
  }
  sqlite3_extended_result_codes(db, 1);
  return Connection(db, std::move(name.folder));
}

Connection::Connection(Connection&& other) noexcept : db_(other.db_), folder_(std::move(other.folder_)) {
  other.db_ = nullptr;
}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    close();
    db_ = other.db_;
    other.db_ = nullptr;
    folder_ = std::move(other.folder_);
  }
  return *this;
}

Connection::~Connection() { close(); }

void Connection::close() {
  if (db_ != nullptr) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  // Its statements are gone by now, so the connection is closed and no longer uses the name.
  folder_.close();
}

LibResult<void> Connection::set_busy_timeout(int milliseconds) {
  if (sqlite3_busy_timeout(db_, milliseconds) != SQLITE_OK) return failure(db_);
  return {};
}

LibResult<void> Connection::execute(std::string_view sql) {
  const std::string text(sql);
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return {};
  DatabaseError error{sqlite3_errcode(db_), sqlite3_extended_errcode(db_),
                      message != nullptr ? message : sqlite3_errstr(rc)};
  sqlite3_free(message);
  return std::unexpected(LibraryError::database(std::move(error)));
}

LibResult<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return failure(db_);
  }
  if (stmt == nullptr) return layer_failure("The statement is empty.");
  Statement statement(db_, stmt);
  const std::string_view rest = sql.substr(static_cast<std::size_t>(tail - sql.data()));
  if (rest.find_first_not_of(" \t\n\r") != std::string_view::npos) {
    return layer_failure("Only one statement can be prepared at a time.");
  }
  return statement;
}

bool Connection::in_transaction() const { return db_ != nullptr && sqlite3_get_autocommit(db_) == 0; }

std::string Connection::file_name() const {
  const char* name = db_ == nullptr ? nullptr : sqlite3_db_filename(db_, "main");
  return name == nullptr ? std::string() : std::string(name);
}

std::int64_t Connection::changes() const { return sqlite3_changes64(db_); }

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    db_ = other.db_;
    stmt_ = other.stmt_;
    other.stmt_ = nullptr;
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

LibResult<void> Statement::check_parameter_count(int expected) const {
  const int actual = sqlite3_bind_parameter_count(stmt_);
  if (actual != expected) {
    return layer_failure("Wrong number of parameters passed to query. Got " + std::to_string(expected) + ", needed " +
                         std::to_string(actual));
  }
  return {};
}

LibResult<void> Statement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) return failure(db_);
  return {};
}

LibResult<void> Statement::bind(int index, std::string_view text) {
  if (sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
    return failure(db_);
  }
  return {};
}

LibResult<void> Statement::bind(int index, std::optional<std::int64_t> value) {
  return value ? bind(index, *value) : bind(index, std::nullopt);
}

LibResult<void> Statement::bind(int index, std::nullopt_t) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) return failure(db_);
  return {};
}

LibResult<bool> Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return failure(db_);
}

LibResult<void> Statement::run() {
  while (QS_TRY(step())) {
  }
  return {};
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

bool Statement::is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

DatabaseError Statement::column_type_error(int column, const char* wanted) const {
  const char* name = sqlite3_column_name(stmt_, column);
  return layer_error(std::string("Invalid column type ") + type_name(sqlite3_column_type(stmt_, column)) +
                     " at index: " + std::to_string(column) + ", name: " + (name != nullptr ? name : "") +
                     " (expected " + wanted + ")");
}

LibResult<std::int64_t> Statement::int64(int column) const {
  if (sqlite3_column_type(stmt_, column) != SQLITE_INTEGER) {
    return std::unexpected(LibraryError::database(column_type_error(column, "Integer")));
  }
  return sqlite3_column_int64(stmt_, column);
}

LibResult<std::optional<std::int64_t>> Statement::optional_int64(int column) const {
  if (is_null(column)) return std::optional<std::int64_t>();
  return QS_TRY(int64(column));
}

LibResult<std::string_view> Statement::text_view(int column) const {
  if (sqlite3_column_type(stmt_, column) != SQLITE_TEXT) {
    return std::unexpected(LibraryError::database(column_type_error(column, "Text")));
  }
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  const int size = sqlite3_column_bytes(stmt_, column);
  return data != nullptr ? std::string_view(data, static_cast<std::size_t>(size)) : std::string_view();
}

LibResult<std::string> Statement::text(int column) const { return std::string(QS_TRY(text_view(column))); }

LibResult<std::optional<std::string>> Statement::optional_text(int column) const {
  if (is_null(column)) return std::optional<std::string>();
  return QS_TRY(text(column));
}

LibResult<bool> Statement::flag(int column) const { return QS_TRY(int64(column)) != 0; }

LibResult<Transaction> Transaction::begin(Connection& connection, Kind kind) {
  QS_TRY(connection.execute(kind == Kind::Immediate ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED"));
  return Transaction(connection);
}

LibResult<void> Transaction::commit() {
  Connection* connection = connection_;
  if (connection == nullptr) return layer_failure("The transaction has already ended.");
  connection_ = nullptr;
  if (auto committed = connection->execute("COMMIT"); !committed) {
    if (connection->in_transaction()) (void)connection->execute("ROLLBACK");
    return committed;
  }
  return {};
}

void Transaction::rollback() {
  if (connection_ != nullptr && connection_->in_transaction()) (void)connection_->execute("ROLLBACK");
  connection_ = nullptr;
}

}  // namespace qs
