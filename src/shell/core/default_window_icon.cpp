// The window and tray icon: a stack of three cards on a rounded violet square.
#include <algorithm>
#include <cmath>

#include "shell/core/app_context.h"

namespace qs {
namespace {

// The drawing's own units: a 256 x 256 square, scaled to the size asked for.
constexpr float kUnits = 256;

struct Color {
  float r, g, b, a;
};

struct RoundedRect {
  float left, top, right, bottom, radius;
};

// How much of the pixel centred on (x, y) the rectangle covers, from its signed distance; x, y
// and the rectangle are in the drawing's units, `step` of them to a pixel.
float coverage(const RoundedRect& rect, float x, float y, float step) {
  const float cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
  const float qx = std::abs(x - cx) - ((rect.right - rect.left) / 2 - rect.radius);
  const float qy = std::abs(y - cy) - ((rect.bottom - rect.top) / 2 - rect.radius);
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  const float distance = outside + std::min(std::max(qx, qy), 0.0f) - rect.radius;
  return std::clamp(0.5f - distance / step, 0.0f, 1.0f);
}

// Straight (not premultiplied) alpha, source over destination.
Color over(Color src, Color dst) {
  const float a = src.a + dst.a * (1 - src.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto channel = [&](float s, float d) { return (s * src.a + d * dst.a * (1 - src.a)) / a; };
  return {channel(src.r, dst.r), channel(src.g, dst.g), channel(src.b, dst.b), a};
}

}  // namespace

Image default_window_icon(int size) {
  const RoundedRect tile{8, 8, 248, 248, 56};
  const RoundedRect cards[] = {
      {76, 62, 180, 112, 14},
      {62, 94, 194, 150, 16},
      {48, 128, 208, 196, 18},
  };
  const float card_alpha[] = {0.45f, 0.7f, 1.0f};

  const float step = kUnits / static_cast<float>(size);
  Image image{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4)};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float px = (x + 0.5f) * step, py = (y + 0.5f) * step;
      // Indigo at the top left to violet at the bottom right.
      const float t = (px + py) / (2.0f * kUnits);
      Color pixel{0, 0, 0, 0};
      pixel = over({(67 + t * (124 - 67)) / 255, (56 + t * (58 - 56)) / 255, (202 + t * (237 - 202)) / 255,
                    coverage(tile, px, py, step)},
                   pixel);
      for (int i = 0; i < 3; ++i) {
        pixel = over({1, 1, 1, card_alpha[i] * coverage(cards[i], px, py, step)}, pixel);
      }
      std::uint8_t* out = &image.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      out[0] = static_cast<std::uint8_t>(std::lround(pixel.r * 255));
      out[1] = static_cast<std::uint8_t>(std::lround(pixel.g * 255));
      out[2] = static_cast<std::uint8_t>(std::lround(pixel.b * 255));
      out[3] = static_cast<std::uint8_t>(std::lround(pixel.a * 255));
    }
  }
  return image;
}

}  // namespace qs
