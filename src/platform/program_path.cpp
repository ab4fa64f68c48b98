#include "platform/program_path.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/os_error.h"
#include "platform/text_result.h"

namespace qs {

TextResult<std::filesystem::path> current_program_path() {
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::unexpected(os_error_text(errno));
    // A result that fills the buffer may have been cut short: try again with more room.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(length)));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace qs
