#include "shell/core/event_listeners.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(EventListeners, DeliverOnlyWhileOneIsOnRecord) {
  EventListeners listeners;
  const auto first = listeners.listen("library-changed");
  const auto second = listeners.listen("library-changed");
  EXPECT_NE(first, second);
  EXPECT_TRUE(listeners.has_listener("library-changed"));
  EXPECT_FALSE(listeners.has_listener("quit-requested"));
  listeners.unlisten("library-changed", first);
  EXPECT_TRUE(listeners.has_listener("library-changed"));
  listeners.unlisten("quit-requested", second);  // another event's id changes nothing
  listeners.unlisten("library-changed", 999);
  EXPECT_TRUE(listeners.has_listener("library-changed"));
  listeners.unlisten("library-changed", second);
  EXPECT_FALSE(listeners.has_listener("library-changed"));
}

TEST(EventListeners, StartOverWithANewPageButNeverReuseAnId) {
  EventListeners listeners;
  const auto before = listeners.listen("shortcut-error");
  listeners.clear();
  EXPECT_FALSE(listeners.has_listener("shortcut-error"));
  EXPECT_GT(listeners.listen("shortcut-error"), before);
}

TEST(EventListeners, KeepTheLastUnheardEventOfEachNameUntilItIsTaken) {
  EventListeners listeners;
  listeners.hold("shortcut-error", "first");
  listeners.hold("shortcut-error", "second");
  listeners.hold("quit-requested", nullptr);
  listeners.clear();  // a new page still gets them
  EXPECT_EQ(listeners.take_held("shortcut-error"), nlohmann::json("second"));
  EXPECT_EQ(listeners.take_held("shortcut-error"), std::nullopt);
  EXPECT_EQ(listeners.take_held("quit-requested"), nlohmann::json(nullptr));
  EXPECT_EQ(listeners.take_held("library-changed"), std::nullopt);
}

TEST(EventScript, CallsThePageWithJsonValues) {
  EXPECT_EQ(event_script("library-changed", nullptr), R"(window.__quillstacksEvent("library-changed", null))");
  EXPECT_EQ(event_script("shortcut-error", "Keys \"unavailable\"\n"),
            R"(window.__quillstacksEvent("shortcut-error", "Keys \"unavailable\"\n"))");
  EXPECT_EQ(event_script("x", "\xff"), "window.__quillstacksEvent(\"x\", \"\xef\xbf\xbd\")");
  EXPECT_EQ(event_script("x", nlohmann::json{{"a", 1}}), R"(window.__quillstacksEvent("x", {"a":1}))");
}

}  // namespace
}  // namespace qs
