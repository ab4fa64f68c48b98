#include "library/library_file.h"

#include "library/apply_change.h"
#include "library/migrations.h"

#include <gtest/gtest.h>
#include <limits.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "test_support/file_bytes.h"
#include "test_support/file_mode.h"
#include "test_support/temp_dir.h"
#include "test_support/temp_library.h"

namespace qs {
namespace {

constexpr std::string_view kNewer = "This library was created by a newer app. It has not been changed.";

std::int64_t count(Connection& db, std::string_view sql) { return db.query_int64(sql).value(); }

// Runs the test body with the working folder set to `dir`, restoring it afterwards.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& dir) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~WorkingFolder() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

void expect_fresh_library(Connection& db) {
  EXPECT_EQ(read_user_version(db).value(), 28);
  EXPECT_EQ(count(db, "SELECT count(*) FROM sqlite_master WHERE type='table'"), 13);
  EXPECT_EQ(count(db, "SELECT count(*) FROM banks WHERE id=1 AND name='Personal'"), 1);
  EXPECT_EQ(count(db, "SELECT count(*) FROM banks"), 1);
  EXPECT_EQ(count(db,
                  "SELECT count(*) FROM preferences WHERE id=1 AND bank_id=1 AND group_by IS NULL AND "
                  "order_by='date' AND theme='light' AND interface_scale=100 AND view_mode='use' AND "
                  "show_variations=0"),
            1);
  Statement types = db.prepare("SELECT id, name, icon, position FROM prompt_types ORDER BY id").value();
  std::vector<std::string> rows;
  while (types.step().value()) {
    rows.push_back(std::to_string(types.int64(0).value()) + " " + types.text(1).value() + " " + types.text(2).value() +
                   " " + std::to_string(types.int64(3).value()));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"1 Code code-2 0", "2 Video video 1", "3 Image image 2"}));
  EXPECT_EQ(count(db, "SELECT count(*) FROM schema_migrations"), 21);
  EXPECT_EQ(count(db, "SELECT min(version) FROM schema_migrations"), 8);
  EXPECT_EQ(count(db, "SELECT max(version) FROM schema_migrations"), 28);
  EXPECT_EQ(count(db,
                  "SELECT (SELECT count(*) FROM prompts) + (SELECT count(*) FROM tags) + "
                  "(SELECT count(*) FROM blocks) + (SELECT count(*) FROM preference_prompt_types)"),
            0);
}

TEST(OpenLibrary, CreatesMissingFoldersAndTheFreshSchema) {
  TempDir dir;
  const std::string path = (dir.path() / "a" / "b" / "library.sqlite3").string();
  Connection db = open_library(path).value();
  expect_fresh_library(db);
  EXPECT_EQ(count(db, "PRAGMA foreign_keys"), 1);
  EXPECT_EQ(count(db, "PRAGMA synchronous"), 2);
  EXPECT_FALSE(db.in_transaction());
  // The stored table text is the file format: one definition a line, indented by four spaces.
  Statement sql = db.prepare("SELECT sql FROM sqlite_master WHERE name='prompt_tags'").value();
  ASSERT_TRUE(sql.step().value());
  EXPECT_EQ(sql.text(0).value(),
            "CREATE TABLE prompt_tags (\n"
            "    prompt_id INTEGER NOT NULL REFERENCES prompts(id) ON DELETE CASCADE,\n"
            "    tag_id INTEGER NOT NULL REFERENCES tags(id) ON DELETE CASCADE,\n"
            "    PRIMARY KEY(prompt_id, tag_id)\n"
            ")");
}

TEST(OpenLibrary, ANewLibraryAndItsCopyAreTheUsersAloneWhateverTheUmask) {
  TempDir dir;
  const ScopedUmask mask(0);
  const std::filesystem::path folder = dir.path() / "quillstack";
  const std::string path = (folder / "library.sqlite3").string();
  open_library(path).value();
  ASSERT_TRUE(copy_library(path, (folder / "library.testing.sqlite3").string()));
  EXPECT_EQ(permissions_of(folder), 0700u);
  EXPECT_EQ(permissions_of(path), 0600u);
  EXPECT_EQ(permissions_of(folder / "library.testing.sqlite3"), 0600u);
}

TEST(OpenLibrary, AnExistingFileKeepsItsMode) {
  TempDir dir;
  const std::string path = dir.file("shared.sqlite3");
  ASSERT_TRUE(write_file_bytes(path, ""));
  std::filesystem::permissions(path, std::filesystem::perms(0640));
  open_library(path).value();
  EXPECT_EQ(permissions_of(path), 0640u);
}

