// Writes, in the order the X server reports them, each top-level window of the given title being
// mapped and unmapped (or destroyed), one line each:
//   map <window> <pid> <x> <y> <width> <height>
//   unmap <window>
// after a first line "watching" once it sees every such change.
//
//   map_watcher <title>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <set>

namespace {

// A window may be gone by the time its properties are asked for.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

bool has_title(Display* display, Window window, const char* title) {
  XTextProperty name{};
  if (XGetWMName(display, window, &name) == 0 || name.value == nullptr) return false;
  const bool same = std::strcmp(reinterpret_cast<const char*>(name.value), title) == 0;
  XFree(name.value);
  return same;
}

unsigned long pid_of(Display* display, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* value = nullptr;
  unsigned long pid = 0;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                         &format, &count, &left, &value) == Success &&
      value != nullptr && count == 1 && format == 32) {
    pid = *reinterpret_cast<unsigned long*>(value);
  }
  if (value != nullptr) XFree(value);
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: map_watcher <title>\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "map_watcher: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  std::printf("watching\n");
  std::fflush(stdout);
  std::set<Window> mapped;
  for (;;) {
    XEvent event{};
    XNextEvent(display, &event);
    if (event.type == MapNotify && has_title(display, event.xmap.window, argv[1])) {
      Window ignored = 0;
      int x = 0, y = 0;
      unsigned width = 0, height = 0, border = 0, depth = 0;
      XGetGeometry(display, event.xmap.window, &ignored, &x, &y, &width, &height, &border, &depth);
      mapped.insert(event.xmap.window);
      std::printf("map 0x%lx %lu %d %d %u %u\n", event.xmap.window, pid_of(display, event.xmap.window), x, y, width,
                  height);
    } else if ((event.type == UnmapNotify && mapped.erase(event.xunmap.window) != 0) ||
               (event.type == DestroyNotify && mapped.erase(event.xdestroywindow.window) != 0)) {
      std::printf("unmap 0x%lx\n", event.type == UnmapNotify ? event.xunmap.window : event.xdestroywindow.window);
    } else {
      continue;
    }
    std::fflush(stdout);
  }
}
