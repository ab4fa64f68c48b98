/*
 * Tells which side or corner of a window a point would resize: bands along the sides decide
 * whether there is an edge, and the corner distances then widen a side hit to both sides.
 */
#include "shell/gtk/resize_edges.h"

namespace qs {

std::optional<ResizeEdge> resize_edge_at(double x, double y, int width, int height) {
  if (x < 0 || y < 0 || x >= width || y >= height) return std::nullopt;
  const bool left = x < kResizeBand, right = x >= width - kResizeBand;
  const bool top = y < kResizeBand, bottom = y >= height - kResizeBand;
  // The corner distance alone is not enough: (10, 10) is within 14 of two sides but in no band of
  // 5.
  if (!left && !right && !top && !bottom) return std::nullopt;
  // Near a corner, a point on either side takes both.
  const bool near_left = x < kResizeCorner, near_right = x >= width - kResizeCorner;
  const bool near_top = y < kResizeCorner, near_bottom = y >= height - kResizeCorner;
  const bool north = top || ((left || right) && near_top);
  const bool south = bottom || ((left || right) && near_bottom);
  const bool west = left || ((top || bottom) && near_left);
  const bool east = right || ((top || bottom) && near_right);
  // Corners go first, since (3, 10) sets both north and west.
  if (north && west) return ResizeEdge::NorthWest;
  if (north && east) return ResizeEdge::NorthEast;
  if (south && west) return ResizeEdge::SouthWest;
  if (south && east) return ResizeEdge::SouthEast;
  if (north) return ResizeEdge::North;
  if (south) return ResizeEdge::South;
  return west ? ResizeEdge::West : ResizeEdge::East;
}

}  // namespace qs
