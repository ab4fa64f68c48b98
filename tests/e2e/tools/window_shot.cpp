// Writes what a top-level window shows on the X server to a PNG file: the pixels a person sees,
// whichever way the web view inside it paints.
//
//   window_shot <window> <file.png>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_shot <window> <file.png>\n");
    return 2;
  }
  gdk_init(nullptr, nullptr);
  GdkWindow* window =
      gdk_x11_window_foreign_new_for_display(gdk_display_get_default(), std::strtoul(argv[1], nullptr, 0));
  if (window == nullptr) {
    std::fprintf(stderr, "window_shot: no window %s\n", argv[1]);
    return 1;
  }
  GdkPixbuf* shot =
      gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window), gdk_window_get_height(window));
  GError* error = nullptr;
  if (shot == nullptr || !gdk_pixbuf_save(shot, argv[2], "png", &error, nullptr)) {
    std::fprintf(stderr, "window_shot: %s\n", error != nullptr ? error->message : "the window shows nothing");
    return 1;
  }
  g_object_unref(shot);
  g_object_unref(window);
  return 0;
}
