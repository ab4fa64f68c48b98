// The updater diagnostics log, "updater.jsonl": one JSON record per line, only ever appended, so
// that what happened during an update can be found out afterwards.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_result.h"

namespace qs {

struct UpdaterDiagnostics {
  explicit UpdaterDiagnostics(std::filesystem::path path) : log_path(std::move(path)) {}

  // Appends one record from any thread, making missing folders and the file first; the file is
  // opened and closed again for every record. A record is a whole line or nothing: one that does
  // not fit is taken back, and one after a torn last line starts a line of its own. Fails with
  // the OS error's text.
  TextResult<void> record_event(std::string_view event, std::optional<std::string_view> detail);
  // The same where a failure only needs telling: it goes to standard error as
  // "Updater diagnostics: <text>".
  void record_event_or_report(std::string_view event, std::optional<std::string_view> detail);

  const std::filesystem::path log_path;
  std::mutex append_lock;  // held for the whole of each append, so records never mix
};

// Milliseconds since the Unix epoch on the wall clock, truncated; 0 before 1970.
std::uint64_t timestamp_ms(std::chrono::system_clock::time_point now);

// One record with its closing line feed. Strings keep their bytes except for the JSON escapes of
// quotation mark, backslash and control bytes, so a record is always one line.
std::string diagnostics_record(std::uint64_t timestamp_ms, std::uint32_t pid, std::string_view event,
                               std::optional<std::string_view> detail);

}  // namespace qs
