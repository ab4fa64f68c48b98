// The names that SQLite is handed for file paths. SQLite's unix files take a full path of at most
// 512 bytes, the name of its journal included, where Linux allows 4,095: a longer path is handed
// over as "/proc/self/fd/N/<file name>", through a descriptor of its folder, to a copy of the
// unix file system that takes such a name as the full path it is.
#pragma once

#include <string>
#include <string_view>

#include "library/library_error.h"
#include "platform/unique_fd.h"

namespace qs {

// The name handed to SQLite for a file path (also as a VACUUM INTO target): a relative path gets
// "./" in front, so it is never taken for a URI or ":memory:"; a NUL byte or an empty path is refused.
LibResult<std::string> sqlite_file_name(std::string_view path);

// What SQLite opens a file path by: sqlite_file_name's name, or for a path too long for SQLite,
// the name through its folder, which `folder` holds as long as the name is in use. A link in the
// file's own place is followed first, as SQLite follows links, so that the journal lands beside
// the file it belongs to.
struct SqliteFileName {
  std::string name;
  UniqueFd folder;
};
LibResult<SqliteFileName> sqlite_open_name(std::string_view path);

// The file system every connection opens with: the unix one, which also takes the names above.
// Registered by register_sqlite_vfs, once SQLite is initialised.
inline constexpr char kSqliteVfs[] = "quillstacks-unix";
void register_sqlite_vfs();

}  // namespace qs
