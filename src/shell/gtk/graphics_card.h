// Whether the system has a graphics card that renders. Without one, the only GL is a software
// one, and the web view's compositing of its layers through it costs each frame of the panel 30 to
// 90 ms more than painting without layers: the web view then paints without them.
#pragma once

#include <filesystem>

namespace qs {

// The folder of the system's graphics devices.
inline constexpr const char* kGraphicsDeviceFolder = "/dev/dri";

// True when the folder holds a render node (renderD128, ...); a card that only drives a display
// (card0 alone) has none.
bool has_render_node(const std::filesystem::path& device_folder);

}  // namespace qs
