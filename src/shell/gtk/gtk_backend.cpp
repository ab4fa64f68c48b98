// The display and the main loop: GTK's, over X11.
#include "shell/gtk/gtk_backend.h"

#include <glib-unix.h>

#include <csignal>

#include "shell/gtk/app_state.h"

namespace qs {
namespace {

gboolean on_exit_signal(gpointer data) {
  static_cast<AppState*>(data)->host.exit_requested();
  return G_SOURCE_CONTINUE;
}

void add_idle_work(gint priority, std::move_only_function<void()> work) {
  using Work = std::move_only_function<void()>;
  g_idle_add_full(
      priority,
      [](gpointer data) -> gboolean {
        (*static_cast<Work*>(data))();
        return G_SOURCE_REMOVE;
      },
      new Work(std::move(work)), [](gpointer data) { delete static_cast<Work*>(data); });
}

}  // namespace

std::unique_ptr<Engine> make_gtk_backend(EngineHost& host) { return std::make_unique<AppState>(host); }

void post_to_main_loop(std::move_only_function<void()> work) { add_idle_work(G_PRIORITY_DEFAULT, std::move(work)); }

GdkPixbuf* image_pixbuf(const Image& image) {
  GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height, image.width * 4);
  g_bytes_unref(bytes);
  return pixbuf;
}

TextResult<void> AppState::open_display() {
  // The window class is named after the product, whatever the program file is called.
  const AppContext& context = host.context();
  g_set_prgname(context.config.product_name.c_str());
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(std::string("cannot open the X11 display"));
  g_set_application_name(context.config.product_name.c_str());
  GdkPixbuf* icon = image_pixbuf(context.default_window_icon);
  gtk_window_set_default_icon(icon);
  g_object_unref(icon);
  return {};
}

void AppState::create_window(bool shown) { create_panel_window(*this, shown); }

void AppState::run_main_loop(std::move_only_function<void()> first) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, on_exit_signal, this);
  add_idle_work(G_PRIORITY_HIGH, std::move(first));
  gtk_main();
}

void AppState::post(std::move_only_function<void()> work) { post_to_main_loop(std::move(work)); }

void AppState::quit() { gtk_main_quit(); }

// Copied text outlives the program where a clipboard manager takes it over.
void AppState::keep_clipboard() { gtk_clipboard_store(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD)); }

}  // namespace qs
