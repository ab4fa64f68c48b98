// The updater's operations for the page. A check that finds a newer version leaves the update
// with the shell under an id; the page downloads and installs it by that id and may release it.
// The network and the disk are used on blocking workers; the held updates are kept on the main
// loop. A download reports its progress as events of the name the page gives:
//   {"event": "Started", "data": {"contentLength": <bytes or null>}}
//   {"event": "Progress", "data": {"chunkLength": <bytes>}}
//   {"event": "Finished"}
#include "shell/core/updater_operations.h"

#include <cmath>

#include "platform/text_result.h"
#include "platform/try.h"
#include "shell/core/call_args.h"
#include "shell/core/shell_state.h"
#include "shell/core/update_trial.h"
#include "shell/core/updater.h"

namespace qs {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Progress goes to the page in pieces of at least this size, or this often, not per network read.
constexpr std::uint64_t kProgressBytes = 256 * 1024;
constexpr Clock::duration kProgressInterval = std::chrono::milliseconds(100);

TextResult<std::chrono::milliseconds> timeout_arg(const Call& call) {
  const double ms = QS_TRY(number_arg(call, "timeout"));
  if (!std::isfinite(ms) || ms < 1 || ms > 24.0 * 60 * 60 * 1000) {
    return std::unexpected(invalid_argument_text(call, "timeout", "a time in milliseconds above 0 was expected"));
  }
  return std::chrono::milliseconds(std::llround(ms));
}

TextResult<std::shared_ptr<HeldUpdate>> held_update(const ShellState& state, const Call& call) {
  const std::int64_t id = QS_TRY(int64_arg(call, "rid"));
  const auto found = state.updates.find(id);
  if (found == state.updates.end()) return std::unexpected("No update with the id " + std::to_string(id) + " is held.");
  if (found->second->busy) return std::unexpected(std::string("The update is being downloaded or installed already."));
  return found->second;
}

// Gathers the pieces of a download into progress events for the page.
class ProgressEvents {
 public:
  ProgressEvents(std::shared_ptr<ShellState> state, std::string event)
      : state_(std::move(state)), event_(std::move(event)) {}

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
  void send(json payload) const { emit_event(state_, event_, std::move(payload)); }

