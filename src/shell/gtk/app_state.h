// The shell's own state behind App and Window. Internal to the shell.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/text_result.h"
#include "platform/unique_fd.h"
#include "shell/core/event_listeners.h"
#include "shell/core/shell_operations.h"
#include "shell/core/single_instance.h"
#include "shell/core/updater.h"
#include "shell/gtk/app.h"
#include "shell/gtk/tray_icon.h"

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

// An update that a check found, held for the page under an id until it is released.
struct HeldUpdate {
  AvailableUpdate update;
  std::shared_ptr<const std::string> package;  // verified; none until a download completed
  bool busy = false;                           // a download or an install is under way
};

struct AppState : std::enable_shared_from_this<AppState> {
  AppContext context;
  const WindowConfig* window_config = nullptr;
  std::vector<std::string> argv;
  std::filesystem::path program_path;
  std::filesystem::path app_data_dir;  // the application's folder under the local data folder
  std::function<TextResult<ProgramHandlers>(App&)> setup;
  // Given by the setup step.
  CommandHandler command_handler;
  RunEventHandler on_run_event;
  std::vector<WindowListener> window_listeners;
  std::function<void(App&, const SecondStart&)> on_second_instance;
  // Released when the exit begins, and while an update's new version is on trial.
  std::unique_ptr<SingleInstanceGuard> single_instance;
  // A start on trial as an update's new version: where it confirms once its setup step has run.
  UniqueFd trial_confirmation;
  AutomationHook automation = nullptr;
  std::thread::id main_thread;
  TaskRuntime runtime;

  // Set when the window is made, before the setup step; read from any thread.
  unsigned long x11_window = 0;

  // Main loop only from here on.
  GtkWidget* window = nullptr;
  WebKitWebView* web_view = nullptr;
  EventListeners listeners;
  std::list<GeometryWaiter> geometry_waiters;
  PointerPress last_press;
  // While the pointer rests on a resize edge: the window showing the resize cursor and the
  // page's cursor to give it back.
  GdkWindow* edge_cursor_window = nullptr;
  GdkCursor* page_cursor = nullptr;
  int min_width = 0, min_height = 0;
  std::map<std::int64_t, std::shared_ptr<HeldUpdate>> updates;
  std::int64_t last_update_id = 0;
  // Calls that the end of the program answers: kept, so that they are never answered otherwise.
  std::vector<Responder> calls_ended_by_exit;
  std::unique_ptr<TrayIcon> tray_icon;
  bool exiting = false;
  bool restart = false;
  int exit_code = 0;

  bool on_main_thread() const { return std::this_thread::get_id() == main_thread; }
  App app() { return App(shared_from_this()); }
};

// Runs the work on the main loop, later, whichever thread asks.
void post_to_main_loop(std::move_only_function<void()> work);

// panel_window.cpp
void create_panel_window(AppState& state);
// Shows the window and asks the window manager to activate it.
void present_panel_window(AppState& state);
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

// shell_operations.cpp: runs the operation, granted to the page already, once its arguments are
// read; a name the shell does not have is refused.
OperationAnswer run_shell_operation(AppState& state, std::string_view operation, Call& call);

// updater_operations.cpp: the updater's operations of the page.
OperationAnswer updater_check(AppState& state, const Call& call);
OperationAnswer updater_download(AppState& state, const Call& call);
OperationAnswer updater_install(AppState& state, const Call& call);
OperationAnswer resources_close(AppState& state, const Call& call);

// app.cpp
void request_exit(AppState& state, int code);
// Takes the single-instance guard again after it was given up for an update's new version that
// did not come up. Should another start hold it by now, this start hands over to that one and
// goes on without it.
void take_single_instance_again(AppState& state);
// Runs window.__quillstacksEvent(event, payload) in the page, whether or not it listens.
void deliver_event(AppState& state, std::string_view event, const nlohmann::json& payload);
// A new pixbuf of the image's pixels, straight alpha.
GdkPixbuf* image_pixbuf(const Image& image);

}  // namespace qs
