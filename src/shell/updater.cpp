#include "shell/updater.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fd_io.h"
#include "platform/os_error.h"
#include "platform/try.h"
#include "platform/unique_fd.h"
#include "shell/https_fetch.h"
#include "shell/minisign.h"
#include "shell/update_feed.h"

namespace qs {
namespace {

constexpr std::string_view kSignedFor = "quillstacks ";

// A release's signature names the version it was built as, so that a release signed once cannot
// be offered again under another (a higher) number.
std::expected<void, std::string> check_signed_version(std::string_view trusted_comment, const std::string& offered) {
  if (trusted_comment == std::string(kSignedFor) + offered) return {};
  const std::string_view named =
      trusted_comment.starts_with(kSignedFor) ? trusted_comment.substr(kSignedFor.size()) : std::string_view();
  const std::string signed_for = parse_version(named) ? "version " + std::string(named) : std::string("no version");
  return std::unexpected("The update package is signed for " + signed_for + ", not for the offered version " + offered +
                         ".");
}

std::unexpected<std::string> install_failure(const std::filesystem::path& where, int error) {
  return std::unexpected("Could not install the update in " + where.string() + ": " + os_error_text(error));
}

}  // namespace

std::expected<std::optional<AvailableUpdate>, std::string> check_for_update(const UpdaterConfig& config,
                                                                            const SemVer& running,
                                                                            std::chrono::milliseconds timeout) {
  if (config.endpoints.empty()) return std::unexpected(std::string("No update feed is configured."));
  const std::string text = QS_TRY(https_get({.url = config.endpoints.front(),
                                              .what = "update feed",
                                              .ca_file = config.ca_file,
                                              .timeout = timeout,
                                              .max_bytes = kFeedMaxBytes}));
  UpdateFeed feed = QS_TRY(read_update_feed(text));
  if (!version_less(running, feed.version)) return std::nullopt;
  return AvailableUpdate{version_text(feed.version), version_text(running), std::move(feed.notes),
                         std::move(feed.package_url), std::move(feed.signature)};
}

std::expected<std::string, std::string> download_update(const UpdaterConfig& config, const AvailableUpdate& update,
                                                         const DownloadReceiver& receiver,
                                                         std::chrono::milliseconds timeout) {
  const MinisignKey key = QS_TRY(read_minisign_key(config.public_key));
  std::string package = QS_TRY(https_get({.url = update.package_url,
                                          .what = "update package",
                                          .ca_file = config.ca_file,
                                          .timeout = timeout,
                                          .max_bytes = kPackageMaxBytes,
                                          .on_start = receiver.started,
                                          .on_piece = [&](std::string_view piece) { receiver.progress(piece.size()); }}));
  receiver.finished();
  const std::string trusted_comment = QS_TRY(verify_minisign(key, update.signature, package));
  QS_TRY(check_signed_version(trusted_comment, update.version));
  return package;
}

std::expected<void, std::string> install_update(const std::filesystem::path& program, std::string_view package) {
  const std::filesystem::path folder = program.parent_path();
  struct stat current {};
  if (::stat(program.c_str(), &current) != 0) return install_failure(folder, errno);

  // GCC 12 at -O3 reports a false overlap in `"literal" + std::string` (its bug 105651).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
  std::string temporary = (folder / ("." + program.filename().string() + ".update-XXXXXX")).string();
#pragma GCC diagnostic pop
  UniqueFd file(mkostemp(temporary.data(), O_CLOEXEC));
  if (file.get() < 0) return install_failure(folder, errno);
  int error = 0;
  if (auto written = write_all(file.get(), package); !written) {
    error = written.error();
  } else if (::fsync(file.get()) != 0 || ::fchmod(file.get(), current.st_mode & 07777) != 0) {
    error = errno;
  } else {
    error = file.close();
  }
  if (error == 0 && ::rename(temporary.c_str(), program.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return install_failure(folder, error);
  }
  // The rename itself lasts once the folder is flushed.
  UniqueFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) ::fsync(directory.get());
  return {};
}

}  // namespace qs
