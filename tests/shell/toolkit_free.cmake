# cmake -DFOLDER=<folder> -P toolkit_free.cmake: fails, naming the files, when a source in the
# folder includes a header of GTK, GDK, GLib, libsoup, WebKit, dbusmenu or X11.
file(GLOB_RECURSE sources ${FOLDER}/*.cpp ${FOLDER}/*.h)
set(offending "")
foreach(source ${sources})
  file(STRINGS ${source} includes REGEX "^#include <(gtk|gdk|glib|gio|libsoup|webkit2|libdbusmenu|X11)[/.-]")
  if(includes)
    list(APPEND offending "${source}: ${includes}")
  endif()
endforeach()
if(offending)
  list(JOIN offending "\n" text)
  message(FATAL_ERROR "These include a toolkit's header:\n${text}")
endif()
