// Watches the X display for the first window mapped with the given name and, at every damage to
// it, writes what the window shows: desktop_bench.py times a start to the frame that shows its
// page. Usage: qs_paint_watch NAME FOLDER. Prints "ready" once it watches, then "frame N MS" for
// each frame it wrote to FOLDER/N.raw (the window's pixels, 4 bytes each, row after row), taken
// at MS milliseconds of the monotonic clock.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

namespace {

double now_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct CloseDisplay {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
struct DestroyImage {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
struct FreeName {
  void operator()(char* name) const { XFree(name); }
};
struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool named(Display* display, Window window, std::string_view wanted) {
  char* fetched = nullptr;
  if (XFetchName(display, window, &fetched) == 0 || fetched == nullptr) return false;
  const std::unique_ptr<char, FreeName> name(fetched);
  return wanted == name.get();
}

bool write_frame(Display* display, Window window, const std::string& path) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
  const std::unique_ptr<XImage, DestroyImage> image(
      XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap));
  if (!image) return false;
  const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  const auto size = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(attributes.height);
  return std::fwrite(image->data, 1, size, file.get()) == size;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qs_paint_watch NAME FOLDER\n");
    return 2;
  }
  const std::unique_ptr<Display, CloseDisplay> display(XOpenDisplay(nullptr));
  int damage_event = 0;
  int damage_error = 0;
  if (!display || XDamageQueryExtension(display.get(), &damage_event, &damage_error) == 0) {
    std::fprintf(stderr, "qs_paint_watch: no display with the damage extension\n");
    return 1;
  }
  XSelectInput(display.get(), DefaultRootWindow(display.get()), SubstructureNotifyMask);
  std::printf("ready\n");
  std::fflush(stdout);
  Window watched = 0;
  for (int frame = 0;;) {
    XEvent event;
    XNextEvent(display.get(), &event);
    if (event.type == MapNotify && watched == 0 && named(display.get(), event.xmap.window, argv[1])) {
      watched = event.xmap.window;
      XDamageCreate(display.get(), watched, XDamageReportNonEmpty);
    } else if (event.type == damage_event + XDamageNotify) {
      const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
      XDamageSubtract(display.get(), damage.damage, None, None);
      const double taken = now_ms();
      if (write_frame(display.get(), watched, std::string(argv[2]) + "/" + std::to_string(frame) + ".raw")) {
        std::printf("frame %d %.1f\n", frame++, taken);
        std::fflush(stdout);
      }
    }
  }
}
