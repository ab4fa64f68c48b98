// A small program that opens the shell with a test page and a placeholder command dispatcher, so
// that the end-to-end harness can drive the shell on its own, and the program's panel control
// from a thread other than the main loop's. It reports what the tests watch on
// standard output, one line each: "ready <pid> <arguments>", "close-requested",
// "run-event <kind> <code>".
#include <unistd.h>

#include <cstdio>
#include <string>

#include "main/panel_control.h"
#include "platform/text_result.h"
#include "shell/core/app.h"
#include "shell/core/call_args.h"
#include "shell/gtk/gtk_backend.h"
#include "shell/gtk/webdriver/webdriver_automation.h"
#include "updater/shell_updater.h"

namespace qs {

PageAssets shell_test_page_assets();

namespace {

void report(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

bool dispatch(const App& app, Call& call) {
  const Responder& responder = call.responder;
  if (auto read = read_call_args(call); !read) {
    responder.reject(std::move(read).error());
    return true;
  }
  if (call.command == "echo") {
    responder.resolve(call.args.dump());
  } else if (call.command == "fail") {
    auto text = string_arg(call, "text");
    responder.reject(text ? *text : text.error());
  } else if (call.command == "drop") {
    // Taken and never answered: the bridge answers for the dropped responder.
  } else if (call.command == "blocking") {
    // Answered from a runtime worker, after a job on a blocking worker.
    app.runtime().spawn_blocking<std::string>(
        "blocking", [args = call.args] { return args.dump(); },
        [responder](TextResult<std::string> result) {
          result ? responder.resolve(*result) : responder.reject(result.error());
        });
  } else if (call.command == "emit") {
    auto event = string_arg(call, "event");
    if (!event) {
      responder.reject(event.error());
      return true;
    }
    const nlohmann::json payload = call.args.value("payload", nlohmann::json());
    // Answered after the event is on its way, from the same worker.
    app.runtime().spawn([window = *app.window("main"), event = *event, payload, responder] {
      window.emit(event, payload);
      responder.resolve("null");
    });
  } else if (call.command == "quit") {
    auto code = int64_arg(call, "code");
    app.exit(code ? static_cast<int>(*code) : 0);
    responder.resolve("null");
  } else if (call.command == "restart") {
    app.restart();
    responder.resolve("null");
  } else if (call.command == "log_dir") {
    responder.resolve(nlohmann::json(app.log_dir().string()).dump());
  } else if (call.command == "visible_from_thread") {
    app.runtime().spawn([window = *app.window("main"), responder] {
      auto visible = window.is_visible();
      visible ? responder.resolve(*visible ? "true" : "false") : responder.reject(visible.error());
    });
  } else if (call.command == "show_from_thread") {
    app.runtime().spawn([window = *app.window("main"), responder] {
      auto shown = window.show();
      shown ? responder.resolve("null") : responder.reject(shown.error());
    });
  } else if (call.command == "show_panel" || call.command == "toggle_panel") {
    app.runtime().spawn([app, responder, toggle = call.command == "toggle_panel"] {
      auto done = toggle ? toggle_panel(app) : show_panel(app);
      done ? responder.resolve("null") : responder.reject(done.error());
    });
  } else {
    return false;
  }
  return true;
}

}  // namespace
}  // namespace qs

int main(int argc, char** argv) {
  using namespace qs;
  Builder builder;
  builder.backend = make_gtk_backend;
  builder.argv.assign(argv, argv + argc);
  builder.automation = allow_webdriver_automation;
  builder.updater = std::make_shared<ShellUpdater>();
  std::string arguments;
  for (int i = 1; i < argc; ++i) arguments += std::string(" ") + argv[i];
  builder.setup = [arguments](App& app) -> TextResult<ProgramHandlers> {
    report("ready " + std::to_string(getpid()) + arguments);
    return ProgramHandlers{
        .command_handler = [app](Call& call) { return dispatch(app, call); },
        .on_run_event =
            [](const RunEvent& event) {
              report(std::string("run-event ") +
                     (event.kind == RunEventKind::ExitRequested ? "exit-requested " : "exited ") +
                     std::to_string(event.exit_code));
            },
    };
  };
  builder.window_listeners.push_back([](Window& window, WindowEvent& event) {
    if (event.kind() != WindowEventKind::CloseRequested) return;
    event.prevent_close();
    report("close-requested");
    (void)window.hide();
  });
  auto app = build(std::move(builder), build_app_context(shell_test_page_assets()));
  if (!app) {
    std::fprintf(stderr, "could not build the shell: %s\n", app.error().c_str());
    return 101;
  }
  run(*app);
}
