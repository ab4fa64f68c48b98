#include "shell/gtk/graphics_card.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>

#include "test_support/temp_dir.h"

namespace qs {
namespace {

struct DeviceCase {
  const char* what;
  bool folder;
  std::initializer_list<const char*> devices;
  bool render_node;
};

TEST(GraphicsCard, ARenderNodeInTheDeviceFolderIsACardThatRenders) {
  const DeviceCase cases[] = {
      {"no device folder", false, {}, false},
      {"an empty folder", true, {}, false},
      {"a card that only drives a display", true, {"card0"}, false},
      {"a card with its render node", true, {"card0", "renderD128"}, true},
      {"a render node alone", true, {"renderD129"}, true},
      {"a name that only holds the word", true, {"by-path-renderD128"}, false},
  };
  for (const DeviceCase& c : cases) {
    const TempDir root;
    const std::filesystem::path folder = root.path() / "dri";
    if (c.folder) std::filesystem::create_directory(folder);
    for (const char* device : c.devices) std::ofstream(folder / device).put('\n');
    EXPECT_EQ(has_render_node(folder), c.render_node) << c.what;
  }
}

}  // namespace
}  // namespace qs