TEST(OpenLibrary, EnforcesForeignKeys) {
  TempLibrary library;
  const auto result = library.connection().run("INSERT INTO prompts(bank_id, text) VALUES (?1, ?2)", 99, "x");
  ASSERT_FALSE(result);
  EXPECT_EQ(display_text(result.error()), "FOREIGN KEY constraint failed");
}

TEST(OpenLibrary, OpeningAgainRunsNoScript) {
  TempDir dir;
  const std::string path = dir.file("library.sqlite3");
  open_library(path).value();
  const auto before = read_file_bytes(path);
  ASSERT_TRUE(before);
  {
    Connection db = open_library(path).value();
    EXPECT_EQ(read_user_version(db).value(), 28);
  }
  EXPECT_EQ(read_file_bytes(path), before);
}

TEST(OpenLibrary, AZeroByteFileGetsTheFreshSchema) {
  TempDir dir;
  const std::string path = dir.file("empty.sqlite3");
  ASSERT_TRUE(write_file_bytes(path, ""));
  Connection db = open_library(path).value();
  expect_fresh_library(db);
}

TEST(OpenLibrary, RefusesUnknownVersionsAndLeavesTheFileAsItWas) {
  for (const std::int64_t version : {9, 12, 14, 16, 20, 24, 29, 1000, -1}) {
    SCOPED_TRACE(version);
    TempDir dir;
    const std::string path = dir.file("library.sqlite3");
    ASSERT_TRUE(write_database(path,
                               "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES ('kept'); "
                               "PRAGMA user_version=" +
                                   std::to_string(version) + ";"));
    const auto before = read_file_bytes(path);
    const auto result = open_library(path);
    ASSERT_FALSE(result);
    EXPECT_TRUE(std::holds_alternative<InvalidError>(result.error().value));
    EXPECT_EQ(display_text(result.error()), kNewer);
    EXPECT_EQ(read_file_bytes(path), before);
  }
}

TEST(OpenLibrary, AFailedScriptRollsEverythingBack) {
  TempDir dir;
  const std::string path = dir.file("library.sqlite3");
  ASSERT_TRUE(write_database(path, "CREATE TABLE tags(x);"));  // version 0, but not empty
  const auto before = read_file_bytes(path);
  const auto result = open_library(path);
  ASSERT_FALSE(result);
  EXPECT_EQ(display_text(result.error()), "table tags already exists");
  EXPECT_EQ(read_file_bytes(path), before);
}

TEST(OpenLibrary, ATextFileIsNotADatabaseAndStaysUnchanged) {
  TempDir dir;
  const std::string path = dir.file("notes.txt");
  const std::string text = "These are my notes, not a library.\n";
  ASSERT_TRUE(write_file_bytes(path, text));
  const auto result = open_library(path);
  ASSERT_FALSE(result);
  ASSERT_NE(result.error().as_database(), nullptr);
  EXPECT_EQ(display_text(result.error()), "file is not a database");
  EXPECT_EQ(read_file_bytes(path), text);
}

TEST(OpenLibrary, AnswersDatabaseIsLockedWhileAnotherConnectionWrites) {
  TempLibrary library;
  auto writing = Transaction::begin(library.connection(), Transaction::Kind::Immediate).value();
  const auto result = open_library(library.path());
  ASSERT_FALSE(result);
  EXPECT_EQ(display_text(result.error()), "database is locked");
  writing.rollback();
  EXPECT_TRUE(open_library(library.path()));
}

TEST(OpenLibrary, OpensBesideALongReader) {
  TempLibrary library;
  Connection reader = Connection::open(library.path(), Connection::Access::ReadOnly).value();
  auto reading = Transaction::begin(reader, Transaction::Kind::Deferred).value();
  ASSERT_EQ(reader.query_int64("SELECT count(*) FROM banks").value(), 1);
  const auto opened = open_library(library.path());
  ASSERT_TRUE(opened) << debug_text(opened.error());
  EXPECT_FALSE(opened->in_transaction());
}

TEST(OpenLibrary, AFolderThatCannotBeMadeIsAFilesystemError) {
  TempDir dir;
  ASSERT_TRUE(write_file_bytes(dir.file("plain"), "x"));
  const auto result = open_library(dir.file("plain") + "/sub/library.sqlite3");
  ASSERT_FALSE(result);
  EXPECT_EQ(display_text(result.error()), "Not a directory (os error 20)");
}

