// Names of the program's own threads, as the OS shows them.
#pragma once

#include <string>
#include <string_view>

namespace qs {

// Linux keeps at most 15 bytes of a thread's name. A longer name is shortened word by word
// ("double-control-hook" becomes "dbl-ctrl-hook"), then cut at a character boundary.
std::string os_thread_name(std::string_view name);

// Names the calling thread; a name the OS refuses is left out, since a name is only a help.
void set_current_thread_name(std::string_view name);

}  // namespace qs
