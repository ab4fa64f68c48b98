#include "shell/core/updater.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/fd_io.h"
#include "platform/held_files.h"
#include "platform/os_error.h"
#include "platform/text_result.h"
#include "platform/try.h"
#include "platform/unique_fd.h"
#include "shell/core/https_fetch.h"
#include "shell/core/minisign.h"
#include "shell/core/update_feed.h"

namespace qs {
namespace {

constexpr std::string_view kSignedFor = "quillstacks ";

// A release's signature names the version it was built as, so that a release signed once cannot
// be offered again under another (a higher) number.
TextResult<void> check_signed_version(std::string_view trusted_comment, const std::string& offered) {
  if (trusted_comment == std::string(kSignedFor) + offered) return {};
  const std::string_view named =
      trusted_comment.starts_with(kSignedFor) ? trusted_comment.substr(kSignedFor.size()) : std::string_view();
  const std::string signed_for = parse_version(named) ? "version " + std::string(named) : std::string("no version");
  return std::unexpected("The update package is signed for " + signed_for + ", not for the offered version " + offered +
                         ".");
}

// An update is written beside the program as ".<name>.update-" and six letters and digits.
constexpr std::string_view kUpdateFileInfix = ".update-";

std::string update_file_prefix(const std::filesystem::path& program) {
  // GCC 12 at -O3 reports a false overlap in `"literal" + std::string` (its bug 105651).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
  return (program.parent_path() / ("." + program.filename().string() + std::string(kUpdateFileInfix))).string();
#pragma GCC diagnostic pop
}

std::unexpected<std::string> install_failure(const std::filesystem::path& where, int error) {
  return std::unexpected("Could not install the update in " + where.string() + ": " + os_error_text(error));
}

// A package runs where the program it replaces runs when it is an ELF executable of the same
// class, byte order and machine. The first bytes of every ELF file, 32 or 64 bits, hold the
// identification, then the type and the machine, each two bytes in the file's byte order.
constexpr std::size_t kTypeAt = offsetof(Elf64_Ehdr, e_type);
constexpr std::size_t kMachineAt = offsetof(Elf64_Ehdr, e_machine);
constexpr std::size_t kElfHeadBytes = kMachineAt + 2;

bool same_program_kind(std::string_view program, std::string_view package) {
  if (program.size() < kElfHeadBytes || package.size() < kElfHeadBytes) return false;
  if (!package.starts_with(ELFMAG) || !program.starts_with(ELFMAG)) return false;
  for (const std::size_t at :
       {std::size_t{EI_CLASS}, std::size_t{EI_DATA}, std::size_t{EI_VERSION}, kMachineAt, kMachineAt + 1}) {
    if (program[at] != package[at]) return false;
  }
  const auto byte = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(package[at])); };
  const unsigned type =
      package[EI_DATA] == ELFDATA2LSB ? byte(kTypeAt) | byte(kTypeAt + 1) << 8 : byte(kTypeAt) << 8 | byte(kTypeAt + 1);
  return type == ET_EXEC || type == ET_DYN;
}

TextResult<void> check_program_kind(const std::filesystem::path& program, std::string_view package) {
  const UniqueFd file(::open(program.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return install_failure(program.parent_path(), errno);
  std::string head(kElfHeadBytes, '\0');
  const ssize_t got = ::pread(file.get(), head.data(), head.size(), 0);
  if (got < 0) return install_failure(program.parent_path(), errno);
  head.resize(static_cast<std::size_t>(got));
  if (!same_program_kind(head, package)) {
    return std::unexpected(std::string("The update package is not a program for this system."));
  }
  return {};
}

// Written through a descriptor of its own, closed before the file runs: a file open for writing
// cannot be started. The errno of a failure, else 0.
int write_program_file(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
  UniqueFd file(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  if (file.get() < 0) return errno;
  if (auto written = write_all(file.get(), bytes); !written) return written.error();
  if (::fsync(file.get()) != 0 || ::fchmod(file.get(), mode) != 0) return errno;
  return file.close();
}

}  // namespace

TextResult<std::optional<AvailableUpdate>> check_for_update(const UpdaterConfig& config, const SemVer& running,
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

TextResult<std::string> download_update(const UpdaterConfig& config, const AvailableUpdate& update,
                                        const DownloadReceiver& receiver, std::chrono::milliseconds timeout) {
  const MinisignKey key = QS_TRY(read_minisign_key(config.public_key));
  std::string package =
      QS_TRY(https_get({.url = update.package_url,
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

std::optional<std::filesystem::path> program_of_update_file(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  const std::size_t infix = name.rfind(kUpdateFileInfix);
  if (!name.starts_with('.') || infix == std::string::npos || infix < 2 ||
      !is_held_file_suffix(std::string_view(name).substr(infix + kUpdateFileInfix.size()))) {
    return std::nullopt;
  }
  return file.parent_path() / name.substr(1, infix - 1);
}

TextResult<HeldFile> stage_update(const std::filesystem::path& program, std::string_view package) {
  const std::filesystem::path folder = program.parent_path();
  struct stat current {};
  if (::stat(program.c_str(), &current) != 0) return install_failure(folder, errno);
  QS_TRY(check_program_kind(program, package));
  auto staged = create_held_file(update_file_prefix(program));
  if (!staged) return install_failure(folder, staged.error());
  if (const int error = write_program_file(staged->path, package, current.st_mode & 07777); error != 0) {
    ::unlink(staged->path.c_str());
    return install_failure(folder, error);
  }
  return std::move(*staged);
}

TextResult<void> put_update_in_place(const HeldFile& staged, const std::filesystem::path& program) {
  const std::filesystem::path folder = program.parent_path();
  if (::rename(staged.path.c_str(), program.c_str()) != 0) return install_failure(folder, errno);
  // The rename itself lasts once the folder is flushed.
  const UniqueFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) ::fsync(directory.get());
  return {};
}

}  // namespace qs
