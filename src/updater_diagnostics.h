// The updater diagnostics log, "updater.jsonl": one JSON record per line, only ever appended, so
// that what happened during an update can be found out afterwards.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>
#include <unistd.h>

#include "platform/text_result.h"

namespace qs {

// How a record's bytes go to the file: the system's write, or in tests one that comes up short.
using WriteBytes = std::function<ssize_t(int fd, const void* bytes, std::size_t count)>;

struct UpdaterDiagnostics {
  explicit UpdaterDiagnostics(std::filesystem::path path, WriteBytes write = ::write)
      : log_path(std::move(path)), write_bytes(std::move(write)) {}

  // Appends one record from any thread, making missing folders and the file first; the file is
  // opened and closed again for every record, and locked (flock) while it is appended to, so that
  // processes writing at once never cut or split each other's records. A record is a whole line or
  // nothing: one that does not fit is taken back, and one after a torn last line starts a line of
  // its own. Fails with the OS error's text.
  TextResult<void> record_event(std::string_view event, std::optional<std::string_view> detail);
  // The same where a failure only needs telling: it goes to standard error as
  // "Updater diagnostics: <text>".
  void record_event_or_report(std::string_view event, std::optional<std::string_view> detail);

  const std::filesystem::path log_path;
  const WriteBytes write_bytes;
  std::mutex append_lock;  // held for the whole of each append, so records never mix
};

// Milliseconds since the Unix epoch on the wall clock, truncated; 0 before 1970.
std::uint64_t timestamp_ms(std::chrono::system_clock::time_point now);

// One record with its closing line feed. Strings keep their bytes except for the JSON escapes of
// quotation mark, backslash and control bytes, so a record is always one line.
std::string diagnostics_record(std::uint64_t timestamp_ms, std::uint32_t pid, std::string_view event,
                               std::optional<std::string_view> detail);

}  // namespace qs
