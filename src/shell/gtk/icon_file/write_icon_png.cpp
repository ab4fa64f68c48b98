// Writes the program's own icon (default_window_icon) at one size as a PNG file, for the
// desktop's icon theme when the program is installed.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <charconv>
#include <cstdio>
#include <cstring>

#include "shell/core/app_context.h"

int main(int argc, char** argv) {
  int size = 0;
  const char* size_end = argc == 3 ? argv[1] + std::strlen(argv[1]) : nullptr;
  if (argc != 3 || std::from_chars(argv[1], size_end, size).ptr != size_end || size < 1 || size > 1024) {
    std::fprintf(stderr, "usage: write_icon_png <size in pixels, 1 to 1024> <output.png>\n");
    return 1;
  }
  const qs::Image icon = qs::default_window_icon(size);
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                               icon.width * 4, nullptr, nullptr);
  GError* error = nullptr;
  const gboolean saved = gdk_pixbuf_save(pixbuf, argv[2], "png", &error, nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    std::fprintf(stderr, "write_icon_png: %s\n", error->message);
    g_error_free(error);
    return 1;
  }
  return 0;
}
