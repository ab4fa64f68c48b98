// The tray icon the program asks for, as the core hands it to the engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/core/app.h"
#include "shell/core/shell_state.h"
#include "test_support/recording_engine.h"

namespace qs {
namespace {

struct Made {
  std::shared_ptr<ShellState> state = std::make_shared<ShellState>();
  RecordingEngine& engine = record_engine(*state);
};

TrayIconOptions options_heard_in(std::vector<std::string>& heard) {
  return TrayIconOptions{
      .id = "quillstacks",
      .icon = Image{1, 1, {0, 0, 0, 255}},
      .tooltip = "quillstacks Testing",
      .menu = {{"show", "Show"}, {"quit", "Quit"}},
      .on_menu_event =
          [&heard](const App& app, const TrayMenuEvent& event) {
            heard.push_back(app.program_path().string() + " " + event.id);
          },
      .on_icon_event =
          [&heard](const App& app, const TrayIconEvent& event) {
            heard.push_back(app.program_path().string() + " click " + std::to_string(static_cast<int>(event.button)));
          },
  };
}

TEST(TrayIcon, TheEnginesHandlersGiveTheProgramsTheApplication) {
  Made made;
  made.state->program_path = "/opt/quillstacks";
  std::vector<std::string> heard;
  ASSERT_TRUE(App(made.state).create_tray_icon(options_heard_in(heard)));
  ASSERT_TRUE(made.engine.tray_icon);
  const EngineTrayIcon& icon = *made.engine.tray_icon;
  EXPECT_EQ(icon.id, "quillstacks");
  EXPECT_EQ(icon.tooltip, "quillstacks Testing");
  EXPECT_EQ(icon.icon.rgba, (std::vector<std::uint8_t>{0, 0, 0, 255}));
  ASSERT_EQ(icon.menu.size(), 2u);
  EXPECT_EQ(icon.menu[1].id, "quit");
  EXPECT_EQ(icon.menu[1].text, "Quit");

  icon.on_menu_event(TrayMenuEvent{"show"});
  icon.on_icon_event(TrayIconEvent{TrayIconEventKind::Click, TrayButton::Middle, TrayButtonState::Released});
  EXPECT_EQ(heard, (std::vector<std::string>{"/opt/quillstacks show", "/opt/quillstacks click 2"}));
}

TEST(TrayIcon, AHandlerTheProgramGivesNoneIsNoneForTheEngine) {
  Made made;
  std::vector<std::string> heard;
  TrayIconOptions options = options_heard_in(heard);
  options.on_icon_event = nullptr;
  ASSERT_TRUE(App(made.state).create_tray_icon(std::move(options)));
  ASSERT_TRUE(made.engine.tray_icon);
  EXPECT_TRUE(made.engine.tray_icon->on_menu_event);
  EXPECT_FALSE(made.engine.tray_icon->on_icon_event);
}

}  // namespace
}  // namespace qs
