#include "updater_diagnostics.h"

#include "composition/json_writer.h"
#include "platform/fd_io.h"
#include "platform/os_error.h"
#include "platform/private_files.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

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

std::expected<void, std::string> UpdaterDiagnostics::record_event(std::string_view event,
                                                                  std::optional<std::string_view> detail) {
  const std::lock_guard lock(append_lock);
  if (auto made = create_private_folders(log_path.parent_path()); !made) {
    return std::unexpected(os_error_text(made.error()));
  }
  const auto opened = open_private_file(log_path, O_WRONLY | O_APPEND);
  if (!opened) return std::unexpected(os_error_text(opened.error()));
  const UniqueFd file(*opened);
  // One write per record, so that the record lands whole at the end of the file.
  const std::string record = diagnostics_record(timestamp_ms(std::chrono::system_clock::now()),
                                                static_cast<std::uint32_t>(::getpid()), event, detail);
  if (auto written = write_all(file.get(), record); !written) return std::unexpected(os_error_text(written.error()));
  return {};
}

void UpdaterDiagnostics::record_event_or_report(std::string_view event, std::optional<std::string_view> detail) {
  if (auto recorded = record_event(event, detail); !recorded) {
    std::fprintf(stderr, "Updater diagnostics: %s\n", recorded.error().c_str());
  }
}

}  // namespace qs
