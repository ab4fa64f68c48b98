#include "main/setup.h"

#include "agent_skill/agent_skill.h"
#include "library/library_error.h"
#include "main/leftovers.h"
#include "main/library_choice.h"
#include "main/library_state.h"
#include "main/library_watcher.h"
#include "main/panel_control.h"
#include "platform/known_folders.h"
#include "platform/text_result.h"
#include "platform/threads.h"
#include "platform/try.h"
#include "shortcut/double_control_shortcut.h"
#include "updater_diagnostics.h"

#include <memory>

namespace qs {

namespace {

std::string started_detail(const SemVer& version) { return "version=" + version_text(version) + " platform=linux"; }

ShortcutActions panel_shortcut_actions(const App& app) {
  return {
      .toggle_panel = [app] { return toggle_panel(app); },
      .show_error =
          [app](const std::string& message) {
            if (std::optional<Window> panel = app.window("main")) panel->emit("shortcut-error", message);
          },
  };
}

}  // namespace

TextResult<DesktopContext> setup_app(App& app, const LibrarySteps& library_steps) {
  auto diagnostics = std::make_shared<UpdaterDiagnostics>(app.log_dir() / "updater.jsonl");
  diagnostics->record_event_or_report("app.started", started_detail(app.context().config.version));

  const LibraryPlaces places = library_places(QS_TRY(local_data_dir()));
  remove_leftovers(places);
  const std::filesystem::path& program = app.program_path();
  const LibraryChoice choice = QS_TRY(with_display_text(choose_library_file(places, program.string())));
  auto library = std::make_shared<LibraryState>(choice.path, choice.copy, library_steps);

  if (auto home = home_dir()) refresh_agent_skill_files(*home, program, library->path, library->copy);

  auto watcher = start_detached_thread([library, app] {
    watch_library_changes(library, [&app] {
      if (std::optional<Window> panel = app.window("main")) panel->emit("library-changed", nullptr);
    });
  });
  if (!watcher) return std::unexpected("Could not start the library watcher: " + watcher.error());
  QS_TRY(start_double_control_shortcut(panel_shortcut_actions(app)));
  QS_TRY(create_panel_tray(app, library->copy));
  return DesktopContext{app, std::move(library), std::move(diagnostics)};
}

}  // namespace qs
