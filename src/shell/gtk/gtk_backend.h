// The shell's backend over GTK 3 and WebKitGTK, for Builder::backend.
#pragma once

#include <memory>

#include "shell/core/engine.h"
#include "shell/core/engine_host.h"

namespace qs {

std::unique_ptr<Engine> make_gtk_backend(EngineHost& host);

}  // namespace qs
