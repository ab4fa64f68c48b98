#include "shell/relaunch.h"

#include <spawn.h>

#include <csignal>

#include "platform/os_error.h"

extern char** environ;

namespace qs {

ShellResult<void> relaunch_program(AppState& state, const std::filesystem::path& program) {
  if (state.single_instance) state.single_instance->release();
  std::vector<std::string> args = state.argv;
  if (args.empty()) args.push_back(program.string());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, reset;
  sigemptyset(&none);
  sigemptyset(&reset);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&reset, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &reset);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return std::unexpected(os_error_text(error));
  return {};
}

}  // namespace qs
