#include "updater_diagnostics.h"

#include "composition/json_writer.h"
#include "platform/os_error.h"
#include "platform/private_files.h"
#include "platform/text_result.h"
#include "platform/thread_name.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace qs {

std::uint64_t timestamp_ms(std::chrono::system_clock::time_point now) {
  const auto since_epoch = now.time_since_epoch();
  if (since_epoch < since_epoch.zero()) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

std::string diagnostics_record(std::uint64_t timestamp_ms, std::uint32_t pid, std::string_view event,
                               std::optional<std::string_view> detail) {
  std::string record;
  JsonObjectWriter object(record);
  object.key("timestamp_ms").append(std::to_string(timestamp_ms));
  object.key("pid").append(std::to_string(pid));
  object.text_field("event", event, IllFormedUtf8::Keep);
  if (detail) {
    object.text_field("detail", *detail, IllFormedUtf8::Keep);
  } else {
    object.key("detail").append("null");
  }
  object.close();
  record.push_back('\n');
  return record;
}

namespace {

// True when the file's last byte is not a line feed: a record that a full disk or the end of an
// earlier process tore off. The errno of a failed look.
std::expected<bool, int> ends_inside_a_line(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::unexpected(errno);
  if (info.st_size == 0) return false;
  char last = '\n';
  if (::pread(fd, &last, 1, info.st_size - 1) < 0) return std::unexpected(errno);
  return last != '\n';
}

// Holds the log against the appends of other processes (other panels, a trial of an update) until
// the descriptor closes, so that a cut-back below takes back only this record's bytes.
std::expected<void, int> lock_log(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return std::unexpected(errno);
  }
  return {};
}

// Appends the line in one write, or takes back what a failed or short write left of it, so that
// the file still ends after its last whole line. The rest of a short write is written on only
// to learn why the file took no more.
std::expected<void, int> append_whole_line(int fd, std::string_view line, const WriteBytes& write_bytes) {
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t count = write_bytes(fd, line.data() + written, line.size() - written);
    if (count > 0) {
      written += static_cast<std::size_t>(count);
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    const int error = count < 0 ? errno : EIO;
    // Appending leaves the offset at the end of what was written.
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    if (written > 0 && end >= static_cast<off_t>(written)) (void)::ftruncate(fd, end - static_cast<off_t>(written));
    return std::unexpected(error);
  }
  return {};
}

// One line to the end of the log, under its lock, unless `still_wanted` says otherwise once the
// lock is had.
TextResult<void> append_line(const std::filesystem::path& log_path, std::string_view record,
                             const WriteBytes& write_bytes, const std::function<bool()>& still_wanted) {
  if (auto made = create_private_folders(log_path.parent_path()); !made) {
    return std::unexpected(os_error_text(made.error()));
  }
  // Read as well, to see how the file ends.
  const auto opened = open_private_file(log_path, O_RDWR | O_APPEND);
  if (!opened) return std::unexpected(os_error_text(opened.error()));
  const UniqueFd file(*opened);
  if (auto locked = lock_log(file.get()); !locked) return std::unexpected(os_error_text(locked.error()));
  if (!still_wanted()) return {};
  const auto torn = ends_inside_a_line(file.get());
  if (!torn) return std::unexpected(os_error_text(torn.error()));
  // A torn line is ended first, so that the record is a line of its own.
  const std::string line = (*torn ? "\n" : "") + std::string(record);
  if (auto written = append_whole_line(file.get(), line, write_bytes); !written) {
    return std::unexpected(os_error_text(written.error()));
  }
  return {};
}

}  // namespace

UpdaterDiagnostics::UpdaterDiagnostics(std::filesystem::path path, WriteBytes write)
    : log_path(std::move(path)), write_bytes_(std::move(write)) {}

UpdaterDiagnostics::~UpdaterDiagnostics() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  writer_.reset();
}

void UpdaterDiagnostics::record_event(std::string_view event, std::optional<std::string_view> detail, RecordDone done) {
  std::string line = diagnostics_record(timestamp_ms(std::chrono::system_clock::now()),
                                        static_cast<std::uint32_t>(::getpid()), event, detail);
  std::unique_lock lock(mutex_);
  if (!writer_) {
    TextResult<JoinableThread> started = start_joinable_thread([this] { write_queued(); });
    if (!started) {
      lock.unlock();
      return done(std::unexpected("Could not start the log's writer: " + started.error()));
    }
    writer_.emplace(std::move(*started));
  }
  queue_.push_back({std::move(line), std::move(done)});
  ++taken_;
  lock.unlock();
  changed_.notify_all();
}

void UpdaterDiagnostics::record_event_or_report(std::string_view event, std::optional<std::string_view> detail) {
  record_event(event, detail, [](TextResult<void> recorded) {
    if (!recorded) std::fprintf(stderr, "Updater diagnostics: %s\n", recorded.error().c_str());
  });
}

void UpdaterDiagnostics::when_written(std::move_only_function<void()> written) {
  std::unique_lock lock(mutex_);
  if (finished_ >= taken_) {
    lock.unlock();
    return written();
  }
  written_ = std::move(written);
  written_at_ = taken_;
}

std::vector<std::string> UpdaterDiagnostics::take_unwritten() {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> lines;
  if (appending_ != nullptr) {
    lines.push_back(*appending_);
    appending_ = nullptr;
    appending_taken_back_ = true;
  }
  for (Queued& queued : queue_) lines.push_back(std::move(queued.line));
  finished_ += queue_.size();
  queue_.clear();
  written_ = nullptr;
  return lines;
}

bool UpdaterDiagnostics::begin_writing() {
  const std::lock_guard lock(mutex_);
  return !appending_taken_back_;
}

void UpdaterDiagnostics::write_queued() {
  set_current_thread_name("updater-log");
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, with nothing left to write
    Queued next = std::move(queue_.front());
    queue_.pop_front();
    appending_ = &next.line;
    lock.unlock();
    TextResult<void> appended = append_line(log_path, next.line, write_bytes_, [this] { return begin_writing(); });
    lock.lock();
    // Taken back, the record is the end's to keep, and its caller hears nothing more of it.
    const bool taken_back = std::exchange(appending_taken_back_, false);
    appending_ = nullptr;
    lock.unlock();
    if (!taken_back) next.done(std::move(appended));
    lock.lock();
    ++finished_;
    if (written_ && finished_ >= written_at_) {
      std::move_only_function<void()> written = std::exchange(written_, nullptr);
      lock.unlock();
      written();
      lock.lock();
    }
  }
}

}  // namespace qs
