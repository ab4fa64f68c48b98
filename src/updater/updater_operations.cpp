// The updater's operations for the page. A check that finds a newer version leaves the update
// with the updater under an id; the page downloads and installs it by that id and may release it.
// The network and the disk are used on blocking workers; the held updates are kept on the main
// loop. A download reports its progress as events of the name the page gives:
//   {"event": "Started", "data": {"contentLength": <bytes or null>}}
//   {"event": "Progress", "data": {"chunkLength": <bytes>}}
//   {"event": "Finished"}
#include "updater/updater_operations.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/text_result.h"
#include "platform/try.h"
#include "shell/core/call_args.h"
#include "updater/update_trial.h"
#include "updater/updater.h"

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

TextResult<std::shared_ptr<HeldUpdate>> held_update(const UpdaterState& updater, const Call& call) {
  const std::int64_t id = QS_TRY(int64_arg(call, "rid"));
  const auto found = updater.updates.find(id);
  if (found == updater.updates.end()) {
    return std::unexpected("No update with the id " + std::to_string(id) + " is held.");
  }
  if (found->second->busy) return std::unexpected(std::string("The update is being downloaded or installed already."));
  return found->second;
}

// Gathers the pieces of a download into progress events for the page.
class ProgressEvents {
 public:
  ProgressEvents(UpdaterHost host, std::string event) : host_(std::move(host)), event_(std::move(event)) {}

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
  void send(json payload) const { host_.emit(event_, std::move(payload)); }

