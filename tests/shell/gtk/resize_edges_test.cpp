#include "shell/gtk/resize_edges.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

struct EdgeCase {
  double x, y;
  std::optional<ResizeEdge> edge;
};

TEST(ResizeEdges, FindsTheSideOrCornerOfAPointInA420By800Window) {
  const EdgeCase cases[] = {
      {200, 400, std::nullopt},        {200, 0, ResizeEdge::North},       {200, 4.9, ResizeEdge::North},
      {200, 5, std::nullopt},          {200, 799, ResizeEdge::South},     {200, 795, ResizeEdge::South},
      {200, 794.9, std::nullopt},      {0, 400, ResizeEdge::West},        {419, 400, ResizeEdge::East},
      {415, 400, ResizeEdge::East},    {0, 0, ResizeEdge::NorthWest},     {13, 2, ResizeEdge::NorthWest},
      {14, 2, ResizeEdge::North},      {2, 13, ResizeEdge::NorthWest},    {2, 14, ResizeEdge::West},
      {419, 0, ResizeEdge::NorthEast}, {410, 799, ResizeEdge::SouthEast}, {2, 790, ResizeEdge::SouthWest},
      {-1, 400, std::nullopt},         {420, 400, std::nullopt},          {200, 800, std::nullopt},
  };
  for (const EdgeCase& c : cases) {
    EXPECT_EQ(resize_edge_at(c.x, c.y, 420, 800), c.edge) << c.x << ", " << c.y;
  }
}

}  // namespace
}  // namespace qs
