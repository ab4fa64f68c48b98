#include "shell/gtk/app.h"

#include <glib-unix.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <future>
#include <variant>

#include "platform/known_folders.h"
#include "platform/program_path.h"
#include "platform/text_result.h"
#include "platform/try.h"
#include "shell/core/relaunch.h"
#include "shell/core/update_trial.h"
#include "shell/gtk/app_state.h"

namespace qs {
namespace {

[[noreturn]] void end_process(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  // Worker threads may still run: nothing static is torn down under them.
  _exit(code);
}

gboolean on_exit_signal(gpointer data) {
  request_exit(*static_cast<AppState*>(data), 0);
  return G_SOURCE_CONTINUE;
}

gboolean run_setup(gpointer data) {
  AppState& state = *static_cast<AppState*>(data);
  if (state.setup) {
    App app = state.app();
    TextResult<ProgramHandlers> handlers = state.setup(app);
    if (!handlers) {
      std::fprintf(stderr, "%s\n", handlers.error().c_str());
      end_process(101);
    }
    state.command_handler = std::move(handlers->command_handler);
    state.on_run_event = std::move(handlers->on_run_event);
  }
  if (state.trial_confirmation.get() >= 0) confirm_update_trial(state.trial_confirmation);
  return G_SOURCE_REMOVE;
}

// Runs the work at once on the main loop; from any other thread it is posted there.
void run_on_main_loop(const std::shared_ptr<AppState>& state, void (*work)(AppState&)) {
  if (state->on_main_thread()) return work(*state);
  post_to_main_loop([state, work] { work(*state); });
}

// This start becomes the instance and answers the guard, or it hands over to the instance that
// runs already and ends here; a hand-over that could not be delivered is said in one line.
TextResult<std::unique_ptr<SingleInstanceGuard>> guard_single_instance(const std::shared_ptr<AppState>& state) {
  const AppConfig& config = state->context.config;
  GuardOutcome outcome = QS_TRY(take_guard(state));
  if (auto* guard = std::get_if<std::unique_ptr<SingleInstanceGuard>>(&outcome)) return std::move(*guard);
  if (const auto* failed = std::get_if<NotHandedOver>(&outcome)) {
    std::fprintf(stderr, "%s is running already, but this start could not hand over to it: %s.\n",
                 config.product_name.c_str(), failed->reason.c_str());
  }
  end_process(0);
}

}  // namespace

void post_to_main_loop(std::move_only_function<void()> work) {
  using Work = std::move_only_function<void()>;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Work*>(data))();
        return G_SOURCE_REMOVE;
      },
      new Work(std::move(work)), [](gpointer data) { delete static_cast<Work*>(data); });
}

GdkPixbuf* image_pixbuf(const Image& image) {
  GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height, image.width * 4);
  g_bytes_unref(bytes);
  return pixbuf;
}

Window::Window(std::shared_ptr<AppState> state, std::string label)
    : state_(std::move(state)), label_(std::move(label)) {}

TextResult<void> Window::show() const {
  run_on_main_loop(state_, [](AppState& state) { gtk_widget_show(state.window); });
  return {};
}

TextResult<void> Window::hide() const {
  run_on_main_loop(state_, [](AppState& state) { gtk_widget_hide(state.window); });
  return {};
}

TextResult<bool> Window::is_visible() const {
  if (state_->on_main_thread()) return gtk_widget_get_visible(state_->window) != FALSE;
  auto answer = std::make_shared<std::promise<bool>>();
  std::future<bool> visible = answer->get_future();
  post_to_main_loop([state = state_, answer] { answer->set_value(gtk_widget_get_visible(state->window) != FALSE); });
  // The main loop answers at once unless the program is ending.
  if (visible.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    return std::unexpected(std::string("The main loop did not answer whether the window is visible."));
  }
  return visible.get();
}

std::optional<unsigned long> Window::x11_window() const {
  if (state_->x11_window == 0) return std::nullopt;
  return state_->x11_window;
}

void Window::bring_to_front() const { run_on_main_loop(state_, present_panel_window); }

void Window::emit(std::string event, nlohmann::json payload) const {
  emit_event(state_, std::move(event), std::move(payload));
}

App::App(std::shared_ptr<AppState> state) : state_(std::move(state)) {}

const AppContext& App::context() const { return state_->context; }

std::optional<Window> App::window(std::string_view label) const {
  if (label != state_->window_config->label) return std::nullopt;
  return Window(state_, std::string(label));
}

void App::exit(int code) const {
  post_to_main_loop([state = state_, code] { request_exit(*state, code); });
}

void App::restart() const {
  post_to_main_loop([state = state_] {
    if (state->exiting) return;
    state->restart = true;
    request_exit(*state, 0);
  });
}

TaskRuntime& App::runtime() const { return state_->runtime; }

const std::filesystem::path& App::program_path() const { return state_->program_path; }

std::filesystem::path App::log_dir() const { return state_->app_data_dir / "logs"; }

TextResult<App> build(Builder builder, AppContext context) {
  // First, before any thread or process of ours that could read the environment.
  follow_relaunching_process();
  const std::filesystem::path own_file = QS_TRY(current_program_path());
  std::optional<TrialStart> trial = take_update_trial(own_file);
  if (context.config.windows.empty()) return std::unexpected(std::string("the configuration has no window"));
  // A new version on trial runs from its update file as the program that it is to become.
  std::filesystem::path program = trial ? std::move(trial->program) : own_file;
  const std::filesystem::path data = QS_TRY(local_data_dir());
  auto state = std::make_shared<AppState>();
  state->argv = std::move(builder.argv);
  if (trial) state->trial_confirmation = std::move(trial->confirmation);
  state->context = std::move(context);
  state->window_config = &state->context.config.windows.front();
  if (builder.on_second_instance) {
    state->on_second_instance = [weak = std::weak_ptr(state),
                                 handler = std::move(builder.on_second_instance)](const SecondStart& start) {
      if (const std::shared_ptr<AppState> state = weak.lock()) {
        App app = state->app();
        handler(app, start);
      }
    };
  }
  // Before the display: a start that hands over ends here, having opened nothing.
  if (state->on_second_instance) state->single_instance = QS_TRY(guard_single_instance(state));

  // The window class is named after the product, whatever the program file is called.
  g_set_prgname(state->context.config.product_name.c_str());
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(std::string("cannot open the X11 display"));

  state->program_path = std::move(program);
  state->app_data_dir = data / state->context.config.identifier;
  state->setup = std::move(builder.setup);
  state->window_listeners = std::move(builder.window_listeners);
  state->automation = builder.automation;
  state->main_thread = std::this_thread::get_id();
  g_set_application_name(state->context.config.product_name.c_str());
  GdkPixbuf* icon = image_pixbuf(state->context.default_window_icon);
  gtk_window_set_default_icon(icon);
  g_object_unref(icon);
  return App(std::move(state));
}

void run(App app) {
  AppState& state = *app.state_;
  create_panel_window(state);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, on_exit_signal, &state);
  g_idle_add_full(G_PRIORITY_HIGH, run_setup, &state, nullptr);
  gtk_main();

  if (state.on_run_event) state.on_run_event(RunEvent{RunEventKind::Exited, state.exit_code});
  // Copied text outlives the program where a clipboard manager takes it over.
  gtk_clipboard_store(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  if (state.restart) {
    if (TextResult<void> started = relaunch_program(state.argv, state.program_path); !started) {
      std::fprintf(stderr, "Could not restart: %s\n", started.error().c_str());
    }
  }
  end_process(state.exit_code);
}

}  // namespace qs
