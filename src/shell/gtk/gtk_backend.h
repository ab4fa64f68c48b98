// The shell's backend over GTK 3 and WebKitGTK, for Builder::backend.
#pragma once

#include <memory>

namespace qs {

struct ShellState;

std::shared_ptr<ShellState> make_gtk_backend();

}  // namespace qs
