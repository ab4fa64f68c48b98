#include "main/runtime_info.h"

#include "library/json_output.h"

namespace qs {

std::string serialize_runtime_info(const RuntimeInfo& info) {
  std::string out = "{";
  write_bool_field(out, true, "testLibrary", info.test_library);
  write_bool_field(out, false, "macOS", info.mac_os);
  write_text_field(out, false, "updaterLogPath", info.updater_log_path);
  write_text_field(out, false, "appVersion", info.app_version);
  out += '}';
  return out;
}

}  // namespace qs
