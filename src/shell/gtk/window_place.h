// Where a window goes back on the screen: inside the work area, as near as it can be to where it
// stood, since the panels or monitors around it may have changed while it was hidden.
#pragma once

#include "shell/core/engine.h"

namespace qs {

struct PixelPoint {
  int x = 0, y = 0;
};

// The top left for the frame that keeps it inside the area, moved as little as it can be; a frame
// wider or taller than the area has its left or top edge on the area's.
PixelPoint place_inside(const PixelRect& frame, const PixelRect& area);

}  // namespace qs