TEST(OpenLibrary, RefusesANulByteBeforeMakingAnyFolder) {
  TempDir dir;
  const std::string path = dir.file("sub") + std::string("\0x", 2) + "/library.sqlite3";
  const auto result = open_library(path);
  ASSERT_FALSE(result);
  EXPECT_EQ(display_text(result.error()), "The library path holds a NUL character.");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "sub"));
}

TEST(OpenLibrary, WithoutCreationAMissingFileIsMadeNowhere) {
  TempDir dir;
  for (const std::string& path : {dir.file("library.sqlite3"), dir.file("sub") + "/library.sqlite3"}) {
    const auto result = open_library(path, LibraryCreation::Never);
    ASSERT_FALSE(result);
    EXPECT_TRUE(is_missing_library(result.error())) << debug_text(result.error());
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  // A file that is there opens as ever.
  ASSERT_TRUE(open_library(dir.file("library.sqlite3")));
  const auto opened = open_library(dir.file("library.sqlite3"), LibraryCreation::Never);
  ASSERT_TRUE(opened);
}

TEST(OpenLibrary, UriLookingNamesAreFiles) {
  TempDir dir;
  WorkingFolder in(dir.path());
  for (const char* name : {"file::memory:", "file:lib?nolock=1", ":memory:"}) {
    SCOPED_TRACE(name);
    {
      Connection db = open_library(name).value();
      EXPECT_EQ(read_user_version(db).value(), 28);
    }
    EXPECT_GT(std::filesystem::file_size(dir.path() / name), 0u);
  }
}

// A folder under `dir` whose path has at least `length` bytes, made of names of 100 bytes.
std::filesystem::path folder_of_length(const std::filesystem::path& dir, std::size_t length) {
  std::filesystem::path folder = dir;
  for (char letter = 'a'; folder.native().size() < length; ++letter) folder /= std::string(100, letter);
  return folder;
}

// Paths past the 512 bytes that SQLite's own file names take, up to what the system takes.
TEST(OpenLibrary, APathOfAnyLengthTheSystemTakesOpens) {
  TempDir dir;
  for (std::size_t length : {600, 3900}) {
    const std::string path = (folder_of_length(dir.path(), length) / "library.sqlite3").string();
    {
      Connection db = open_library(path).value();
      expect_fresh_library(db);
      ASSERT_TRUE(db.run("INSERT INTO tags(name) VALUES (?1)", "work"));
    }
    Connection again = open_library(path, LibraryCreation::Never).value();
    EXPECT_EQ(count(again, "SELECT count(*) FROM tags WHERE name='work'"), 1) << length;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()), {}), 1);
  }
}

// A working folder too deep for the system to name whole: made and entered one step at a time,
// and left and removed the same way, as nothing can name it by its whole path.
class DeepWorkingFolder {
 public:
  DeepWorkingFolder(const std::filesystem::path& top, int depth) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(top);
    for (; depth_ < depth; ++depth_) {
      std::filesystem::create_directory(kName);
      std::filesystem::current_path(kName);
    }
  }
  ~DeepWorkingFolder() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry, ignored);
    for (; depth_ > 0; --depth_) {
      std::filesystem::current_path("..");
      std::filesystem::remove(kName, ignored);
    }
    std::filesystem::current_path(saved_);
  }
  std::size_t length() const { return static_cast<std::size_t>(depth_) * (std::string_view(kName).size() + 1); }

 private:
  static constexpr const char* kName =
      "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd"
      "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd";
  std::filesystem::path saved_;
  int depth_ = 0;
};

TEST(OpenLibrary, ARelativePathFromAWorkingFolderPastThePathBoundOpens) {
  TempDir dir;
  const DeepWorkingFolder deep(dir.path(), 25);
  ASSERT_GT(deep.length(), std::size_t{PATH_MAX});
  auto opened = open_library("sub/library.sqlite3");
  ASSERT_TRUE(opened) << debug_text(opened.error());
  Connection db = std::move(*opened);
  expect_fresh_library(db);
  ASSERT_TRUE(db.run("INSERT INTO tags(name) VALUES (?1)", "work"));
  db = open_library("sub/library.sqlite3", LibraryCreation::Never).value();
  EXPECT_EQ(count(db, "SELECT count(*) FROM tags"), 1);
}

