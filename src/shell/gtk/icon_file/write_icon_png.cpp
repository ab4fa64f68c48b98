// Writes the program's own icon (default_window_icon) as a PNG file, for the desktop's icon theme
// when the program is installed.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>

#include "shell/core/app_context.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_icon_png <output.png>\n");
    return 1;
  }
  const qs::Image icon = qs::default_window_icon();
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                               icon.width * 4, nullptr, nullptr);
  GError* error = nullptr;
  const gboolean saved = gdk_pixbuf_save(pixbuf, argv[1], "png", &error, nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    std::fprintf(stderr, "write_icon_png: %s\n", error->message);
    g_error_free(error);
    return 1;
  }
  return 0;
}
