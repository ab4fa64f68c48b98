// Library files for tests: a freshly opened library in a temporary folder, and database files built
// from SQL text.
#pragma once

#include "library/library_file.h"
#include "library/sqlite.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace qs {

// Builds a plain database file from SQL text with no library set-up: the way to make files of
// older versions ("... PRAGMA user_version=13;"). Returns false (and fails the test) on an error.
inline bool write_database(const std::string& path, std::string_view sql) {
  auto connection = Connection::open(path, Connection::Access::ReadWriteCreate);
  if (!connection) {
    ADD_FAILURE() << debug_text(connection.error());
    return false;
  }
  if (auto done = connection->execute(sql); !done) {
    ADD_FAILURE() << debug_text(done.error());
    return false;
  }
  return true;
}

// A new library file "library.sqlite3" in its own temporary folder, opened with open_library.
class TempLibrary {
 public:
  TempLibrary() : path_(dir_.file("library.sqlite3")) {
    auto opened = open_library(path_);
    if (opened) {
      connection_ = std::move(*opened);
    } else {
      ADD_FAILURE() << "open_library: " << debug_text(opened.error());
    }
  }

  Connection& connection() { return connection_; }
  const std::string& path() const { return path_; }
  // The temporary folder, for further files beside the library.
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::string path_;
  Connection connection_;
};

}  // namespace qs