// SQLite follows a link to its file and keeps the journal beside the file itself: so does a long path.
TEST(OpenLibrary, ALongPathToALinkKeepsTheJournalBesideTheFile) {
  TempDir dir;
  const std::filesystem::path folder = folder_of_length(dir.path(), 600);
  std::filesystem::create_directories(folder);
  const std::string file = dir.file("library.sqlite3");
  const std::filesystem::path link = folder / "library.sqlite3";
  std::filesystem::create_symlink(file, link);
  Connection db = open_library(link.string()).value();
  ASSERT_TRUE(db.execute("BEGIN IMMEDIATE; INSERT INTO tags(name) VALUES ('work');"));
  EXPECT_TRUE(std::filesystem::exists(file + "-journal"));
  EXPECT_FALSE(std::filesystem::exists(link.string() + "-journal"));
  ASSERT_TRUE(db.execute("COMMIT"));
  EXPECT_FALSE(std::filesystem::exists(file + "-journal"));
  Connection plain = open_library(file).value();
  EXPECT_EQ(count(plain, "SELECT count(*) FROM tags WHERE name='work'"), 1);
}

// SQLite names the journal after the file: a name with no room left for "-journal" within the
// file system's 255 bytes is read, but a change is refused before anything is written, also
// through a link and also for a file that the opening would have to write.
TEST(OpenLibrary, ANameWithNoRoomForTheJournalIsReadButNeverChanged) {
  const std::string refused =
      "This library cannot be changed: its file name is too long for the journal that SQLite writes beside it. "
      "Give the file a name of at most 247 bytes.";
  TempDir dir;
  const std::string made = dir.file("library.sqlite3");
  ASSERT_TRUE(open_library(made));
  struct Case {
    std::size_t length;
    bool changes;
  };
  for (const Case c : {Case{247, true}, Case{248, false}, Case{252, false}, Case{255, false}}) {
    SCOPED_TRACE(c.length);
    const std::string path = dir.file(std::string(c.length - 8, 'n') + ".sqlite3");
    std::filesystem::copy_file(made, path);
    const std::string link = dir.file("link.sqlite3");
    std::filesystem::create_symlink(path, link);
    const auto before = read_file_bytes(path);
    Connection db = open_library(link).value();
    EXPECT_EQ(count(db, "SELECT count(*) FROM banks"), 1);
    const auto changed = apply_change(db, change::CreateBank{"Work"}, FollowSelection::No);
    if (c.changes) {
      EXPECT_TRUE(changed) << debug_text(changed.error());
    } else {
      ASSERT_FALSE(changed);
      EXPECT_TRUE(std::holds_alternative<InvalidError>(changed.error().value));
      EXPECT_EQ(display_text(changed.error()), refused);
      EXPECT_EQ(read_file_bytes(path), before);
    }
    db.close();
    std::filesystem::remove(link);

    // An empty file would get the fresh schema.
    ASSERT_TRUE(write_file_bytes(path, ""));
    const auto opened = open_library(path);
    EXPECT_EQ(opened.has_value(), c.changes);
    if (!c.changes) {
      EXPECT_EQ(display_text(opened.error()), refused);
      EXPECT_EQ(read_file_bytes(path), "");
    }
    std::filesystem::remove(path);

    // An older file would be migrated; one of a newer app is refused as such.
    if (c.changes) continue;
    for (const auto& [version, message] : {std::pair<int, std::string>{8, refused}, {29, std::string(kNewer)}}) {
      ASSERT_TRUE(
          write_database(made, "CREATE TABLE notes(body TEXT); PRAGMA user_version=" + std::to_string(version) + ";"));
      std::filesystem::copy_file(made, path);
      const auto old = read_file_bytes(path);
      const auto migrated = open_library(path);
      ASSERT_FALSE(migrated);
      EXPECT_EQ(display_text(migrated.error()), message);
      EXPECT_EQ(read_file_bytes(path), old);
      std::filesystem::remove(path);
      std::filesystem::remove(made);
    }
    ASSERT_TRUE(open_library(made));
  }
}

TEST(DataVersion, MovesOnlyForOtherConnectionsCommits) {
  TempLibrary library;
  Connection& db = library.connection();
  const std::int64_t first = read_data_version(db).value();
  ASSERT_TRUE(db.run("INSERT INTO tags(name) VALUES (?1)", "mine"));
  EXPECT_EQ(read_data_version(db).value(), first);
  Connection other = open_library(library.path()).value();
  ASSERT_TRUE(other.run("INSERT INTO tags(name) VALUES (?1)", "theirs"));
  EXPECT_NE(read_data_version(db).value(), first);
}

