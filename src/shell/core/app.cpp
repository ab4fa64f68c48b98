#include "shell/core/app.h"

#include <unistd.h>

#include <cstdio>
#include <future>
#include <variant>

#include "platform/known_folders.h"
#include "platform/program_path.h"
#include "platform/text_result.h"
#include "platform/try.h"
#include "shell/core/bridge.h"
#include "shell/core/relaunch.h"
#include "shell/core/shell_state.h"
#include "shell/core/tray.h"
#include "shell/core/updater_service.h"

namespace qs {
namespace {

[[noreturn]] void end_process(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  // Worker threads may still run: nothing static is torn down under them.
  _exit(code);
}

void run_setup(ShellState& state) {
  if (state.setup) {
    App app(state.shared_from_this());
    TextResult<ProgramHandlers> handlers = state.setup(app);
    if (!handlers) {
      std::fprintf(stderr, "%s\n", handlers.error().c_str());
      end_process(101);
    }
    state.command_handler = std::move(handlers->command_handler);
    state.on_run_event = std::move(handlers->on_run_event);
  }
  if (state.updater) state.updater->set_up(UpdaterHost(state.shared_from_this()));
}

// A close request on the window: the window listeners hear of it, and unless one of them keeps
// the window open, the exit begins with status 0.
void request_close(ShellState& state) {
  Window window(state.shared_from_this(), state.window_config->label);
  WindowEvent event(WindowEventKind::CloseRequested);
  for (WindowListener& listener : state.window_listeners) listener(window, event);
  if (!event.close_prevented()) request_exit(state, 0);
}

// The core as its backend sees it.
class BackendHost final : public EngineHost {
 public:
  explicit BackendHost(ShellState& state) : state_(state) {}

  const AppContext& context() const override { return state_.context; }
  const WindowConfig& window_config() const override { return *state_.window_config; }
  AutomationHook automation() const override { return state_.automation; }

  void page_call(Call& call) override { route_page_call(state_, call); }
  void page_loaded() override { state_.listeners.clear(); }
  void close_requested() override { request_close(state_); }
  void exit_requested() override { request_exit(state_, 0); }

