#include "main/runtime_info.h"

#include "composition/json_writer.h"

namespace qs {

std::string serialize_runtime_info(const RuntimeInfo& info) {
  std::string out;
  JsonObjectWriter object(out);
  object.bool_field("testLibrary", info.test_library);
  object.bool_field("macOS", info.mac_os);
  object.text_field("updaterLogPath", info.updater_log_path);
  object.text_field("appVersion", info.app_version);
  object.close();
  return out;
}

}  // namespace qs
