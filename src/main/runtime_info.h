// What the page learns about the running program at start.
#pragma once

#include <string>

namespace qs {

struct RuntimeInfo {
  bool test_library = false;  // the running program is not the installed copy
  bool mac_os = false;
  std::string updater_log_path;
  std::string app_version;
};

// One compact JSON object: "testLibrary", "macOS", "updaterLogPath", "appVersion", in this order.
// A path that is not valid UTF-8 is shown with U+FFFD in place of the bad bytes.
std::string serialize_runtime_info(const RuntimeInfo& info);

}  // namespace qs
