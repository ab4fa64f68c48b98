// The text of an operating-system error, as every part of the program shows it.
#pragma once

#include <string>

namespace qs {

// "<the system's message for errno> (os error N)".
std::string os_error_text(int errno_code);

}  // namespace qs
