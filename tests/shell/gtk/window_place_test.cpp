#include "shell/gtk/window_place.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

struct PlaceCase {
  PixelRect frame;
  int x, y;
};

TEST(WindowPlace, KeepsTheFrameInsideAWorkAreaBelowA33PixelPanel) {
  const PixelRect area{0, 33, 1280, 767};
  const PlaceCase cases[] = {
      {{300, 120, 420, 640}, 300, 120},    // inside: stays
      {{0, 33, 420, 767}, 0, 33},          // on the area's edges: stays
      {{1000, 120, 420, 640}, 860, 120},   // past the right edge
      {{-50, 0, 420, 640}, 0, 33},         // above and left of the area
      {{300, 500, 420, 640}, 300, 160},    // past the bottom
      {{300, 120, 1400, 900}, 0, 33},      // larger than the area: its top left on the area's
      {{2000, 2000, 420, 640}, 860, 160},  // far outside the area
  };
  for (const PlaceCase& c : cases) {
    const PixelPoint place = place_inside(c.frame, area);
    EXPECT_EQ(place.x, c.x) << c.frame.x << ", " << c.frame.y;
    EXPECT_EQ(place.y, c.y) << c.frame.x << ", " << c.frame.y;
  }
}

TEST(WindowPlace, FollowsAnAreaThatDoesNotStartAtTheOrigin) {
  const PixelPoint place = place_inside({100, 100, 400, 300}, {1920, 0, 1280, 1024});
  EXPECT_EQ(place.x, 1920);
  EXPECT_EQ(place.y, 100);
}

}  // namespace
}  // namespace qs
