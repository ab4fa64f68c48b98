/*
 * Runs tables of cases through the two steps that a call from the page takes: read_bridge_message
 * turns JSON text into a command name and an argument object, or into an error text, and route_of
 * decides from the window and the command where the call goes. Each table row becomes a test of
 * its own. The rows share nothing but one application context, which the routing test builds on
 * first use.
 */
#include "shell/bridge_message.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

struct MessageCase {
  std::string json;
  std::string command;  // empty when the message is refused
  // The arguments as compact JSON when the message is accepted, otherwise the exact error text.
  std::string args_or_error;
  // GoogleTest finds this by argument-dependent lookup and shows the message itself when a case
  // fails.
  friend void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.json; }
};

class BridgeMessages : public testing::TestWithParam<MessageCase> {};

TEST_P(BridgeMessages, AreACommandNameWithAnArgumentObject) {
  const MessageCase& c = GetParam();
  auto message = read_bridge_message(c.json);
  if (c.command.empty()) {
    ASSERT_FALSE(message);
    EXPECT_EQ(message.error(), c.args_or_error);
  } else {
    ASSERT_TRUE(message) << message.error();
    EXPECT_EQ(message->command, c.command);
    // The JSON library keeps object keys sorted, so the case sent with width before height is
    // expected back with height first.
    EXPECT_EQ(message->args.dump(), c.args_or_error);
  }
}

// Missing arguments count as an empty object, but an explicit null is refused like an array.
INSTANTIATE_TEST_SUITE_P(
    Cases, BridgeMessages,
    testing::Values(
        MessageCase{R"({"cmd":"load_library","args":{}})", "load_library", "{}"},
        MessageCase{R"({"cmd":"shell:window.setSize","args":{"width":500,"height":600.5}})", "shell:window.setSize",
                    R"({"height":600.5,"width":500})"},
        MessageCase{R"({"cmd":"runtime_info"})", "runtime_info", "{}"},
        MessageCase{R"({"cmd":"x","args":[1]})", "", "The arguments of command `x` must be an object."},
        MessageCase{R"({"cmd":"x","args":null})", "", "The arguments of command `x` must be an object."},
        MessageCase{R"({"cmd":5,"args":{}})", "", "A call must be an object with a command name."},
        MessageCase{R"({"args":{}})", "", "A call must be an object with a command name."},
        MessageCase{R"("load_library")", "", "A call must be an object with a command name."},
        MessageCase{"not json", "", "A call must be an object with a command name."}));

struct RouteCase {
  std::string window;
  std::string command;
  RouteKind kind;
  // The name after "shell:" for a granted operation, empty for the other two kinds.
  std::string operation;
  friend void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.window << " " << c.command; }
};

class Routes : public testing::TestWithParam<RouteCase> {};

TEST_P(Routes, RunOnlyGrantedShellOperations) {
  static const AppContext context = build_app_context(PageAssets{});
  const RouteCase& c = GetParam();
  const Route route = route_of(context, c.window, c.command);
  EXPECT_EQ(route.kind, c.kind);
  EXPECT_EQ(route.operation, c.operation);
}

// Names are matched exactly: a trailing space or a capital W gets a shell call refused. The prefix
// is case-sensitive too, so "Shell:window.hide" is taken for a program command.
INSTANTIATE_TEST_SUITE_P(
    Cases, Routes,
    testing::Values(RouteCase{"main", "shell:window.hide", RouteKind::shell_operation, "window.hide"},
                    RouteCase{"main", "shell:updater.check", RouteKind::shell_operation, "updater.check"},
                    RouteCase{"main", "shell:window.maximize", RouteKind::refused, ""},
                    RouteCase{"main", "shell:window.close", RouteKind::refused, ""},
                    RouteCase{"main", "shell:", RouteKind::refused, ""},
                    RouteCase{"main", "shell:window.hide ", RouteKind::refused, ""},
                    RouteCase{"main", "shell:Window.hide", RouteKind::refused, ""},
                    RouteCase{"other", "shell:window.hide", RouteKind::refused, ""},
                    RouteCase{"main", "load_library", RouteKind::program_command, ""},
                    RouteCase{"main", "Shell:window.hide", RouteKind::program_command, ""}));

}  // namespace
}  // namespace qs
