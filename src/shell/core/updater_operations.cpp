// The updater's operations for the page. A check that finds a newer version leaves the update
// with the shell under an id; the page downloads and installs it by that id and may release it.
// The network and the disk are used on blocking workers; the held updates are kept on the main
// loop. A download reports its progress as events of the name the page gives:
//   {"event": "Started", "data": {"contentLength": <bytes or null>}}
//   {"event": "Progress", "data": {"chunkLength": <bytes>}}
//   {"event": "Finished"}
#include "shell/core/updater_operations.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <utility>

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

// One installation: the staged update file, the new version on trial from it, and the window's
// place while the new version has it.
struct Attempt {
  std::shared_ptr<HeldUpdate> held;
  Responder responder;
  HeldFile staged;
  UpdateTrial trial;
  PanelPlace place;
};

void record(ShellState& state, const Attempt& attempt, UpdateStep step, std::string reason = {}) {
  if (!state.on_update_event) return;
  state.on_update_event(UpdateEvent{step, attempt.held->update.current_version, attempt.held->update.version,
                                    std::move(reason), attempt.trial.pid});
}

// The new version is not to stay: its file goes, and this program has its guard and window back.
void keep_this_version(ShellState& state, const std::shared_ptr<Attempt>& attempt, std::string failure) {
  end_update_trial(attempt->trial);
  ::unlink(attempt->staged.path.c_str());
  if (state.single_instance) {
    state.single_instance->set_shared(false);
    if (TextResult<void> resumed = state.single_instance->resume(); !resumed) {
      std::fprintf(stderr, "%s\n", resumed.error().c_str());
    }
  }
  if (std::exchange(state.window_handed_over, false)) place_window(state, attempt->place);
  record(state, *attempt, UpdateStep::RolledBack, failure);
  attempt->held->busy = false;
  attempt->responder.reject(std::move(failure));
}

// Waits on a blocking worker for what the new version says next, then goes on on the main loop.
void hear_trial(ShellState& state, const std::shared_ptr<Attempt>& attempt,
                void (*then)(ShellState&, const std::shared_ptr<Attempt>&, TrialWord)) {
  run_blocking<TrialWord>(
      state, "updater.trial",
      [attempt, wait = state.context.config.updater.start_confirmation_wait]() -> TextResult<TrialWord> {
        return await_trial_word(attempt->trial, wait);
      },
      [attempt, then](ShellState& state, TextResult<TrialWord> word) {
        then(state, attempt, word ? std::move(*word) : TrialWord{});
      });
}

// The new version says that its file is in the program's place, and this program ends; or it
// ends before that, and the program file is put back as it was should the new one have put its
// own there already.
void on_installed(ShellState& state, const std::shared_ptr<Attempt>& attempt, TrialWord word) {
  if (word.kind == TrialWord::Kind::Installed) {
    state.calls_ended_by_exit.push_back(attempt->responder);
    return request_exit(state, 0);
  }
  end_update_trial(attempt->trial);
  const std::string failure = word.kind == TrialWord::Kind::NotInstalled ? word.reason : kNotStarted;
  if (!is_in_place(attempt->staged, state.program_path)) return keep_this_version(state, attempt, failure);
  run_blocking<void>(
      state, "updater.putBack", [program = state.program_path] { return put_back_running_program(program); },
      [attempt, failure](ShellState& state, TextResult<void> put_back) {
        keep_this_version(state, attempt, put_back ? failure : failure + " " + put_back.error());
      });
}

// The new version has come up: this program stops taking hand-overs, hides its window and hands
// the new one its place.
void on_confirmed(ShellState& state, const std::shared_ptr<Attempt>& attempt, TrialWord word) {
  if (word.kind != TrialWord::Kind::Confirmed) return keep_this_version(state, attempt, kNotStarted);
  if (state.single_instance) state.single_instance->pause();
  const PixelRect frame = state.engine.frame();
  const PixelSize inner = state.engine.inner_size();
  attempt->place = PanelPlace{state.engine.is_visible(), frame.x, frame.y, inner.width, inner.height};
  state.window_handed_over = true;
  state.engine.hide();
  // Hidden on the screen before the new version shows its window.
  state.engine.sync();
  if (!hand_window_to_trial(attempt->trial, attempt->place)) return keep_this_version(state, attempt, kNotStarted);
  hear_trial(state, attempt, on_installed);
}

// This program stays the instance until the new version has come up and taken over: it shares
// its guard and its hold on the update file with the new version, which goes on by itself should
// this program end.
void try_new_version(ShellState& state, const std::shared_ptr<Attempt>& attempt) {
  record(state, *attempt, UpdateStep::Staged);
  SingleInstanceGuard* guard = state.single_instance.get();
  TextResult<UpdateTrial> started = start_update_trial(
      state.argv, attempt->staged.path,
      TrialHandover{state.program_path, attempt->held->update.current_version, attempt->staged.lock.get(),
                    guard != nullptr ? guard->lock_fd() : -1, guard != nullptr ? guard->listener_fd() : -1});
  if (!started) return keep_this_version(state, attempt, kNotStarted);
  if (guard != nullptr) guard->set_shared(true);
  attempt->trial = std::move(*started);
  record(state, *attempt, UpdateStep::TrialStarted);
  hear_trial(state, attempt, on_confirmed);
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

// Writes the verified package beside the program file and starts it as the new version (see
// update_trial.h). Once the new version has come up, taken over and put its file in the program's
// place, this program ends through its normal exit; the call is then never answered. A package
// that is no program for this system is refused before anything is written; a new version that
// does not come up, or ends before its file is in place, is ended and its file removed, and this
// program goes on as the instance: the call fails.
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
        auto attempt = std::make_shared<Attempt>();
        attempt->held = held;
        attempt->responder = responder;
        attempt->staged = std::move(*staged);
        try_new_version(state, attempt);
      });
  return kAnswersLater;
}

OperationAnswer resources_close(ShellState& state, const Call& call) {
  state.updates.erase(QS_TRY(int64_arg(call, "rid")));
  return kNullAnswer;
}

}  // namespace qs
