// The backend's state behind App and Window: the GTK window and web view that are the core's
// engine, over what the core offers the backend. Internal to the backend.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <list>
#include <memory>
#include <optional>

#include "shell/core/engine.h"
#include "shell/core/engine_host.h"
#include "shell/gtk/tray_icon.h"
#include "shell/gtk/window_place.h"

namespace qs {

// A call that answers once the window has the geometry it asked for (or the wait is over).
struct GeometryWaiter {
  std::function<bool(const GdkEventConfigure&)> reached;
  Responder responder;
  guint timeout_source = 0;
};

struct PointerPress {
  guint button = 0;
  double x_root = 0, y_root = 0;
  guint32 time = 0;
};

struct AppState final : Engine {
  explicit AppState(EngineHost& core) : host(core) {}

  // Outlives the engine.
  EngineHost& host;

  // Set when the window is made, before the setup step; read from any thread.
  unsigned long x11_id = 0;

  // Main loop only from here on.
  GtkWidget* window = nullptr;
  WebKitWebView* web_view = nullptr;
  std::list<GeometryWaiter> geometry_waiters;
  PointerPress last_press;
  // While the pointer rests on a resize edge: the window showing the resize cursor and the
  // page's cursor to give it back.
  GdkWindow* edge_cursor_window = nullptr;
  GdkCursor* page_cursor = nullptr;
  int min_width = 0, min_height = 0;
  // Where the frame's top left stood when the window was hidden, or was moved to while hidden,
  // and how much larger than the window its frame was then: it is shown there again.
  std::optional<PixelPoint> hidden_at;
  PixelSize frame_margin;
  std::unique_ptr<TrayIcon> tray_icon;

  // The display and the main loop (gtk_backend.cpp).
  TextResult<void> open_display() override;
  void create_window(bool shown) override;
  void run_main_loop(std::move_only_function<void()> first) override;
  void post(std::move_only_function<void()> work) override;
  void quit() override;
  void keep_clipboard() override;

  // The tray (tray.cpp).
  TextResult<void> create_tray_icon(EngineTrayIcon options) override;

  // The window, its web view and the clipboard (gtk_engine.cpp).
  bool has_page() const override;
  void evaluate_script(const std::string& script) override;
  void set_zoom(double level) override;
  int scale_factor() const override;
  PixelSize inner_size() const override;
  PixelRect frame() const override;
  std::optional<MonitorArea> current_monitor() const override;
  bool resize(PixelSize size, const Responder& done) override;
  bool move(int x, int y, const Responder& done) override;
  void set_min_size(PixelSize size) override;
  void show() override;
  void hide() override;
  bool is_visible() const override;
  void present() override;
  std::optional<unsigned long> x11_window() const override;
  void sync() override;
  void start_dragging() override;
  void write_clipboard_text(std::string_view text) override;
};

// Runs the work on the main loop, later, whichever thread asks.
void post_to_main_loop(std::move_only_function<void()> work);

// panel_window.cpp
void create_panel_window(AppState& state, bool shown);
// Shows the window where it was when it was hidden.
void show_panel_window(AppState& state);
// Shows the window and asks the window manager to activate it.
void present_panel_window(AppState& state);
// Hides the window, remembering where it was.
void hide_panel_window(AppState& state);
// The window cannot be made smaller than this, in logical pixels.
void apply_min_size(AppState& state, int width, int height);

// web_view.cpp
WebKitWebView* create_web_view(AppState& state);
// Serves the scheme in the web context through `serve`: secure, so that the page is a secure
// context and may call it; CORS-enabled, so that the page's module script loads and its calls
// are allowed at all.
void register_secure_scheme(WebKitWebContext* context, std::string_view scheme, WebKitURISchemeRequestCallback serve,
                            AppState& state);

// bridge.cpp: takes the page's calls on the bridge's scheme of the web context.
void register_bridge(AppState& state, WebKitWebContext* context);

// scheme_answer.cpp: answers a request of one of our schemes with the body, taken over, and the
// headers, taken over when given.
void finish_scheme_request(WebKitURISchemeRequest* request, int status, const char* content_type, std::string body,
                           SoupMessageHeaders* headers);

// gtk_backend.cpp: a new pixbuf of the image's pixels, straight alpha.
GdkPixbuf* image_pixbuf(const Image& image);

}  // namespace qs