TEST(CopyLibrary, CopiesIntoAMissingFolderWithTheVersion) {
  TempLibrary library;
  ASSERT_TRUE(library.connection().run("INSERT INTO tags(name) VALUES (?1)", "work"));
  ASSERT_TRUE(library.connection().execute("PRAGMA user_version=27"));
  const auto source_before = read_file_bytes(library.path());
  const std::string copy = (library.dir().path() / "new" / "sub" / "copy.sqlite3").string();
  const auto copied = copy_library(library.path(), copy);
  ASSERT_TRUE(copied) << debug_text(copied.error());
  Connection db = Connection::open(copy, Connection::Access::ReadOnly).value();
  EXPECT_EQ(read_user_version(db).value(), 27);
  EXPECT_EQ(count(db, "SELECT count(*) FROM tags WHERE name='work'"), 1);
  EXPECT_EQ(read_file_bytes(library.path()), source_before);
}

TEST(CopyLibrary, CopiesBetweenLongPaths) {
  TempDir dir;
  const std::string source = (folder_of_length(dir.path(), 600) / "library.sqlite3").string();
  const std::string copy = (folder_of_length(dir.path() / "copy", 3900) / "library.testing.sqlite3").string();
  {
    Connection db = open_library(source).value();
    ASSERT_TRUE(db.run("INSERT INTO tags(name) VALUES (?1)", "work"));
  }
  const auto copied = copy_library(source, copy);
  ASSERT_TRUE(copied) << debug_text(copied.error());
  Connection db = open_library(copy, LibraryCreation::Never).value();
  EXPECT_EQ(count(db, "SELECT count(*) FROM tags WHERE name='work'"), 1);
}

TEST(CopyLibrary, RefusesADestinationThatHoldsData) {
  TempLibrary library;
  const std::string destination = library.dir().file("other.sqlite3");
  ASSERT_TRUE(write_database(destination, "CREATE TABLE t(x); INSERT INTO t VALUES (1);"));
  const auto source_before = read_file_bytes(library.path());
  const auto destination_before = read_file_bytes(destination);
  const auto result = copy_library(library.path(), destination);
  ASSERT_FALSE(result);
  EXPECT_EQ(display_text(result.error()), "output file already exists");
  EXPECT_EQ(read_file_bytes(library.path()), source_before);
  EXPECT_EQ(read_file_bytes(destination), destination_before);
}

TEST(CopyLibrary, AMissingSourceCreatesNothing) {
  TempDir dir;
  const auto result = copy_library(dir.file("missing.sqlite3"), dir.file("copy.sqlite3"));
  ASSERT_FALSE(result);
  EXPECT_EQ(display_text(result.error()), "unable to open database file");
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing.sqlite3")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("copy.sqlite3")));
}

TEST(CopyLibrary, AFailedCopyLeavesNothingBehind) {
  TempDir dir;
  const std::string source = dir.file("damaged.sqlite3");
  ASSERT_TRUE(write_file_bytes(source, "SQLite format 3" + std::string(200, '\x01')));
  const auto result = copy_library(source, dir.file("copy.sqlite3"));
  ASSERT_FALSE(result);
  EXPECT_EQ(display_text(result.error()), "file is not a database");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"damaged.sqlite3"});
}

TEST(CopyLibrary, AnEmptyDestinationIsReplaced) {
  TempLibrary library;
  const std::string destination = library.dir().file("empty.sqlite3");
  ASSERT_TRUE(write_file_bytes(destination, ""));
  ASSERT_TRUE(copy_library(library.path(), destination));
  Connection db = Connection::open(destination, Connection::Access::ReadOnly).value();
  EXPECT_EQ(read_user_version(db).value(), 28);
}

TEST(CopyLibrary, DestinationNamesAreFiles) {
  TempLibrary library;
  WorkingFolder in(library.dir().path());
  for (const char* name : {":memory:", "file::memory:", "file:copy?mode=memory"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(copy_library(library.path(), name));
    Connection db = Connection::open(name, Connection::Access::ReadOnly).value();
    EXPECT_EQ(read_user_version(db).value(), 28);
  }
  const auto nul = copy_library(library.path(), std::string("copy\0x", 6));
  ASSERT_FALSE(nul);
  EXPECT_EQ(display_text(nul.error()), "The library path holds a NUL character.");
  EXPECT_FALSE(std::filesystem::exists(library.dir().path() / "copy"));
}

}  // namespace
}  // namespace qs
