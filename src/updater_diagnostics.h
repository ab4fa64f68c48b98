// The updater diagnostics log, "updater.jsonl": one JSON record per line, only ever appended, so
// that what happened during an update can be found out afterwards.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

#include "platform/text_result.h"
#include "platform/threads.h"

namespace qs {

// How a record's bytes go to the file: the system's write, or in tests one that comes up short.
using WriteBytes = std::function<ssize_t(int fd, const void* bytes, std::size_t count)>;
// Hears how one record went, on the log's own thread.
using RecordDone = std::move_only_function<void(TextResult<void>)>;

class UpdaterDiagnostics {
 public:
  explicit UpdaterDiagnostics(std::filesystem::path path, WriteBytes write = ::write);
  // Writes what is queued, then ends the log's thread.
  ~UpdaterDiagnostics();
  UpdaterDiagnostics(const UpdaterDiagnostics&) = delete;
  UpdaterDiagnostics& operator=(const UpdaterDiagnostics&) = delete;

  // Takes one record from any thread and returns at once, so that no caller waits for the log:
  // the log's own thread appends the records one by one in the order they were taken, making
  // missing folders and the file first, and tells `done` how each went. The file is opened and
  // closed again for every record, and locked (flock) while it is appended to, so that processes
  // writing at once never cut or split each other's records; another process that holds the lock
  // (or is stopped holding it) holds back this thread, and the program's end only as long as that
  // waits for the records (when_written, take_unwritten): 2 seconds at most. A record is a whole
  // line or nothing: one that does not fit is taken back, and one after a torn last line starts a
  // line of its own.
  // Its time is the moment it was taken. A failure is the OS error's text.
  void record_event(std::string_view event, std::optional<std::string_view> detail, RecordDone done);
  // The same where a failure only needs telling: it goes to standard error as
  // "Updater diagnostics: <text>".
  void record_event_or_report(std::string_view event, std::optional<std::string_view> detail);
  // For the end of the process, which would lose what is still queued: `written` runs once every
  // record taken before the call is in the file or has failed, at once when that is so already,
  // else on the log's thread. A later call takes the place of an earlier one still waiting.
  void when_written(std::move_only_function<void()> written);
  // Takes the records not yet in the file out of the log's hands, so that its thread writes none
  // of them: their lines, for the end of the process to keep elsewhere. The record being appended
  // is among them; should its write have begun (a slow disk, a full pipe), it may land as well.
  std::vector<std::string> take_unwritten();

  const std::filesystem::path log_path;

 private:
  struct Queued {
    std::string line;
    RecordDone done;
  };
  void write_queued();
  // On the log's thread, once the file is locked for the record: whether it is still to be written.
  bool begin_writing();

  const WriteBytes write_bytes_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Queued> queue_;
  // The line taken from the queue, until its append has ended; taken back by take_unwritten.
  const std::string* appending_ = nullptr;
  bool appending_taken_back_ = false;
  std::uint64_t taken_ = 0, finished_ = 0;
  std::move_only_function<void()> written_;
  std::uint64_t written_at_ = 0;  // the number of records finished that `written_` waits for
  bool stopping_ = false;
  std::optional<JoinableThread> writer_;  // started with the first record
};

// Milliseconds since the Unix epoch on the wall clock, truncated; 0 before 1970.
std::uint64_t timestamp_ms(std::chrono::system_clock::time_point now);

// One record with its closing line feed. Strings keep their bytes except for the JSON escapes of
// quotation mark, backslash and control bytes, so a record is always one line.
std::string diagnostics_record(std::uint64_t timestamp_ms, std::uint32_t pid, std::string_view event,
                               std::optional<std::string_view> detail);

}  // namespace qs
