// Reading an open file descriptor to its end.
#pragma once

#include <expected>
#include <string>

namespace qs {

// Every byte left in `fd`, retrying interrupted reads; the errno of a failed read.
std::expected<std::string, int> read_to_end(int fd);

}  // namespace qs
