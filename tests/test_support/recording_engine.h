// An engine that records what the shell's core asks of it, and answers with fixed figures: a
// window of 400 x 300 logical pixels at scale 2.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/core/engine.h"
#include "shell/core/shell_state.h"

namespace qs {

class RecordingEngine final : public Engine {
 public:
  std::vector<std::string> asked;

  TextResult<void> open_display() override { return {}; }
  void create_window(bool) override {}
  void run_main_loop(std::move_only_function<void()>) override {}
  void post(std::move_only_function<void()> work) override { work(); }
  void quit() override { asked.push_back("quit"); }
  void keep_clipboard() override {}
  bool has_page() const override { return true; }
  void evaluate_script(const std::string& script) override { asked.push_back(script); }
  void set_zoom(double level) override { asked.push_back("zoom " + std::to_string(level)); }
  int scale_factor() const override { return 2; }
  PixelSize inner_size() const override { return {400, 300}; }
  PixelRect frame() const override { return {10, 20, 402, 330}; }
  std::optional<MonitorArea> current_monitor() const override {
    return MonitorArea{std::nullopt, {0, 0, 960, 540}, {0, 16, 960, 524}, 2};
  }
  bool resize(PixelSize size, const Responder&) override {
    asked.push_back("resize " + std::to_string(size.width) + "x" + std::to_string(size.height));
    return false;
  }
  bool move(int x, int y, const Responder&) override {
    asked.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    return true;
  }
  void set_min_size(PixelSize size) override {
    asked.push_back("min " + std::to_string(size.width) + "x" + std::to_string(size.height));
  }
  void show() override { asked.push_back("show"); }
  void hide() override { asked.push_back("hide"); }
  bool is_visible() const override { return true; }
  void present() override { asked.push_back("present"); }
  std::optional<unsigned long> x11_window() const override { return std::nullopt; }
  void sync() override {}
  void start_dragging() override { asked.push_back("drag"); }
  void write_clipboard_text(std::string_view text) override { asked.push_back("copy " + std::string(text)); }
  TextResult<void> create_tray_icon(EngineTrayIcon options) override {
    tray_icon = std::move(options);
    return {};
  }

  std::optional<EngineTrayIcon> tray_icon;  // as the core asked for it
};

// Gives the shell's state a recording engine, as the build gives it the backend's; answers the
// engine, to read what it was asked.
inline RecordingEngine& record_engine(ShellState& state) {
  auto engine = std::make_unique<RecordingEngine>();
  RecordingEngine& recording = *engine;
  state.engine = std::move(engine);
  return recording;
}

}  // namespace qs
