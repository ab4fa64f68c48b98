#include "main/commands.h"

#include "agent_skill/agent_skill.h"
#include "composition/json_writer.h"
#include "library/json_output.h"
#include "main/command_args.h"
#include "main/library_state.h"
#include "main/runtime_info.h"
#include "platform/known_folders.h"
#include "platform/text_result.h"
#include "platform/try.h"
#include "updater_diagnostics.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace qs {

namespace {

// Runs `job` on a blocking worker; the call is answered from a runtime worker with the job's
// result written as JSON, or with its error text unchanged.
template <typename T, typename Job, typename Write>
void answer_from_blocking_worker(const DesktopContext& context, const Call& call, Job job, Write write) {
  context.app.runtime().spawn_blocking<T>(call.command, std::move(job),
                                          [responder = call.responder, write](TextResult<T> done) {
                                            if (!done) return responder.reject(std::move(done).error());
                                            responder.resolve(write(std::move(*done)));
                                          });
}

// The library commands read their values on a runtime worker, then hand the library work on.
TextResult<void> load_library(const DesktopContext& context, const Call& call) {
  answer_from_blocking_worker<LibrarySnapshot>(
      context, call, [library = context.library] { return state_load(*library); },
      [](const LibrarySnapshot& snapshot) { return write_library_json(snapshot); });
  return {};
}

TextResult<void> change_library(const DesktopContext& context, const Call& call) {
  Change change = QS_TRY(read_change_library_args(call));
  answer_from_blocking_worker<ChangeResult>(
      context, call,
      [library = context.library, change = std::move(change)]() mutable {
        return state_apply(*library, std::move(change));
      },
      [](ChangeResult result) { return write_change_result_json(std::move(result)); });
  return {};
}

TextResult<void> compose_draft(const DesktopContext& context, const Call& call) {
  ComposeDraftArgs args = QS_TRY(read_compose_draft_args(call));
  answer_from_blocking_worker<std::string>(
      context, call,
      [library = context.library, args = std::move(args)] {
        return state_compose(*library, args.text, args.blocks, args.chosen);
      },
      [](const std::string& text) {
        std::string out;
        write_json_string(out, text);
        return out;
      });
  return {};
}

// The files it writes may be anything another program left there: they are looked at off the
// main loop.
TextResult<void> install_agent_skill(const DesktopContext& context, const Call& call) {
  // The path taken at the start: once an update or a rebuild has renamed a new file over the
  // program, the system names the running one "... (deleted)".
  answer_from_blocking_worker<std::vector<std::filesystem::path>>(
      context, call,
      [program = context.app.program_path(),
       library = context.library]() -> TextResult<std::vector<std::filesystem::path>> {
        return install_agent_skill_files(QS_TRY(home_dir()), program, library->path, library->copy);
      },
      [](const std::vector<std::filesystem::path>& written) {
        std::string out;
        JsonArrayWriter array(out);
        for (const std::filesystem::path& path : written) write_json_string(array.item(), path.string());
        array.close();
        return out;
      });
  return {};
}

// The four short commands answer at once on the main loop with their JSON text.
TextResult<std::string> runtime_info(const DesktopContext& context, const Call&) {
  return serialize_runtime_info({
      .test_library = context.library->copy == ProgramCopy::Testing,
      .mac_os = false,
      .updater_log_path = context.diagnostics->log_path.string(),
      .app_version = version_text(context.app.context().config.version),
  });
}

TextResult<std::string> quit_app(const DesktopContext& context, const Call&) {
  context.app.exit(0);
  return "null";
}

TextResult<std::string> restart_app(const DesktopContext& context, const Call&) {
  context.diagnostics->record_event_or_report("restart.requested", std::nullopt);
  context.app.restart();
  return "null";
}

// Only a page on a platform with a native title bar region needs it; the numbers go unused.
TextResult<std::string> set_drag_region(const DesktopContext&, const Call& call) {
  QS_TRY(read_set_drag_region_args(call));
  return "null";
}

// Taken on the main loop, in the order the page sends them, and answered once written.
TextResult<void> updater_trace(const DesktopContext& context, const Call& call) {
  const UpdaterTraceArgs args = QS_TRY(read_updater_trace_args(call));
  context.diagnostics->record_event(args.event, args.detail, [responder = call.responder](TextResult<void> recorded) {
    if (!recorded) return responder.reject(std::move(recorded).error());
    responder.resolve("null");
  });
  return {};
}

struct StartedCommand {
  std::string_view name;
  TextResult<void> (*start)(const DesktopContext&, const Call&);
};

struct ShortCommand {
  std::string_view name;
  TextResult<std::string> (*run)(const DesktopContext&, const Call&);
};

// Read on a runtime worker, then started there.
constexpr std::array<StartedCommand, 4> kWorkerCommands{{
    {"load_library", load_library},
    {"change_library", change_library},
    {"compose_draft", compose_draft},
    {"install_agent_skill", install_agent_skill},
}};

// Read and started on the main loop.
constexpr std::array<StartedCommand, 1> kMainLoopCommands{{
    {"updater_trace", updater_trace},
}};

constexpr std::array<ShortCommand, 4> kShortCommands{{
    {"runtime_info", runtime_info},
    {"quit_app", quit_app},
    {"restart_app", restart_app},
    {"set_drag_region", set_drag_region},
}};

}  // namespace

bool dispatch_page_command(const DesktopContext& context, Call& call) {
  for (const StartedCommand& command : kWorkerCommands) {
    if (call.command != command.name) continue;
    // The arguments, which may be the whole library's size, are read on the task's worker too.
    context.app.runtime().spawn([context, call = std::move(call), start = command.start]() mutable {
      if (auto read = read_call_args(call); !read) return call.responder.reject(std::move(read).error());
      if (auto started = start(context, call); !started) call.responder.reject(std::move(started).error());
    });
    return true;
  }
  for (const StartedCommand& command : kMainLoopCommands) {
    if (call.command != command.name) continue;
    if (auto read = read_call_args(call); !read) {
      call.responder.reject(std::move(read).error());
    } else if (auto started = command.start(context, call); !started) {
      call.responder.reject(std::move(started).error());
    }
    return true;
  }
  for (const ShortCommand& command : kShortCommands) {
    if (call.command != command.name) continue;
    auto read = read_call_args(call);
    call.responder.answer(read ? command.run(context, call) : std::unexpected(std::move(read).error()));
    return true;
  }
  return false;
}

}  // namespace qs
