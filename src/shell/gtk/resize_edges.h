// Which edge of an undecorated window a point lies on: X11 gives such a window no borders to
// resize it by, so the shell starts the resize itself from a thin band along its edges.
#pragma once

#include <optional>

namespace qs {

enum class ResizeEdge { NorthWest, North, NorthEast, West, East, SouthWest, South, SouthEast };

// Points within this many logical pixels of a side resize that side.
inline constexpr int kResizeBand = 5;
// Within this many of a corner along either side, both sides.
inline constexpr int kResizeCorner = 14;

// The edge at (x, y), relative to the window's top left, in a window of that size; none inside.
std::optional<ResizeEdge> resize_edge_at(double x, double y, int width, int height);

}  // namespace qs