  std::shared_ptr<ShellState> state_;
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
void run_blocking(ShellState& state, std::string task, std::move_only_function<TextResult<T>()> job,
                  std::move_only_function<void(ShellState&, TextResult<T>)> then) {
  using Outcome = TextResult<T>;
  state.runtime.spawn_blocking<Outcome>(
      std::move(task), std::move(job),
      [self = state.shared_from_this(), then = std::move(then)](TextResult<Outcome> done) mutable {
        Outcome outcome = done ? std::move(*done) : Outcome(std::unexpected(std::move(done).error()));
        self->engine.post([self, then = std::move(then), outcome = std::move(outcome)]() mutable {
          then(*self, std::move(outcome));
        });
      });
}

constexpr char kNotStarted[] = "the new version did not start.";

// The new version is not to stay: its file goes, and this program is the instance again.
void keep_this_version(ShellState& state, const Responder& responder, HeldUpdate& held, const HeldFile& staged,
                       std::string failure) {
  ::unlink(staged.path.c_str());
  take_single_instance_again(state);
  held.busy = false;
  responder.reject(std::move(failure));
}

// This program gives up being the instance for the new version's start, and takes the guard back
// when the new version does not come up.
void try_new_version(ShellState& state, const Responder& responder, const std::shared_ptr<HeldUpdate>& held,
                     HeldFile staged) {
  if (state.single_instance) state.single_instance->release();
  TextResult<UpdateTrial> started = start_update_trial(state.argv, staged.path);
  if (!started) return keep_this_version(state, responder, *held, staged, kNotStarted);
  auto trial = std::make_shared<UpdateTrial>(std::move(*started));
  run_blocking<bool>(
      state, "updater.trial",
      [trial, wait = state.context.config.updater.start_confirmation_wait]() -> TextResult<bool> {
        return await_update_trial(*trial, wait);
      },
      [responder, held, staged = std::move(staged), trial](ShellState& state, TextResult<bool> confirmed) {
        std::string failure = kNotStarted;
        if (confirmed && *confirmed) {
          TextResult<void> placed = put_update_in_place(staged, state.program_path);
          if (placed) {
            state.calls_ended_by_exit.push_back(responder);
            return request_exit(state, 0);
          }
          failure = std::move(placed).error();
        }
        end_update_trial(*trial);
        keep_this_version(state, responder, *held, staged, std::move(failure));
      });
}

}  // namespace

OperationAnswer updater_check(ShellState& state, const Call& call) {
  const std::chrono::milliseconds timeout = QS_TRY(timeout_arg(call));
  run_blocking<std::optional<AvailableUpdate>>(
      state, "updater.check",
      [config = state.context.config.updater, running = state.context.config.version, timeout] {
        return check_for_update(config, running, timeout);
      },
      [responder = call.responder](ShellState& state, TextResult<std::optional<AvailableUpdate>> found) {
        if (!found) return responder.reject(std::move(found).error());
        if (!*found) return responder.resolve("null");
        const std::int64_t id = ++state.last_update_id;
        const json answer = update_json(id, **found);
        state.updates.emplace(id, std::make_shared<HeldUpdate>(HeldUpdate{std::move(**found), nullptr, false}));
        responder.resolve(answer.dump());
      });
  return kAnswersLater;
}

OperationAnswer updater_download(ShellState& state, const Call& call) {
  const std::shared_ptr<HeldUpdate> held = QS_TRY(held_update(state, call));
  const std::chrono::milliseconds timeout = QS_TRY(timeout_arg(call));
  std::string event = QS_TRY(string_arg(call, "event"));
  held->busy = true;
  auto events = std::make_shared<ProgressEvents>(state.shared_from_this(), std::move(event));
  run_blocking<std::string>(
      state, "updater.download",
      [config = state.context.config.updater, update = held->update, events, timeout] {
        const DownloadReceiver receiver{
            [&](std::optional<std::uint64_t> length) { events->started(length); },
            [&](std::uint64_t bytes) { events->progress(bytes); },
            [&] { events->finished(); },
        };
        return download_update(config, update, receiver, timeout);
      },
      [responder = call.responder, held](ShellState&, TextResult<std::string> package) {
        held->busy = false;
        if (!package) return responder.reject(std::move(package).error());
        held->package = std::make_shared<const std::string>(std::move(*package));
        responder.resolve(kNullAnswer);
      });
  return kAnswersLater;
}

// Writes the verified package beside the program file and starts it as the new version, which
// becomes the instance. Once it has confirmed its start, it is put in the program's place and this
// program ends through its normal exit; the call is then never answered. A package that is no
// program for this system is refused before anything is written; a new version that does not
// come up is ended and its file removed, and this program goes on as the instance: the call fails.
OperationAnswer updater_install(ShellState& state, const Call& call) {
  const std::shared_ptr<HeldUpdate> held = QS_TRY(held_update(state, call));
  if (!held->package) return std::unexpected(std::string("The update has not been downloaded yet."));
  held->busy = true;
  run_blocking<HeldFile>(
      state, "updater.install",
      [program = state.program_path, package = held->package] { return stage_update(program, *package); },
      [responder = call.responder, held](ShellState& state, TextResult<HeldFile> staged) {
        if (!staged) {
          held->busy = false;
          return responder.reject(std::move(staged).error());
        }
        try_new_version(state, responder, held, std::move(*staged));
      });
  return kAnswersLater;
}

OperationAnswer resources_close(ShellState& state, const Call& call) {
  state.updates.erase(QS_TRY(int64_arg(call, "rid")));
  return kNullAnswer;
}

}  // namespace qs
