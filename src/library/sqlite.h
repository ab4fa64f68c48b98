// A small RAII layer over SQLite: a connection, its prepared statements and a transaction guard.
// Every failure is captured as a DatabaseError at the failing call.
#pragma once

#include "library/library_error.h"
#include "platform/unique_fd.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qs {

class Statement;

class Connection {
 public:
  enum class Access { ReadWriteCreate, ReadWrite, ReadOnly };

  // Opens a plain file name: never a URI, never ":memory:", and no path with a NUL byte; a path of
  // any length the system takes.
  static LibResult<Connection> open(std::string_view path, Access access);

  Connection() = default;
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  void close();

  LibResult<void> set_busy_timeout(int milliseconds);
  // Runs a batch of statements separated by semicolons.
  LibResult<void> execute(std::string_view sql);
  // One statement; text after it, other than white space, is refused rather than left unrun.
  LibResult<Statement> prepare(std::string_view sql);

  // Prepares, binds every parameter in order and runs the statement to its end.
  template <typename... Args>
  LibResult<void> run(std::string_view sql, const Args&... args);
  // Prepares, binds and answers the first column of the one row the statement must return.
  template <typename... Args>
  LibResult<std::int64_t> query_int64(std::string_view sql, const Args&... args);
  // The same for a statement that may return no row: then none. A row's column is read as strictly.
  template <typename... Args>
  LibResult<std::optional<std::int64_t>> query_optional_int64(std::string_view sql, const Args&... args);
  template <typename... Args>
  LibResult<std::optional<std::string>> query_optional_text(std::string_view sql, const Args&... args);

  bool in_transaction() const;
  // The full path of the file as SQLite names it, links followed: its journal is named after it.
  std::string file_name() const;
  std::int64_t changes() const;
  std::int64_t last_insert_rowid() const;

 private:
  Connection(sqlite3* db, UniqueFd folder) : db_(db), folder_(std::move(folder)) {}
  // The first column of the first row as `read` reads it, or none when there is no row.
  template <typename T, typename... Args>
  LibResult<std::optional<T>> query_optional(LibResult<T> (Statement::*read)(int) const, std::string_view sql,
                                             const Args&... args);
  sqlite3* db_ = nullptr;
  UniqueFd folder_;  // holds the folder that a long path's name goes through
};

class Statement {
 public:
  Statement() = default;
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  LibResult<void> bind(int index, std::int64_t value);
  LibResult<void> bind(int index, std::string_view text);
  LibResult<void> bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
  LibResult<void> bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  LibResult<void> bind(int index, std::optional<std::int64_t> value);
  LibResult<void> bind(int index, std::nullopt_t);
  LibResult<void> bind(int index, bool) = delete;  // store flags as 0 or 1 explicitly
  LibResult<void> bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }

  // Binds the arguments to ?1, ?2, ... after checking that their number is the statement's.
  template <typename... Args>
  LibResult<void> bind_all(const Args&... args);

  // True when a row is ready, false at the end.
  LibResult<bool> step();
  // Steps to the end, ignoring any rows.
  LibResult<void> run();
  void reset();
  // Binds the arguments, runs to the end and resets, so that the statement can run again.
  template <typename... Args>
  LibResult<void> run_with(const Args&... args);

  // Strict column reads: a NULL in a required column or another storage type is an error.
  bool is_null(int column) const;
  LibResult<std::int64_t> int64(int column) const;
  LibResult<std::optional<std::int64_t>> optional_int64(int column) const;
  LibResult<std::string> text(int column) const;
  // The same strict read without a copy: the bytes stay valid until the statement steps, resets or
  // reads that column in another form.
  LibResult<std::string_view> text_view(int column) const;
  LibResult<std::optional<std::string>> optional_text(int column) const;
  // An integer column read as a flag: anything but 0 is true.
  LibResult<bool> flag(int column) const;

 private:
  friend class Connection;
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  LibResult<void> check_parameter_count(int expected) const;
  DatabaseError column_type_error(int column, const char* wanted) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

