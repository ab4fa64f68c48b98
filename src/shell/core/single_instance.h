// The single-instance guard: one desktop instance per user and application identifier. A lock
// file held with flock decides which process is the instance (a killed instance's lock goes with
// it); the instance listens on a Unix socket beside the lock for the hand-over of a later start.
// Both sides check that the other runs under the same user.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/text_result.h"
#include "platform/threads.h"
#include "platform/unique_fd.h"
#include "shell/core/hand_over.h"

namespace qs {

class SingleInstanceGuard {
 public:
  // Holds the lock and listens on the socket from a thread of its own; fails when that thread
  // cannot be started, and then gives everything up again.
  static TextResult<std::unique_ptr<SingleInstanceGuard>> start(UniqueFd lock, UniqueFd listener, UniqueFd stop,
                                                                std::filesystem::path socket_path,
                                                                std::function<void(SecondStart)> deliver);
  // The guard of `identifier` in `folder` that an update's new version takes over from the
  // instance that started it: that instance's lock and listening socket, shared with it. It takes
  // no hand-over until `resume`; a later start waits in the socket's queue meanwhile.
  static TextResult<std::unique_ptr<SingleInstanceGuard>> adopt(const std::filesystem::path& folder,
                                                                std::string_view identifier, UniqueFd lock,
                                                                UniqueFd listener,
                                                                std::function<void(SecondStart)> deliver);
  ~SingleInstanceGuard();
  SingleInstanceGuard(const SingleInstanceGuard&) = delete;
  SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

  // What another process needs to hold and serve the same guard.
  int lock_fd() const { return lock_.get(); }
  int listener_fd() const { return listener_.get(); }

  // Takes no more hand-overs for now; a later start waits in the socket's queue meanwhile.
  void pause();
  // Takes hand-overs again, those waiting first; does nothing when it takes them already. Fails
  // when the listener's thread cannot be started.
  TextResult<void> resume();
  // While shared, another process holds the lock and the socket too (an update's new version,
  // or the instance that started it), and takes hand-overs when this one does not.
  void set_shared(bool shared);

  // Takes no more hand-overs and lets go of the lock: a new process takes the guard at once,
  // with a socket of its own, unless a process that shares it holds on to both. Once released,
  // it does nothing more.
  void release();

 private:
  SingleInstanceGuard(UniqueFd lock, UniqueFd listener, UniqueFd stop, std::filesystem::path socket_path,
                      std::function<void(SecondStart)> deliver);
  void listen();
  // Ends the listener's thread through `signal`, one of the two below.
  void stop_listening(const UniqueFd& signal);

  UniqueFd lock_, listener_;
  UniqueFd stop_, pause_;  // signalled to end the listener at the release, and at a pause
  std::filesystem::path socket_path_;
  std::function<void(SecondStart)> deliver_;
  std::mutex mutex_;  // for the calls from different threads: the main loop's and an update's
  bool released_ = false;
  bool shared_ = false;
  std::optional<JoinableThread> listening_;
};

// The running instance took this start's hand-over.
struct HandedOver {};
// An instance runs, but this start could not hand over to it; why, in a few words without a
// final full stop (the line that says so adds it).
struct NotHandedOver {
  std::string reason;
};

using GuardOutcome = std::variant<std::unique_ptr<SingleInstanceGuard>, HandedOver, NotHandedOver>;

// Takes the guard of `identifier` in `folder`, or hands `own` to the instance that holds it. The
// guard gives each later start's hand-over to `deliver`, on a thread of its own. Fails with a
// text when the folder's lock or socket cannot be used at all.
TextResult<GuardOutcome> take_single_instance_guard(const std::filesystem::path& folder, std::string_view identifier,
                                                    const SecondStart& own, std::function<void(SecondStart)> deliver);

}  // namespace qs
