#include "shell/gtk/window_place.h"

#include <algorithm>

namespace qs {

PixelPoint place_inside(const PixelRect& frame, const PixelRect& area) {
  return PixelPoint{std::max(area.x, std::min(frame.x, area.x + area.width - frame.width)),
                    std::max(area.y, std::min(frame.y, area.y + area.height - frame.height))};
}

}  // namespace qs
