// The updater service: asks the update feed whether a newer version is offered, fetches its
// package and verifies its minisign signature against the packaged key, and puts a verified
// package in place of the program file. Every call blocks: run them off the main loop.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/app_context.h"

namespace qs {

inline constexpr std::uint64_t kFeedMaxBytes = 1024 * 1024;
inline constexpr std::uint64_t kPackageMaxBytes = 256 * 1024 * 1024;

struct AvailableUpdate {
  std::string version;          // offered
  std::string current_version;  // running
  std::optional<std::string> body;
  std::string package_url;
  std::string signature;  // the text of the package's .minisig file
};

struct DownloadReceiver {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::uint64_t bytes)> progress;
  std::function<void()> finished;  // all bytes are in; the signature is checked next
};

// Nothing when the feed offers no version above the running one.
std::expected<std::optional<AvailableUpdate>, std::string> check_for_update(const UpdaterConfig& config,
                                                                            const SemVer& running,
                                                                            std::chrono::milliseconds timeout);

// The package, once its signature has verified and its trusted comment, "quillstacks <version>",
// names exactly the offered version.
std::expected<std::string, std::string> download_update(const UpdaterConfig& config, const AvailableUpdate& update,
                                                         const DownloadReceiver& receiver,
                                                         std::chrono::milliseconds timeout);

// Writes the package beside the program file, flushes it, gives it the program's mode and renames
// it over the program in one step. On failure the program file is as it was.
std::expected<void, std::string> install_update(const std::filesystem::path& program, std::string_view package);

}  // namespace qs
