// Reading and writing whole texts through an open file descriptor.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace qs {

// Every byte left in `fd`, retrying interrupted reads; the errno of a failed read.
std::expected<std::string, int> read_to_end(int fd);

// Writes all of `bytes`, retrying interrupted and partial writes; the errno of a failed write.
std::expected<void, int> write_all(int fd, std::string_view bytes);

}  // namespace qs
