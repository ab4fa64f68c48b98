#include "platform/os_error.h"

#include <cstring>

namespace qs {

std::string os_error_text(int errno_code) {
  char buffer[256];
  // GNU strerror_r returns the message, which may or may not live in the buffer.
  const char* text = strerror_r(errno_code, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(errno_code) + ")";
}

}  // namespace qs
