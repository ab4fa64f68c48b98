// The shell's record of the page's event listeners, and the script that delivers one event.
// Kept on the main loop only.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qs {

class EventListeners {
 public:
  // A new id, never given before in this run.
  std::uint64_t listen(std::string event);
  void unlisten(std::string_view event, std::uint64_t id);
  bool has_listener(std::string_view event) const;
  // A new page starts with no listeners.
  void clear();

 private:
  std::map<std::string, std::set<std::uint64_t>, std::less<>> ids_;
  std::uint64_t last_id_ = 0;
};

// `window.__quillstacksEvent("<event>", <payload>)`; text that is not valid UTF-8 becomes U+FFFD.
std::string event_script(std::string_view event, const nlohmann::json& payload);

}  // namespace qs
