// The desktop (GTK, WebKit and the shell) is a shared module that the program file carries inside
// itself and loads only on a desktop start, so that a command-line start maps no GUI library.
#pragma once

#include <cstddef>

// The module's one exported symbol. `argv` is the process's whole list, the program path first.
// Runs the desktop application; the process ends in it (status 101 when the start fails).
extern "C" int quillstacks_desktop_main(int argc, char** argv);

// The module's bytes inside the program file (qs_embed_module).
extern "C" const unsigned char qs_desktop_module[];
extern "C" const std::size_t qs_desktop_module_size;

namespace qs {

inline constexpr char kDesktopEntryName[] = "quillstacks_desktop_main";
using DesktopEntry = decltype(&quillstacks_desktop_main);

}  // namespace qs