// Rolls back on destruction unless committed; the connection is in autocommit mode again on
// every way out. Once committed, rolled back or moved from, it neither commits nor rolls back again.
class Transaction {
 public:
  enum class Kind { Deferred, Immediate };

  static LibResult<Transaction> begin(Connection& connection, Kind kind);

  Transaction(Transaction&& other) noexcept : connection_(other.connection_) { other.connection_ = nullptr; }
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  ~Transaction() { rollback(); }

  // A failed COMMIT answers its error and rolls back when a transaction is still open. A
  // transaction that has ended answers an error and touches the connection no more.
  LibResult<void> commit();
  // Rolls back when a transaction is still open; its own failure is ignored.
  void rollback();

 private:
  explicit Transaction(Connection& connection) : connection_(&connection) {}
  Connection* connection_;
};

// Every row of the statement, each as `read_row(statement)` answers it (a LibResult of the row).
template <typename ReadRow>
auto read_rows(Connection& connection, std::string_view sql, ReadRow read_row)
    -> LibResult<std::vector<typename std::invoke_result_t<ReadRow, const Statement&>::value_type>> {
  Statement statement = QS_TRY(connection.prepare(sql));
  std::vector<typename std::invoke_result_t<ReadRow, const Statement&>::value_type> rows;
  while (QS_TRY(statement.step())) rows.push_back(QS_TRY(read_row(statement)));
  return rows;
}

// `read()`, which answers a LibResult of a value, inside a deferred transaction of its own, so
// that all its statements see one state of the file.
template <typename Read>
auto in_read_transaction(Connection& connection, Read read) -> decltype(read()) {
  Transaction transaction = QS_TRY(Transaction::begin(connection, Transaction::Kind::Deferred));
  auto value = QS_TRY(read());
  QS_TRY(transaction.commit());
  return value;
}

// A database-layer error with no SQLite codes.
DatabaseError layer_error(std::string message);

// The failure of a query that must answer a row and answered none.
std::unexpected<LibraryError> no_rows_error();

template <typename... Args>
LibResult<void> Statement::bind_all(const Args&... args) {
  QS_TRY(check_parameter_count(static_cast<int>(sizeof...(Args))));
  int index = 0;
  LibResult<void> result;
  ((result ? (result = bind(++index, args), 0) : 0), ...);
  return result;
}

template <typename... Args>
LibResult<void> Statement::run_with(const Args&... args) {
  QS_TRY(bind_all(args...));
  LibResult<void> done = run();
  reset();
  return done;
}

template <typename... Args>
LibResult<void> Connection::run(std::string_view sql, const Args&... args) {
  Statement statement = QS_TRY(prepare(sql));
  QS_TRY(statement.bind_all(args...));
  return statement.run();
}

template <typename... Args>
LibResult<std::int64_t> Connection::query_int64(std::string_view sql, const Args&... args) {
  Statement statement = QS_TRY(prepare(sql));
  QS_TRY(statement.bind_all(args...));
  if (!QS_TRY(statement.step())) return no_rows_error();
  return statement.int64(0);
}

template <typename T, typename... Args>
LibResult<std::optional<T>> Connection::query_optional(LibResult<T> (Statement::*read)(int) const, std::string_view sql,
                                                       const Args&... args) {
  Statement statement = QS_TRY(prepare(sql));
  QS_TRY(statement.bind_all(args...));
  if (!QS_TRY(statement.step())) return std::optional<T>();
  return std::optional<T>(QS_TRY((statement.*read)(0)));
}

template <typename... Args>
LibResult<std::optional<std::int64_t>> Connection::query_optional_int64(std::string_view sql, const Args&... args) {
  return query_optional(&Statement::int64, sql, args...);
}

template <typename... Args>
LibResult<std::optional<std::string>> Connection::query_optional_text(std::string_view sql, const Args&... args) {
  return query_optional(&Statement::text, sql, args...);
}

}  // namespace qs
