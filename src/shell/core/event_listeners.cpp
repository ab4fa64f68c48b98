#include "shell/core/event_listeners.h"

namespace qs {

std::uint64_t EventListeners::listen(std::string event) {
  ids_[std::move(event)].insert(++last_id_);
  return last_id_;
}

void EventListeners::unlisten(std::string_view event, std::uint64_t id) {
  auto found = ids_.find(event);
  if (found == ids_.end()) return;
  found->second.erase(id);
  if (found->second.empty()) ids_.erase(found);
}

bool EventListeners::has_listener(std::string_view event) const { return ids_.contains(event); }

void EventListeners::clear() { ids_.clear(); }

void EventListeners::hold(std::string event, nlohmann::json payload) { held_[std::move(event)] = std::move(payload); }

std::optional<nlohmann::json> EventListeners::take_held(std::string_view event) {
  auto found = held_.find(event);
  if (found == held_.end()) return std::nullopt;
  nlohmann::json payload = std::move(found->second);
  held_.erase(found);
  return payload;
}

std::string event_script(std::string_view event, const nlohmann::json& payload) {
  constexpr auto kReplace = nlohmann::json::error_handler_t::replace;
  // JSON text is a JavaScript expression; U+2028 and U+2029 are valid in string literals too.
  return "window.__quillstacksEvent(" + nlohmann::json(std::string(event)).dump(-1, ' ', false, kReplace) + ", " +
         payload.dump(-1, ' ', false, kReplace) + ")";
}

}  // namespace qs
