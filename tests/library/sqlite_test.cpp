/*
 * Checks the wrapper around SQLite: opening a file, preparing and stepping statements, reading
 * columns and ending transactions. Each test works on its own database in a temporary folder, so
 * none sees the rows of another. Failures come back as values, which the tests turn into text to
 * compare the message. The connection is declared after the folder and is therefore destroyed
 * before it.
 */
#include "library/sqlite.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support/temp_dir.h"

namespace qs {
namespace {

TEST(Sqlite, ReadsColumnsStrictly) {
  TempDir dir;
  Connection db = Connection::open(dir.file("a.sqlite3"), Connection::Access::ReadWriteCreate).value();
  // The second row stores '7' as text in an integer column and NULL in a text column, one value
  // for conversion on writing and one for a missing text.
  ASSERT_TRUE(db.execute("CREATE TABLE t(i INTEGER, s TEXT); INSERT INTO t VALUES (5, 'x'), ('7', NULL);"));
  Statement st = db.prepare("SELECT i, s FROM t ORDER BY rowid").value();
  ASSERT_TRUE(st.step().value());
  EXPECT_EQ(st.int64(0).value(), 5);
  EXPECT_EQ(st.text(1).value(), "x");
  EXPECT_EQ(st.text_view(1).value(), "x");
  // SQLite itself would hand out the number 5 as the text "5". The wrapper reports an error when
  // the stored type is not the one asked for.
  EXPECT_FALSE(st.text_view(0).has_value());
  ASSERT_TRUE(st.step().value());
  EXPECT_EQ(st.int64(0).value(), 7);  // INTEGER affinity stored it as an integer
  EXPECT_FALSE(st.text(1).has_value());
  EXPECT_FALSE(st.text_view(1).has_value());
  // The same NULL that text and text_view refuse is an ordinary answer here, so a column that may
  // be NULL has to be read with this call.
  EXPECT_EQ(st.optional_text(1).value(), std::nullopt);
  // After the last row step succeeds with false; the end of the rows is not an error.
  EXPECT_FALSE(st.step().value());
}

// Keeps two cases apart: rowid 3 does not exist and gives an empty optional, while rowid 2 exists
// with a NULL in it and gives an error.
TEST(Sqlite, AnOptionalQueryAnswersNoneForNoRowAndReadsARowStrictly) {
  TempDir dir;
  Connection db = Connection::open(dir.file("a.sqlite3"), Connection::Access::ReadWriteCreate).value();
  ASSERT_TRUE(db.execute("CREATE TABLE t(i INTEGER, s TEXT); INSERT INTO t VALUES (5, 'x'), (NULL, NULL);"));
  EXPECT_EQ(db.query_optional_int64("SELECT i FROM t WHERE rowid=?1", 1).value(), 5);
  EXPECT_EQ(db.query_optional_text("SELECT s FROM t WHERE rowid=?1", 1).value(), "x");
  EXPECT_EQ(db.query_optional_int64("SELECT i FROM t WHERE rowid=?1", 3).value(), std::nullopt);
  EXPECT_EQ(db.query_optional_text("SELECT s FROM t WHERE rowid=?1", 3).value(), std::nullopt);
  const auto null_int = db.query_optional_int64("SELECT i FROM t WHERE rowid=?1", 2);
  ASSERT_FALSE(null_int);
  EXPECT_EQ(display_text(null_int.error()), "Invalid column type Null at index: 0, name: i (expected Integer)");
  const auto null_text = db.query_optional_text("SELECT s FROM t WHERE rowid=?1", 2);
  ASSERT_FALSE(null_text);
  EXPECT_EQ(display_text(null_text.error()), "Invalid column type Null at index: 0, name: s (expected Text)");
}

TEST(Sqlite, RunWithRunsAPreparedStatementAgainAndAgain) {
  TempDir dir;
  Connection db = Connection::open(dir.file("a.sqlite3"), Connection::Access::ReadWriteCreate).value();
  ASSERT_TRUE(db.execute("CREATE TABLE t(name TEXT UNIQUE)"));
  Statement insert = db.prepare("INSERT INTO t VALUES (?1)").value();
  ASSERT_TRUE(insert.run_with("a"));
  ASSERT_TRUE(insert.run_with("b"));
  // The failed run must not spoil the statement: the next run, with c, has to bind and execute
  // afresh. The final list a,b,c shows that the repeated a left no row.
  const auto repeated = insert.run_with("a");
  ASSERT_FALSE(repeated);
  EXPECT_EQ(display_text(repeated.error()), "UNIQUE constraint failed: t.name");
  ASSERT_TRUE(insert.run_with("c"));
  EXPECT_EQ(db.query_optional_text("SELECT group_concat(name, ',') FROM (SELECT name FROM t ORDER BY name)").value(),
            "a,b,c");
}

TEST(Sqlite, CapturesErrorsAtTheFailingCall) {
  TempDir dir;
  Connection db = Connection::open(dir.file("a.sqlite3"), Connection::Access::ReadWriteCreate).value();
  ASSERT_TRUE(db.execute("CREATE TABLE t(name TEXT UNIQUE)"));
  ASSERT_TRUE(db.run("INSERT INTO t VALUES (?1)", "a"));
  auto tx = Transaction::begin(db, Transaction::Kind::Immediate).value();
  const auto failed = db.run("INSERT INTO t VALUES (?1)", "a");
  // Runs another statement between the failure and the look at its error. SQLite keeps the message
  // of the latest call alone, so the error must have taken its copy when the insert failed.
  tx.rollback();
  ASSERT_FALSE(failed);
  const DatabaseError* e = failed.error().as_database();
  ASSERT_NE(e, nullptr);
  // SQLite's extended code for a broken UNIQUE constraint, which is 19 + 8 * 256; the plain
  // constraint code would be 19.
  EXPECT_EQ(e->extended_code, 2067);
  EXPECT_EQ(display_text(failed.error()), "UNIQUE constraint failed: t.name");
  EXPECT_FALSE(db.in_transaction());
}

// SQLite treats a parameter that was not bound as NULL and would run this query without complaint,
// so the wrapper has to compare the counts itself.
TEST(Sqlite, RefusesAWrongParameterCount) {
  TempDir dir;
  Connection db = Connection::open(dir.file("a.sqlite3"), Connection::Access::ReadWriteCreate).value();
  const auto result = db.query_int64("SELECT ?1 + ?2", std::int64_t{1});
  ASSERT_FALSE(result);
  EXPECT_EQ(display_text(result.error()), "Wrong number of parameters passed to query. Got 1, needed 2");
}

// SQLite compiles the first statement of a text and ignores the rest. A closing semicolon and
// white space may follow, but anything else is refused, so that no later statement is silently
// dropped.
TEST(Sqlite, PreparesOneStatementAndRefusesTextAfterIt) {
  TempDir dir;
  Connection db = Connection::open(dir.file("a.sqlite3"), Connection::Access::ReadWriteCreate).value();
  EXPECT_EQ(db.query_int64("SELECT 1; \n").value(), 1);
  for (const char* sql : {"SELECT 1; SELECT 2", "SELECT 1; DROP TABLE t", "SELECT 1;x"}) {
    const auto prepared = db.prepare(sql);
    ASSERT_FALSE(prepared) << sql;
    EXPECT_EQ(display_text(prepared.error()), "Only one statement can be prepared at a time.");
  }
}

TEST(Sqlite, AnEndedTransactionNeitherCommitsNorRollsBackAgain) {
  TempDir dir;
  Connection db = Connection::open(dir.file("a.sqlite3"), Connection::Access::ReadWriteCreate).value();
  ASSERT_TRUE(db.execute("CREATE TABLE t(x)"));
  auto committed = Transaction::begin(db, Transaction::Kind::Immediate).value();
  ASSERT_TRUE(db.run("INSERT INTO t VALUES (1)"));
  ASSERT_TRUE(committed.commit());
  // A later transaction on the connection is not the ended one's to end.
  auto later = Transaction::begin(db, Transaction::Kind::Immediate).value();
  ASSERT_TRUE(db.run("INSERT INTO t VALUES (2)"));
  // The connection is inside the transaction of later now. Passing this commit on to SQLite would
  // end that one, so the object has to know that its own is over.
  const auto again = committed.commit();
  ASSERT_FALSE(again);
  EXPECT_EQ(display_text(again.error()), "The transaction has already ended.");
  committed.rollback();
  EXPECT_TRUE(db.in_transaction());
  // Moving hands over the duty to end the transaction: later then counts as ended, its commit
  // fails and its rollback does nothing, while moved can still commit.
  Transaction moved = std::move(later);
  EXPECT_FALSE(later.commit());
  later.rollback();
  EXPECT_TRUE(db.in_transaction());
  ASSERT_TRUE(moved.commit());
  // Both rows are there, so neither rollback above undid the second insert.
  EXPECT_EQ(db.query_int64("SELECT COUNT(*) FROM t").value(), 2);
}

TEST(Sqlite, NamesAreNeverUris) {
  TempDir dir;
  const auto cwd = std::filesystem::current_path();
  // The names below are relative, so the files land in the temporary folder. The current folder
  // belongs to the whole process, which is why it is set back at the end.
  std::filesystem::current_path(dir.path());
  // To SQLite these can mean a database in memory or a URI with options. Here each must create a
  // file of exactly that name, which the check after the inner block looks for once the connection
  // is closed.
  for (const char* name : {"file::memory:", ":memory:", "file:lib?nolock=1"}) {
    {
      Connection db = Connection::open(name, Connection::Access::ReadWriteCreate).value();
      ASSERT_TRUE(db.execute("CREATE TABLE t(x)"));
    }
    EXPECT_TRUE(std::filesystem::exists(dir.path() / name)) << name;
  }
  std::filesystem::current_path(cwd);
}

TEST(Sqlite, RefusesANulInThePath) {
  // The length is given because a view made from the literal alone would end at the NUL and name
  // the file a, the very mix-up the refusal prevents.
  const auto result = Connection::open(std::string_view("a\0b", 3), Connection::Access::ReadWriteCreate);
  ASSERT_FALSE(result);
  EXPECT_EQ(display_text(result.error()), "The library path holds a NUL character.");
}

}  // namespace
}  // namespace qs
