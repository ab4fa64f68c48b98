// The shell's operations over an engine that records what it is asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/core/shell_operations.h"
#include "shell/core/shell_state.h"
#include "test_support/recording_engine.h"

namespace qs {
namespace {

struct OperationCase {
  std::string operation;
  nlohmann::json args;
  std::optional<std::string> answer;  // none: answered later
  std::vector<std::string> asked;
  friend void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.operation; }
};

class EngineOperations : public testing::TestWithParam<OperationCase> {};

TEST_P(EngineOperations, AnswerInThePagesPhysicalPixels) {
  const OperationCase& c = GetParam();
  ShellState state;
  RecordingEngine& engine = record_engine(state);
  Call call{"shell:" + c.operation, c.args, Responder(), nullptr};
  const OperationAnswer answer = run_shell_operation(state, c.operation, call);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, c.answer);
  EXPECT_EQ(engine.asked, c.asked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineOperations,
    testing::Values(OperationCase{"window.innerSize", nlohmann::json::object(), R"({"height":600,"width":800})", {}},
                    OperationCase{"window.outerSize", nlohmann::json::object(), R"({"height":660,"width":804})", {}},
                    OperationCase{"window.outerPosition", nlohmann::json::object(), R"({"x":20,"y":40})", {}},
                    OperationCase{"window.scaleFactor", nlohmann::json::object(), "2", {}},
                    OperationCase{
                        "window.currentMonitor",
                        nlohmann::json::object(),
                        R"({"name":null,"position":{"x":0,"y":0},"scaleFactor":2,"size":{"height":1080,"width":1920},)"
                        R"("workArea":{"position":{"x":0,"y":32},"size":{"height":1048,"width":1920}}})",
                        {}},
                    OperationCase{"window.setSize", {{"width", 500}, {"height", 600.4}}, "null", {"resize 500x600"}},
                    OperationCase{"window.setPosition", {{"x", 101}, {"y", -50}}, std::nullopt, {"move 50,-25"}},
                    OperationCase{"window.setMinSize", {{"width", 320}, {"height", 460}}, "null", {"min 320x460"}},
                    OperationCase{"window.hide", nlohmann::json::object(), "null", {"hide"}},
                    OperationCase{"window.startDragging", nlohmann::json::object(), "null", {"drag"}},
                    OperationCase{"webview.setZoom", {{"value", 1.5}}, "null", {"zoom 1.500000"}},
                    OperationCase{"clipboard.writeText", {{"text", "a prompt"}}, "null", {"copy a prompt"}}));

struct RefusalCase {
  std::string operation;
  nlohmann::json args;
  std::string error;
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.operation; }
};

class EngineRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(EngineRefusals, AskTheEngineNothing) {
  const RefusalCase& c = GetParam();
  ShellState state;
  RecordingEngine& engine = record_engine(state);
  Call call{"shell:" + c.operation, c.args, Responder(), nullptr};
  const OperationAnswer answer = run_shell_operation(state, c.operation, call);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), c.error);
  EXPECT_TRUE(engine.asked.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineRefusals,
    testing::Values(
        RefusalCase{"window.maximize", nlohmann::json::object(),
                    "The shell operation `shell:window.maximize` is not allowed."},
        RefusalCase{"clipboard.writeText",
                    {{"text", std::string("a\0b", 3)}},
                    "The text holds the character U+0000, which the clipboard cannot carry."},
        RefusalCase{"webview.setZoom",
                    {{"value", 0}},
                    "Invalid argument `value` of command `shell:webview.setZoom`: a zoom factor above 0 was expected."},
        RefusalCase{"window.setSize",
                    {{"width", 0.4}, {"height", 600}},
                    "Invalid argument `width` of command `shell:window.setSize`: a size of at least one pixel was "
                    "expected."}));

TEST(EngineEvents, AListenerGetsTheEventHeldForItFirst) {
  auto state = std::make_shared<ShellState>();
  RecordingEngine& engine = record_engine(*state);
  emit_event(state, "library-changed", nlohmann::json{{"n", 1}});
  EXPECT_TRUE(engine.asked.empty());
  Call call{"shell:event.listen", {{"event", "library-changed"}}, Responder(), nullptr};
  const OperationAnswer answer = run_shell_operation(*state, "event.listen", call);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, "1");
  EXPECT_EQ(engine.asked, std::vector<std::string>{R"(window.__quillstacksEvent("library-changed", {"n":1}))"});
}

}  // namespace
}  // namespace qs
