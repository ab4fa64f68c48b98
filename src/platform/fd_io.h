// Reading and writing whole texts through an open file descriptor, or as whole files.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace qs {

// Every byte left in `fd`, retrying interrupted reads; the errno of a failed read, or EFBIG when
// more than `limit` bytes follow (no more than one byte past the limit is read). The text takes
// the room of its bytes: a file's size is known up front, and other input is gathered in pieces
// that are joined once at the end.
std::expected<std::string, int> read_to_end(int fd, std::size_t limit = std::numeric_limits<std::size_t>::max());

// Writes all of `bytes`, retrying interrupted and partial writes; the errno of a failed write.
std::expected<void, int> write_all(int fd, std::string_view bytes);

// The whole file; the errno of a failed open or read.
std::expected<std::string, int> read_file(const std::filesystem::path& path);

// Opens the file, links followed, only when it is a regular file, and never waits on it: what is
// something else (a folder, a FIFO, a device, a socket) is not opened when it is there before the
// call, and is let go should it take the file's place meanwhile. `flags` are open(2)'s; with
// O_CREAT a missing file is made with `mode` (less the umask). None for what is not a regular
// file; the errno of a failed look or open.
std::expected<std::optional<UniqueFd>, int> open_regular_file(const std::filesystem::path& path, int flags,
                                                              mode_t mode = 0);

}  // namespace qs