 private:
  ShellState& state_;
};

// Runs the work at once on the main loop; from any other thread it is posted there.
void run_on_main_loop(const std::shared_ptr<ShellState>& state, void (*work)(Engine&)) {
  if (state->on_main_thread()) return work(*state->engine);
  state->engine->post([state, work] { work(*state->engine); });
}

// This start becomes the instance and answers the guard, or it hands over to the instance that
// runs already and ends here; a hand-over that could not be delivered is said in one line.
TextResult<std::unique_ptr<SingleInstanceGuard>> guard_single_instance(const std::shared_ptr<ShellState>& state) {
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

Window::Window(std::shared_ptr<ShellState> state, std::string label)
    : state_(std::move(state)), label_(std::move(label)) {}

TextResult<void> Window::show() const {
  run_on_main_loop(state_, [](Engine& engine) { engine.show(); });
  return {};
}

TextResult<void> Window::hide() const {
  run_on_main_loop(state_, [](Engine& engine) { engine.hide(); });
  return {};
}

TextResult<bool> Window::is_visible() const {
  if (state_->on_main_thread()) return state_->engine->is_visible();
  auto answer = std::make_shared<std::promise<bool>>();
  std::future<bool> visible = answer->get_future();
  state_->engine->post([state = state_, answer] { answer->set_value(state->engine->is_visible()); });
  // The main loop answers at once unless the program is ending.
  if (visible.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    return std::unexpected(std::string("The main loop did not answer whether the window is visible."));
  }
  return visible.get();
}

std::optional<unsigned long> Window::x11_window() const { return state_->engine->x11_window(); }

void Window::bring_to_front() const {
  run_on_main_loop(state_, [](Engine& engine) { engine.present(); });
}

void Window::emit(std::string event, nlohmann::json payload) const {
  emit_event(state_, std::move(event), std::move(payload));
}

App::App(std::shared_ptr<ShellState> state) : state_(std::move(state)) {}

const AppContext& App::context() const { return state_->context; }

std::optional<Window> App::window(std::string_view label) const {
  if (label != state_->window_config->label) return std::nullopt;
  return Window(state_, std::string(label));
}

void App::exit(int code) const {
  state_->engine->post([state = state_, code] { request_exit(*state, code); });
}

void App::restart() const {
  state_->engine->post([state = state_] {
    if (state->exiting) return;
    state->restart = true;
    request_exit(*state, 0);
  });
}

TaskRuntime& App::runtime() const { return state_->runtime; }

const std::filesystem::path& App::program_path() const { return state_->program_path; }

std::filesystem::path App::log_dir() const { return state_->app_data_dir / "logs"; }

TextResult<void> App::create_tray_icon(TrayIconOptions options) const {
  const Image& icon = options.icon;
  if (icon.width <= 0 || icon.height <= 0 ||
      icon.rgba.size() != static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4) {
    return std::unexpected(std::string("The tray icon's image does not hold its width times its height pixels."));
  }
  // The handlers hold the shell's state without keeping it: it owns the engine, which keeps them.
  const auto bind = [weak = std::weak_ptr(state_)]<typename Event>(
                        std::function<void(const App&, const Event&)> handler) -> std::function<void(const Event&)> {
    if (!handler) return {};
    return [weak, handler = std::move(handler)](const Event& event) {
      if (const std::shared_ptr<ShellState> state = weak.lock()) handler(App(state), event);
    };
  };
  return state_->engine->create_tray_icon(EngineTrayIcon{
      .id = std::move(options.id),
      .icon = std::move(options.icon),
      .tooltip = std::move(options.tooltip),
      .menu = std::move(options.menu),
      .on_menu_event = bind(std::move(options.on_menu_event)),
      .on_icon_event = bind(std::move(options.on_icon_event)),
  });
}

TextResult<App> build(Builder builder, AppContext context) {
  // First, before any thread or process of ours that could read the environment.
  follow_relaunching_process();
  const std::filesystem::path own_file = QS_TRY(current_program_path());
  std::optional<TakeOver> take_over = builder.updater ? builder.updater->take_over(own_file) : std::nullopt;
  if (context.config.windows.empty()) return std::unexpected(std::string("the configuration has no window"));
  if (builder.backend == nullptr) return std::unexpected(std::string("no backend was given"));
  const std::filesystem::path data = QS_TRY(local_data_dir());
  auto state = std::make_shared<ShellState>();
  state->engine_host = std::make_unique<BackendHost>(*state);
  state->engine = builder.backend(*state->engine_host);
  state->argv = std::move(builder.argv);
  // A new version on trial is the program that it is to become, whatever becomes of the old one.
  state->program_path = take_over ? take_over->program : own_file;
  state->context = std::move(context);
  state->window_config = &state->context.config.windows.front();
  state->updater = std::move(builder.updater);
  state->taking_over = take_over.has_value();
  if (builder.on_second_instance) {
    state->on_second_instance = [weak = std::weak_ptr(state),
                                 handler = std::move(builder.on_second_instance)](const SecondStart& start) {
      if (const std::shared_ptr<ShellState> state = weak.lock()) {
        App app(state);
        handler(app, start);
      }
    };
  }
  // Before the display: a start that hands over ends here, having opened nothing. A new version on
  // trial holds the old one's guard already, and takes hand-overs once that one has let go.
  if (state->on_second_instance && take_over && take_over->guard_lock.get() >= 0) {
    state->single_instance =
        QS_TRY(adopt_guard(state, std::move(take_over->guard_lock), std::move(take_over->guard_listener)));
  } else if (state->on_second_instance) {
    state->single_instance = QS_TRY(guard_single_instance(state));
  }

  QS_TRY(state->engine->open_display());
  state->app_data_dir = data / state->context.config.identifier;
  state->setup = std::move(builder.setup);
  state->window_listeners = std::move(builder.window_listeners);
  state->automation = builder.automation;
  state->main_thread = std::this_thread::get_id();
  if (state->updater) QS_TRY(state->updater->built(UpdaterHost(state)));
  return App(std::move(state));
}

void run(App app) {
  ShellState& state = *app.state_;
  // A new version on trial shows its window once it has taken over.
  state.engine->create_window(/*shown=*/!state.taking_over);
  state.engine->run_main_loop([&state] { run_setup(state); });

  // The end may still wait for the program's last records: no unanswering window stays shown.
  state.engine->hide();
  state.engine->sync();
  if (state.on_run_event) state.on_run_event(RunEvent{RunEventKind::Exited, state.exit_code});
  state.engine->keep_clipboard();
  if (state.restart) {
    if (TextResult<void> started = relaunch_program(state.argv, state.program_path); !started) {
      std::fprintf(stderr, "Could not restart: %s\n", started.error().c_str());
    }
  }
  end_process(state.exit_code);
}

}  // namespace qs
