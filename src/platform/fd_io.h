// Reading and writing whole texts through an open file descriptor, or as whole files.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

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
// Makes `bytes` the whole file, creating it with `mode` (less the umask) when it is missing; the
// errno of a failed open, write or close.
std::expected<void, int> write_file(const std::filesystem::path& path, std::string_view bytes, mode_t mode);

}  // namespace qs
