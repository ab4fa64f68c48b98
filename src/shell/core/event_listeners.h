// The shell's record of the page's event listeners and of the events that none heard, and the
// script that delivers one event. Kept on the main loop only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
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
  // A new page starts with no listeners; what none heard still waits for it.
  void clear();

  // Keeps an event that no listener heard, the last of each name, for the next listener of that
  // name: the page may subscribe only after an event is sent.
  void hold(std::string event, nlohmann::json payload);
  // The payload held for the event, taken out; none when nothing waits.
  std::optional<nlohmann::json> take_held(std::string_view event);

 private:
  std::map<std::string, std::set<std::uint64_t>, std::less<>> ids_;
  std::map<std::string, nlohmann::json, std::less<>> held_;
  std::uint64_t last_id_ = 0;
};

// `window.__quillstacksEvent("<event>", <payload>)`; text that is not valid UTF-8 becomes U+FFFD.
std::string event_script(std::string_view event, const nlohmann::json& payload);

}  // namespace qs
