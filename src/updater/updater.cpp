#include "updater/updater.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/fd_io.h"
#include "platform/held_files.h"
#include "platform/os_error.h"
#include "platform/shown_path.h"
#include "platform/text_result.h"
#include "platform/try.h"
#include "platform/unique_fd.h"
#include "updater/https_fetch.h"
#include "updater/minisign.h"
#include "updater/update_feed.h"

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
  return std::unexpected("Could not install the update in " + shown_path(where.native()) + ": " + os_error_text(error));
}

// A package runs where the program it replaces runs when it is an ELF file of the same class,
// byte order and machine. The first bytes of every ELF file, 32 or 64 bits, hold the
// identification, then the type and the machine, each two bytes in the file's byte order.
constexpr std::size_t kMachineAt = offsetof(Elf64_Ehdr, e_machine);
constexpr std::size_t kElfHeadBytes = kMachineAt + 2;

constexpr char kNoProgram[] = "The update package is not a program for this system.";
constexpr char kNoExecutable[] = "The update package is a shared library or an object file, not a program.";

// A plain record read from the bytes at `at`, when they hold it whole.
template <typename T>
std::optional<T> record_at(std::string_view bytes, std::uint64_t at) {
  if (at > bytes.size() || bytes.size() - at < sizeof(T)) return std::nullopt;
  T record;
  std::memcpy(&record, bytes.data() + at, sizeof(T));
  return record;
}

// True for a position-independent executable without a program interpreter (a static one): its
// dynamic section's flags say so, where a shared library's do not.
template <typename Phdr, typename Dyn>
bool is_static_pie(std::string_view package, const Phdr& dynamic) {
  if (dynamic.p_offset > package.size()) return false;
  const std::uint64_t end =
      dynamic.p_offset + std::min<std::uint64_t>(dynamic.p_filesz, package.size() - dynamic.p_offset);
  for (std::uint64_t at = dynamic.p_offset; at + sizeof(Dyn) <= end; at += sizeof(Dyn)) {
    const std::optional<Dyn> entry = record_at<Dyn>(package, at);
    if (!entry || entry->d_tag == DT_NULL) return false;
    if (entry->d_tag == DT_FLAGS_1) return (entry->d_un.d_val & DF_1_PIE) != 0;
  }
  return false;
}

// An executable is of the type ET_EXEC (dynamic or static), or ET_DYN with a program interpreter
// (a position-independent one) or, without one, marked as a static position-independent one.
// Shared libraries and object files are refused.
template <typename Ehdr, typename Phdr, typename Dyn>
TextResult<void> check_executable(std::string_view package) {
  const std::optional<Ehdr> header = record_at<Ehdr>(package, 0);
  if (!header) return std::unexpected(std::string(kNoProgram));
  if (header->e_type == ET_EXEC) return {};
  if (header->e_type != ET_DYN)
    return std::unexpected(std::string(header->e_type == ET_REL ? kNoExecutable : kNoProgram));
  if (header->e_phentsize < sizeof(Phdr) || header->e_phoff > package.size()) {
    return std::unexpected(std::string(kNoProgram));
  }
  std::optional<Phdr> dynamic;
  for (std::uint64_t index = 0; index < header->e_phnum; ++index) {
    const std::optional<Phdr> segment = record_at<Phdr>(package, header->e_phoff + index * header->e_phentsize);
    if (!segment) return std::unexpected(std::string(kNoProgram));
    if (segment->p_type == PT_INTERP) return {};
    if (segment->p_type == PT_DYNAMIC) dynamic = segment;
  }
  if (dynamic && is_static_pie<Phdr, Dyn>(package, *dynamic)) return {};
  return std::unexpected(std::string(kNoExecutable));
}

TextResult<void> check_package_kind(std::string_view program, std::string_view package) {
  if (program.size() < kElfHeadBytes || package.size() < kElfHeadBytes) return std::unexpected(std::string(kNoProgram));
  if (!package.starts_with(ELFMAG) || !program.starts_with(ELFMAG)) return std::unexpected(std::string(kNoProgram));
  for (const std::size_t at :
       {std::size_t{EI_CLASS}, std::size_t{EI_DATA}, std::size_t{EI_VERSION}, kMachineAt, kMachineAt + 1}) {
    if (program[at] != package[at]) return std::unexpected(std::string(kNoProgram));
  }
  // The program being this machine's, its headers are read in this machine's byte order.
  const char native_order = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
  if (package[EI_DATA] != native_order) return std::unexpected(std::string(kNoProgram));
  if (package[EI_CLASS] == ELFCLASS64) return check_executable<Elf64_Ehdr, Elf64_Phdr, Elf64_Dyn>(package);
  if (package[EI_CLASS] == ELFCLASS32) return check_executable<Elf32_Ehdr, Elf32_Phdr, Elf32_Dyn>(package);
  return std::unexpected(std::string(kNoProgram));
}

TextResult<void> check_program_kind(const std::filesystem::path& program, std::string_view package) {
  const UniqueFd file(::open(program.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return install_failure(program.parent_path(), errno);
  std::string head(kElfHeadBytes, '\0');
  const ssize_t got = ::pread(file.get(), head.data(), head.size(), 0);
  if (got < 0) return install_failure(program.parent_path(), errno);
  head.resize(static_cast<std::size_t>(got));
  return check_package_kind(head, package);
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

bool is_in_place(const HeldFile& staged, const std::filesystem::path& program) {
  struct stat held {
  }, named{};
  return ::fstat(staged.lock.get(), &held) == 0 && ::stat(program.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

TextResult<void> put_back_running_program(const std::filesystem::path& program) {
  // The running file is there to read even once nothing names it any more.
  std::expected<std::string, int> own = read_file("/proc/self/exe");
  if (!own) return install_failure(program.parent_path(), own.error());
  const HeldFile copy = QS_TRY(stage_update(program, *own));
  TextResult<void> placed = put_update_in_place(copy, program);
  if (!placed) ::unlink(copy.path.c_str());
  return placed;
}

}  // namespace qs
