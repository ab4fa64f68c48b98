#include "main/change_watch.h"

namespace qs {

bool observe_data_version(ChangeWatch& watch, const std::expected<std::int64_t, std::string>& reading) {
  if (!reading) return false;
  const bool changed = watch.remembered && *watch.remembered != *reading;
  watch.remembered = *reading;
  return changed;
}

}  // namespace qs
