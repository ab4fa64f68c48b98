#include "shell/resize_edges.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

struct EdgeCase {
  double x, y;
  std::optional<ResizeEdge> edge;
};

TEST(ResizeEdges, FindsTheSideOrCornerOfAPointInA420By800Window) {
  const EdgeCase cases[] = {
      {200, 400, std::nullopt},         {200, 0, ResizeEdge::north},        {200, 4.9, ResizeEdge::north},
      {200, 5, std::nullopt},           {200, 799, ResizeEdge::south},      {200, 795, ResizeEdge::south},
      {200, 794.9, std::nullopt},       {0, 400, ResizeEdge::west},         {419, 400, ResizeEdge::east},
      {415, 400, ResizeEdge::east},     {0, 0, ResizeEdge::north_west},     {13, 2, ResizeEdge::north_west},
      {14, 2, ResizeEdge::north},       {2, 13, ResizeEdge::north_west},    {2, 14, ResizeEdge::west},
      {419, 0, ResizeEdge::north_east}, {410, 799, ResizeEdge::south_east}, {2, 790, ResizeEdge::south_west},
      {-1, 400, std::nullopt},          {420, 400, std::nullopt},           {200, 800, std::nullopt},
  };
  for (const EdgeCase& c : cases) {
    EXPECT_EQ(resize_edge_at(c.x, c.y, 420, 800), c.edge) << c.x << ", " << c.y;
  }
}

}  // namespace
}  // namespace qs