  UpdaterHost host_;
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
void run_blocking(UpdaterState& updater, const UpdaterHost& host, std::string task,
                  std::move_only_function<TextResult<T>()> job,
                  std::move_only_function<void(UpdaterState&, const UpdaterHost&, TextResult<T>)> then) {
  host.runtime().spawn_blocking<T>(
      std::move(task), std::move(job),
      [self = updater.shared_from_this(), host, then = std::move(then)](TextResult<T> outcome) mutable {
        host.post([self, host, then = std::move(then), outcome = std::move(outcome)]() mutable {
          then(*self, host, std::move(outcome));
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

void record(const UpdaterState& updater, const Attempt& attempt, UpdateStep step, std::string reason = {}) {
  if (!updater.on_update_event) return;
  updater.on_update_event(UpdateEvent{step, attempt.held->update.current_version, attempt.held->update.version,
                                      std::move(reason), attempt.trial.pid});
}

// The new version is not to stay: its file goes, and this program has its guard and window back.
void keep_this_version(UpdaterState& updater, const UpdaterHost& host, const std::shared_ptr<Attempt>& attempt,
                       std::string failure) {
  end_update_trial(attempt->trial);
  ::unlink(attempt->staged.path.c_str());
  host.share_guard(false);
  if (TextResult<void> resumed = host.resume_hand_overs(); !resumed) {
    std::fprintf(stderr, "%s\n", resumed.error().c_str());
  }
  host.take_window_back(attempt->place);
  record(updater, *attempt, UpdateStep::RolledBack, failure);
  attempt->held->busy = false;
  attempt->responder.reject(std::move(failure));
}

// Waits on a blocking worker for what the new version says next, then goes on on the main loop.
void hear_trial(UpdaterState& updater, const UpdaterHost& host, const std::shared_ptr<Attempt>& attempt,
                void (*then)(UpdaterState&, const UpdaterHost&, const std::shared_ptr<Attempt>&, TrialWord)) {
  run_blocking<TrialWord>(
      updater, host, "updater.trial",
      [attempt, wait = host.context().config.updater.start_confirmation_wait]() -> TextResult<TrialWord> {
        return await_trial_word(attempt->trial, wait);
      },
      [attempt, then](UpdaterState& updater, const UpdaterHost& host, TextResult<TrialWord> word) {
        then(updater, host, attempt, word ? std::move(*word) : TrialWord{});
      });
}

// The new version says that its file is in the program's place, and this program ends; or it
// ends before that, and the program file is put back as it was should the new one have put its
// own there already.
void on_installed(UpdaterState& updater, const UpdaterHost& host, const std::shared_ptr<Attempt>& attempt,
                  TrialWord word) {
  if (word.kind == TrialWord::Kind::Installed) return host.exit_leaving_unanswered(attempt->responder);
  end_update_trial(attempt->trial);
  const std::string failure = word.kind == TrialWord::Kind::NotInstalled ? word.reason : kNotStarted;
  if (!is_in_place(attempt->staged, host.program_path())) return keep_this_version(updater, host, attempt, failure);
  run_blocking<void>(
      updater, host, "updater.putBack", [program = host.program_path()] { return put_back_running_program(program); },
      [attempt, failure](UpdaterState& updater, const UpdaterHost& host, TextResult<void> put_back) {
        keep_this_version(updater, host, attempt, put_back ? failure : failure + " " + put_back.error());
      });
}

// The new version has come up: this program stops taking hand-overs, hides its window and hands
// the new one its place.
void on_confirmed(UpdaterState& updater, const UpdaterHost& host, const std::shared_ptr<Attempt>& attempt,
                  TrialWord word) {
  if (word.kind != TrialWord::Kind::Confirmed) return keep_this_version(updater, host, attempt, kNotStarted);
  host.pause_hand_overs();
  attempt->place = host.hand_window_over();
  if (!hand_window_to_trial(attempt->trial, attempt->place)) {
    return keep_this_version(updater, host, attempt, kNotStarted);
  }
  hear_trial(updater, host, attempt, on_installed);
}

// This program stays the instance until the new version has come up and taken over: it shares
// its guard and its hold on the update file with the new version, which goes on by itself should
// this program end.
void try_new_version(UpdaterState& updater, const UpdaterHost& host, const std::shared_ptr<Attempt>& attempt) {
  record(updater, *attempt, UpdateStep::Staged);
  const GuardHandles guard = host.guard_handles();
  TextResult<UpdateTrial> started =
      start_update_trial(host.argv(), attempt->staged.path,
                         TrialHandover{host.program_path(), attempt->held->update.current_version,
                                       attempt->staged.lock.get(), guard.lock, guard.listener});
  if (!started) return keep_this_version(updater, host, attempt, kNotStarted);
  host.share_guard(true);
  attempt->trial = std::move(*started);
  record(updater, *attempt, UpdateStep::TrialStarted);
  hear_trial(updater, host, attempt, on_confirmed);
}

OperationAnswer updater_check(UpdaterState& updater, const UpdaterHost& host, const Call& call) {
  const std::chrono::milliseconds timeout = QS_TRY(timeout_arg(call));
  run_blocking<std::optional<AvailableUpdate>>(
      updater, host, "updater.check",
      [config = host.context().config.updater, running = host.context().config.version, timeout] {
        return check_for_update(config, running, timeout);
      },
      [responder = call.responder](UpdaterState& updater, const UpdaterHost&,
                                   TextResult<std::optional<AvailableUpdate>> found) {
        if (!found) return responder.reject(std::move(found).error());
        if (!*found) return responder.resolve("null");
        const std::int64_t id = ++updater.last_update_id;
        const json answer = update_json(id, **found);
        updater.updates.emplace(id, std::make_shared<HeldUpdate>(HeldUpdate{std::move(**found), nullptr, false}));
        responder.resolve(answer.dump());
      });
  return kAnswersLater;
}

OperationAnswer updater_download(UpdaterState& updater, const UpdaterHost& host, const Call& call) {
  const std::shared_ptr<HeldUpdate> held = QS_TRY(held_update(updater, call));
  const std::chrono::milliseconds timeout = QS_TRY(timeout_arg(call));
  std::string event = QS_TRY(string_arg(call, "event"));
  held->busy = true;
  auto events = std::make_shared<ProgressEvents>(host, std::move(event));
  run_blocking<std::string>(
      updater, host, "updater.download",
      [config = host.context().config.updater, update = held->update, events, timeout] {
        const DownloadReceiver receiver{
            [&](std::optional<std::uint64_t> length) { events->started(length); },
            [&](std::uint64_t bytes) { events->progress(bytes); },
            [&] { events->finished(); },
        };
        return download_update(config, update, receiver, timeout);
      },
      [responder = call.responder, held](UpdaterState&, const UpdaterHost&, TextResult<std::string> package) {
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
OperationAnswer updater_install(UpdaterState& updater, const UpdaterHost& host, const Call& call) {
  const std::shared_ptr<HeldUpdate> held = QS_TRY(held_update(updater, call));
  if (!held->package) return std::unexpected(std::string("The update has not been downloaded yet."));
  held->busy = true;
  run_blocking<HeldFile>(
      updater, host, "updater.install",
      [program = host.program_path(), package = held->package] { return stage_update(program, *package); },
      [responder = call.responder, held](UpdaterState& updater, const UpdaterHost& host, TextResult<HeldFile> staged) {
        if (!staged) {
          held->busy = false;
          return responder.reject(std::move(staged).error());
        }
        auto attempt = std::make_shared<Attempt>();
        attempt->held = held;
        attempt->responder = responder;
        attempt->staged = std::move(*staged);
        try_new_version(updater, host, attempt);
      });
  return kAnswersLater;
}

OperationAnswer resources_close(UpdaterState& updater, const UpdaterHost&, const Call& call) {
  updater.updates.erase(QS_TRY(int64_arg(call, "rid")));
  return kNullAnswer;
}

struct UpdaterOperation {
  std::string_view name;  // as the page names it after "shell:"
  OperationAnswer (*run)(UpdaterState&, const UpdaterHost&, const Call&);
};

constexpr UpdaterOperation kOperations[] = {
    {"resources.close", resources_close},
    {"updater.check", updater_check},
    {"updater.download", updater_download},
    {"updater.install", updater_install},
};

constexpr auto kOperationNames = operation_names(kOperations);

}  // namespace

std::span<const std::string_view> updater_operation_names() { return kOperationNames; }

OperationAnswer run_updater_operation(UpdaterState& updater, const UpdaterHost& host, std::string_view operation,
                                      const Call& call) {
  return std::ranges::find(kOperations, operation, &UpdaterOperation::name)->run(updater, host, call);
}

}  // namespace qs
