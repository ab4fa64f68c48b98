// The updater service: asks the update feed whether a newer version is offered, fetches its
// package and verifies its minisign signature against the packaged key, and writes a verified
// package beside the program file, to be put in its place once it has shown that it runs (see
// update_trial.h). Every call blocks: run them off the main loop.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/held_files.h"
#include "platform/text_result.h"
#include "shell/core/app_context.h"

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
TextResult<std::optional<AvailableUpdate>> check_for_update(const UpdaterConfig& config, const SemVer& running,
                                                            std::chrono::milliseconds timeout);

// The package, once its signature has verified and its trusted comment, "quillstacks <version>",
// names exactly the offered version.
TextResult<std::string> download_update(const UpdaterConfig& config, const AvailableUpdate& update,
                                        const DownloadReceiver& receiver, std::chrono::milliseconds timeout);

// An update is written beside the program it is for as ".<name>.update-" followed by six letters
// and digits, and tried from there. The program that `file` is the update file of, when it is
// named as one.
std::optional<std::filesystem::path> program_of_update_file(const std::filesystem::path& file);

// Writes the package beside `program` as its update file, flushed and with the program's mode, and
// holds it. A package that is no program of the kind `program` is, is refused before anything is
// written. On failure the folder is as it was.
TextResult<HeldFile> stage_update(const std::filesystem::path& program, std::string_view package);

// Renames the staged update over `program` in one step and flushes the folder.
TextResult<void> put_update_in_place(const HeldFile& staged, const std::filesystem::path& program);

// True when `program` is the staged update's file: it has been put in place.
bool is_in_place(const HeldFile& staged, const std::filesystem::path& program);

// Puts the running program's own file back in `program`'s place, as an update is put there.
TextResult<void> put_back_running_program(const std::filesystem::path& program);

}  // namespace qs
