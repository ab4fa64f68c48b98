// The updater's operations for the page. A check that finds a newer version leaves the update
// with the shell under an id; the page downloads and installs it by that id and may release it.
// The network and the disk are used on blocking workers; the held updates are kept on the main
// loop. A download reports its progress as events of the name the page gives:
//   {"event": "Started", "data": {"contentLength": <bytes or null>}}
//   {"event": "Progress", "data": {"chunkLength": <bytes>}}
//   {"event": "Finished"}
#include <cmath>

#include "platform/try.h"
#include "shell/app_state.h"
#include "shell/call_args.h"
#include "shell/relaunch.h"
#include "shell/updater.h"

namespace qs {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Progress goes to the page in pieces of at least this size, or this often, not per network read.
constexpr std::uint64_t kProgressBytes = 256 * 1024;
constexpr Clock::duration kProgressInterval = std::chrono::milliseconds(100);

std::expected<std::chrono::milliseconds, std::string> timeout_arg(const Call& call) {
  const double ms = QS_TRY(number_arg(call, "timeout"));
  if (!std::isfinite(ms) || ms < 1 || ms > 24.0 * 60 * 60 * 1000) {
    return std::unexpected(invalid_argument_text(call, "timeout", "a time in milliseconds above 0 was expected"));
  }
  return std::chrono::milliseconds(std::llround(ms));
}

std::expected<std::shared_ptr<HeldUpdate>, std::string> held_update(const AppState& state, const Call& call) {
  const std::int64_t id = QS_TRY(int64_arg(call, "rid"));
  const auto found = state.updates.find(id);
  if (found == state.updates.end()) return std::unexpected("No update with the id " + std::to_string(id) + " is held.");
  if (found->second->busy) return std::unexpected(std::string("The update is being downloaded or installed already."));
  return found->second;
}

// Gathers the pieces of a download into progress events for the page.
class ProgressEvents {
 public:
  ProgressEvents(Window window, std::string event) : window_(std::move(window)), event_(std::move(event)) {}

  void started(std::optional<std::uint64_t> length) {
    send({{"event", "Started"}, {"data", {{"contentLength", length ? json(*length) : json(nullptr)}}}});
  }
  void progress(std::uint64_t bytes) {
    pending_ += bytes;
    if (pending_ >= kProgressBytes || Clock::now() - last_sent_ >= kProgressInterval) flush();
  }
  void finished() {
    flush();
    send({{"event", "Finished"}});
  }

 private:
  void flush() {
    if (pending_ == 0) return;
    send({{"event", "Progress"}, {"data", {{"chunkLength", pending_}}}});
    pending_ = 0;
    last_sent_ = Clock::now();
  }
  void send(json payload) const { window_.emit(event_, std::move(payload)); }

  Window window_;
  std::string event_;
  std::uint64_t pending_ = 0;
  Clock::time_point last_sent_ = Clock::now();
};

json update_json(std::int64_t id, const AvailableUpdate& update) {
  return {{"rid", id},
          {"version", update.version},
          {"currentVersion", update.current_version},
          {"body", update.body ? json(*update.body) : json(nullptr)}};
}

// Runs the job on a blocking worker and `then` with its outcome on the main loop.
template <typename T>
void run_blocking(AppState& state, std::string task, std::move_only_function<std::expected<T, std::string>()> job,
                  std::move_only_function<void(AppState&, std::expected<T, std::string>)> then) {
  using Outcome = std::expected<T, std::string>;
  state.runtime.spawn_blocking<Outcome>(
      std::move(task), std::move(job),
      [self = state.shared_from_this(), then = std::move(then)](std::expected<Outcome, std::string> done) mutable {
        Outcome outcome = done ? std::move(*done) : Outcome(std::unexpected(std::move(done).error()));
        post_to_main_loop([self, then = std::move(then), outcome = std::move(outcome)]() mutable {
          then(*self, std::move(outcome));
        });
      });
}

}  // namespace

void updater_check(AppState& state, const Call& call) {
  auto timeout = timeout_arg(call);
  if (!timeout) return call.responder.reject(timeout.error());
  run_blocking<std::optional<AvailableUpdate>>(
      state, "updater.check",
      [config = state.context.config.updater, running = state.context.config.version, timeout = *timeout] {
        return check_for_update(config, running, timeout);
      },
      [responder = call.responder](AppState& state, std::expected<std::optional<AvailableUpdate>, std::string> found) {
        if (!found) return responder.reject(std::move(found).error());
        if (!*found) return responder.resolve("null");
        const std::int64_t id = ++state.last_update_id;
        const json answer = update_json(id, **found);
        state.updates.emplace(id, std::make_shared<HeldUpdate>(HeldUpdate{std::move(**found), nullptr, false}));
        responder.resolve(answer.dump());
      });
}

void updater_download(AppState& state, const Call& call) {
  auto held = held_update(state, call);
  auto timeout = timeout_arg(call);
  auto event = string_arg(call, "event");
  if (!held) return call.responder.reject(held.error());
  if (!timeout) return call.responder.reject(timeout.error());
  if (!event) return call.responder.reject(event.error());
  (*held)->busy = true;
  auto events = std::make_shared<ProgressEvents>(Window(state.shared_from_this(), state.window_config->label),
                                                 std::move(*event));
  run_blocking<std::string>(
      state, "updater.download",
      [config = state.context.config.updater, update = (*held)->update, events, timeout = *timeout] {
        const DownloadReceiver receiver{
            [&](std::optional<std::uint64_t> length) { events->started(length); },
            [&](std::uint64_t bytes) { events->progress(bytes); },
            [&] { events->finished(); },
        };
        return download_update(config, update, receiver, timeout);
      },
      [responder = call.responder, held = *held](AppState&, std::expected<std::string, std::string> package) {
        held->busy = false;
        if (!package) return responder.reject(std::move(package).error());
        held->package = std::make_shared<const std::string>(std::move(*package));
        responder.resolve("null");
      });
}

// Puts the verified package in place of the program file, then ends the program through its
// normal exit and starts the new file; the call is then never answered. When the new file cannot
// be started the program keeps running and answers {"restartError": <text>}.
void updater_install(AppState& state, const Call& call) {
  auto held = held_update(state, call);
  if (!held) return call.responder.reject(held.error());
  if (!(*held)->package) return call.responder.reject(std::string("The update has not been downloaded yet."));
  (*held)->busy = true;
  run_blocking<void>(
      state, "updater.install",
      [program = state.program_path, package = (*held)->package] { return install_update(program, *package); },
      [responder = call.responder, held = *held](AppState& state, std::expected<void, std::string> installed) {
        held->busy = false;
        if (!installed) return responder.reject(std::move(installed).error());
        if (ShellResult<void> started = relaunch_program(state, state.program_path); !started) {
          return responder.resolve(json{{"restartError", started.error()}}.dump());
        }
        state.calls_ended_by_exit.push_back(responder);
        request_exit(state, 0);
      });
}

void resources_close(AppState& state, const Call& call) {
  auto id = int64_arg(call, "rid");
  if (!id) return call.responder.reject(id.error());
  state.updates.erase(*id);
  call.responder.resolve("null");
}

}  // namespace qs
