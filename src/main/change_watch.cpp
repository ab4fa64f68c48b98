#include "main/change_watch.h"

#include "platform/text_result.h"

namespace qs {

bool observe_data_version(ChangeWatch& watch, const TextResult<std::int64_t>& reading) {
  if (!reading) return false;
  const bool changed = watch.remembered && *watch.remembered != *reading;
  watch.remembered = *reading;
  return changed;
}

}  // namespace qs
