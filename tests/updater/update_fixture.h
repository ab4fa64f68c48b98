// Throwaway signing material and a loopback HTTPS server for the updater's tests, made when the
// tests run: a certificate authority with a server certificate for 127.0.0.1, a minisign key pair,
// tests/test_support/update_server.py serving a folder, and tests/test_support/connect_proxy.py to
// reach it through.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"

extern char** environ;

namespace qs {

// Runs the program (found on PATH) to its end; its exit status, or -1 when it did not start.
inline int run_program(std::vector<std::string> args, int stdin_fd = -1, int stdout_fd = -1, pid_t* started = nullptr) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd, STDIN_FILENO);
  if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  if (started != nullptr) {
    *started = pid;
    return 0;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

inline std::string to_base64(std::string_view bytes) {
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);
  return text;
}

class SigningMaterial {
 public:
  SigningMaterial() {
    if (run_program({"bash", QS_MAKE_UPDATE_KEYS, dir_.path().string(), "127.0.0.1"}) != 0) std::abort();
  }
  std::string file(const char* name) const { return dir_.file(name); }
  // The public key as the packaged configuration holds it.
  std::string public_key() const { return to_base64(*read_file_bytes(file("minisign.pub"))); }
  // The text of the signature file made for `path` with the trusted comment, prehashed unless
  // `legacy`.
  std::string sign(const std::string& path, const std::string& trusted_comment = "quillstacks 1.15.0",
                   bool legacy = false, const char* secret_key = nullptr) const {
    std::vector<std::string> args{"minisign", "-S",           "-s", secret_key ? secret_key : file("minisign.key"),
                                  "-m",       path,           "-x", path + ".minisig",
                                  "-t",       trusted_comment};
    if (legacy) args.push_back("-l");
    if (run_program(args) != 0) std::abort();
    return *read_file_bytes(path + ".minisig");
  }

 private:
  TempDir dir_;
};

// A python helper of the tests, started with `args`: it writes the port it listens on as its
// first line of output and ends when its standard input closes.
class LoopbackHelper {
 public:
  explicit LoopbackHelper(std::vector<std::string> args) {
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) std::abort();
    args.insert(args.begin(), QS_PYTHON);
    if (run_program(std::move(args), input[0], output[1], &pid_) != 0) std::abort();
    close(input[0]);
    close(output[1]);
    input_ = input[1];
    output_ = output[0];
    std::string line;
    char c = 0;
    while (read(output_, &c, 1) == 1 && c != '\n') line.push_back(c);
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) std::abort();
  }
  ~LoopbackHelper() {
    close(input_);  // the helper ends when its input closes
    close(output_);
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  LoopbackHelper(const LoopbackHelper&) = delete;
  LoopbackHelper& operator=(const LoopbackHelper&) = delete;

  int port() const { return port_; }

  // What it has written after the port line up to now, read without waiting for more.
  std::string output_so_far() const {
    fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(output_, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    return text;
  }

 private:
  pid_t pid_ = 0;
  int input_ = -1;
  int output_ = -1;
  int port_ = 0;
};

// Serves `root` over HTTPS on 127.0.0.1 with the material's server certificate.
class UpdateServer {
 public:
  UpdateServer(const SigningMaterial& material, const std::string& root)
      : helper_({QS_UPDATE_SERVER, "--cert", material.file("server.pem"), "--key", material.file("server.key"),
                 "--root", root}) {}

  std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(helper_.port()) + path;
  }

 private:
  LoopbackHelper helper_;
};

// tests/test_support/connect_proxy.py: tunnels CONNECT requests to loopback addresses.
class ConnectProxy {
 public:
  ConnectProxy() : helper_({QS_CONNECT_PROXY}) {}

  std::string url() const { return "http://127.0.0.1:" + std::to_string(helper_.port()); }
  // A line "CONNECT <host>:<port>" for each tunnel it has opened, written before it answers.
  std::string tunnels() const { return helper_.output_so_far(); }

 private:
  LoopbackHelper helper_;
};

}  // namespace qs
