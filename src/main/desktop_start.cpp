#include "main/desktop_start.h"

#include "main/app_events.h"
#include "main/commands.h"
#include "main/panel_control.h"
#include "main/setup.h"
#include "platform/text_result.h"
#include "platform/threads.h"
#include "platform/try.h"
#include "shell/core/app.h"
#include "shell/core/embedded_page_assets.h"
#include "shell/gtk/gtk_backend.h"
#include "updater/shell_updater.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace qs {

namespace {

// The context is large; it is never built on the first thread's stack.
constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

[[noreturn]] void fail_start(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(101);
}

// The page's commands, the run's end and the steps of an update, served with the context that
// the setup step made.
TextResult<ProgramHandlers> start_program(App& app, const LibrarySteps& library_steps, ShellUpdater& updater) {
  auto context = std::make_shared<const DesktopContext>(QS_TRY(setup_app(app, library_steps)));
  updater.set_event_handler([context](const UpdateEvent& event) { record_update_event(*context->diagnostics, event); });
  return ProgramHandlers{
      .command_handler = [context](Call& call) { return dispatch_page_command(*context, call); },
      .on_run_event = [context](const RunEvent& event) { record_run_event(*context->diagnostics, event); },
  };
}

}  // namespace

void run_desktop(std::vector<std::string> argv, const TestBuild* test_build) {
  Builder builder;
  builder.backend = make_gtk_backend;
  builder.argv = std::move(argv);
  if (test_build != nullptr) builder.automation = test_build->automation;
  builder.on_second_instance = on_second_instance;
  // The updater service runs shell operations of the page, as the clipboard does; its settings
  // come with the packaged context.
  auto updater = std::make_shared<ShellUpdater>(test_build != nullptr ? test_build->trial_moment : nullptr);
  builder.updater = updater;
  builder.setup = [steps = test_build != nullptr ? test_build->library_steps : LibrarySteps(), updater](App& app) {
    return start_program(app, steps, *updater);
  };
  builder.window_listeners.push_back(hide_panel_on_close);

  std::optional<AppContext> context;
  if (auto ran = run_on_thread_with_stack(kContextStackBytes,
                                          [&context] { context = build_app_context(embedded_page_assets()); });
      !ran) {
    fail_start("unable to create thread with 8MiB stack: " + ran.error());
  }
  if (!context) fail_start("The generated application context failed during its creation.");
  if (test_build != nullptr) {
    context->config.updater = test_build->updater;
    if (test_build->version) context->config.version = context->package.version = *test_build->version;
  }

  TextResult<App> app = build(std::move(builder), std::move(*context));
  if (!app) fail_start("could not build quillstacks: " + app.error());
  run(std::move(*app));
}

}  // namespace qs
