/*
 * Takes requests from the page through the two stages of reading a call, then checks where
 * commands are routed. read_bridge_request judges the sender, method, origin and path and gives
 * the command name; only then does parse_call_args read the body, with that name for its error
 * texts. A row can be refused at either stage, and the test accepts the refusal only with the
 * status and text the row names. The routing table uses one shared application context and does
 * not depend on the requests.
 */
#include "shell/core/bridge_message.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

// A request with its body.
struct Posted {
  BridgeRequest request;
  // A view that owns nothing. The table fills it from string literals, which outlive every test; a
  // temporary string here would dangle.
  std::string_view body;
};

struct RequestCase {
  // Used only to label the case in the test output.
  std::string name;
  Posted posted;
  std::string command;  // empty when the request is refused
  std::string args_or_error;
  // Left at 0 in rows that are accepted, where it is not looked at.
  int status = 0;  // of the refusal
  friend void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }
};

constexpr std::string_view kPage = "quillstacks://localhost";

// Builds a request that passes every check on its sender, so that a row made with it can fail only
// by its path or its body. Rows that test the sender spell the request out instead.
Posted post(std::string_view path, std::string_view body) { return {{true, "POST", kPage, path}, body}; }

class BridgeRequests : public testing::TestWithParam<RequestCase> {};

TEST_P(BridgeRequests, AreAPostOfThePageNamingACommandWithAnArgumentObject) {
  const RequestCase& c = GetParam();
  // The command first; the body is read apart, by the command's own thread.
  const auto command = read_bridge_request(c.posted.request);
  // A refusal at this stage carries its own status, because a foreign sender (403) and a path
  // without a usable command (500) differ. The return keeps the body from being parsed without a
  // command.
  if (!command) {
    EXPECT_TRUE(c.command.empty()) << command.error().text;
    EXPECT_EQ(command.error().status, c.status);
    EXPECT_EQ(command.error().text, c.args_or_error);
    return;
  }
  // The raw bytes have to be valid UTF-8: F4 8F BF BF, the last code point U+10FFFF, passes, and
  // F4 90 80 80 just above it does not. Escapes are checked as well: a surrogate without its
  // partner is refused and named in the letter case it was sent in, while an escaped backslash
  // followed by "ud83d" is plain text and passes.
  const auto args = parse_call_args(*command, c.posted.body);
  if (c.command.empty()) {
    ASSERT_FALSE(args);
    // A body refusal is only a text, so the row's status is compared with the constant for failed
    // calls; this ties that constant to 500.
    EXPECT_EQ(kStatusFailed, c.status);
    EXPECT_EQ(args.error(), c.args_or_error);
  } else {
    ASSERT_TRUE(args) << args.error();
    EXPECT_EQ(*command, c.command);
    // dump() writes characters beyond ASCII as UTF-8, not as escapes: the pair d83d de00 is
    // 0x10000 + (0x3D << 10) + 0x200 = U+1F600, expected back as F0 9F 98 80.
    EXPECT_EQ(args->dump(), c.args_or_error);
  }
}

// Shared by the seven rows refused with 403, so a foreign caller gets the same answer whichever
// check it fails.
const std::string kNotThePage = "Only the program's own page may call it.";

// The command is the path after its slash, percent-decoded: %3A becomes a colon, hex digits may be
// in either case, and %20 stays as a trailing space of the name. A broken escape or an encoded NUL
// leaves no command. The nul_byte row gives its length, 9, because a view made from the bare
// literal would end at the NUL. The origin has to match as a whole, so the same host with a port
// is refused, as is a missing origin or the text "null".
INSTANTIATE_TEST_SUITE_P(
    Cases, BridgeRequests,
    testing::Values(
        RequestCase{"command", post("/load_library", "{}"), "load_library", "{}"},
        RequestCase{"shell_operation", post("/shell%3Awindow.setSize", R"({"width":500,"height":600.5})"),
                    "shell:window.setSize", R"({"height":600.5,"width":500})"},
        RequestCase{"unescaped_colon", post("/shell:window.hide", "{}"), "shell:window.hide", "{}"},
        RequestCase{"trailing_space", post("/load_library%20", "{}"), "load_library ", "{}"},
        RequestCase{"unicode", post("/%C3%A9", "{}"), "\xC3\xA9", "{}"},
        RequestCase{"array_args", post("/x", "[1]"), "", "The arguments of command `x` must be an object.", 500},
        RequestCase{"null_args", post("/x", "null"), "", "The arguments of command `x` must be an object.", 500},
        RequestCase{"empty_body", post("/x", ""), "", "The arguments of command `x` must be an object.", 500},
        RequestCase{"not_json", post("/x", "{a}"), "", "The arguments of command `x` must be an object.", 500},
        RequestCase{"not_utf8", post("/x", "{\"a\":\"\xff\"}"), "", "The arguments of command `x` are not valid UTF-8.",
                    500},
        RequestCase{"encoded_surrogate", post("/x", "{\"a\":\"\xED\xA0\x80\"}"), "",
                    "The arguments of command `x` are not valid UTF-8.", 500},
        RequestCase{"overlong", post("/x", "{\"a\":\"\xC0\xAF\"}"), "",
                    "The arguments of command `x` are not valid UTF-8.", 500},
        RequestCase{"above_unicode", post("/x", "{\"a\":\"\xF4\x90\x80\x80\"}"), "",
                    "The arguments of command `x` are not valid UTF-8.", 500},
        RequestCase{"cut_short", post("/x", "{\"a\":\"\xE2\x82\"}"), "",
                    "The arguments of command `x` are not valid UTF-8.", 500},
        RequestCase{"four_bytes", post("/x", "{\"a\":\"\xF4\x8F\xBF\xBF\"}"), "x", "{\"a\":\"\xF4\x8F\xBF\xBF\"}"},
        RequestCase{"nul_byte", post("/x", std::string_view("{\"a\":\"\0\"}", 9)), "",
                    "The arguments of command `x` must be an object.", 500},
        RequestCase{"lone_high", post("/x", R"({"a":"x\uD83D!"})"), "",
                    "The arguments of command `x` hold the lone surrogate \\uD83D, which is no character.", 500},
        RequestCase{"two_highs", post("/x", R"({"a":"\ud83d\ud83d\ude00"})"), "",
                    "The arguments of command `x` hold the lone surrogate \\ud83d, which is no character.", 500},
        RequestCase{"lone_low", post("/x", R"({"a":"\ude00"})"), "",
                    "The arguments of command `x` hold the lone surrogate \\ude00, which is no character.", 500},
        RequestCase{"pair", post("/x", R"({"a":"\ud83d\ude00"})"), "x", "{\"a\":\"\xF0\x9F\x98\x80\"}"},
        RequestCase{"escaped_backslash", post("/x", R"({"a":"\\ud83d"})"), "x", R"({"a":"\\ud83d"})"},
        RequestCase{"bad_escape", post("/load%zz", "{}"), "", "A call must name its command.", 500},
        RequestCase{"short_escape", post("/load%4", "{}"), "", "A call must name its command.", 500},
        RequestCase{"lower_case_escape", post("/%c3%a9", "{}"), "\xC3\xA9", "{}"},
        RequestCase{"escaped_nul", post("/a%00b", "{}"), "", "A call must name its command.", 500},
        RequestCase{"other_view", {false, "POST", kPage, "/load_library", "{}"}, "", kNotThePage, 403},
        RequestCase{"get", {true, "GET", kPage, "/load_library", ""}, "", kNotThePage, 403},
        RequestCase{"preflight", {true, "OPTIONS", kPage, "/load_library", ""}, "", kNotThePage, 403},
        RequestCase{"no_origin", {true, "POST", std::nullopt, "/load_library", "{}"}, "", kNotThePage, 403},
        RequestCase{"opaque_origin", {true, "POST", "null", "/load_library", "{}"}, "", kNotThePage, 403},
        RequestCase{"other_origin", {true, "POST", "http://localhost", "/load_library", "{}"}, "", kNotThePage, 403},
        RequestCase{
            "origin_with_port", {true, "POST", "quillstacks://localhost:1", "/x", "{}"}, "", kNotThePage, 403}));

struct RouteCase {
  std::string window;
  std::string command;
  RouteKind kind;
  // Empty unless the kind is ShellOperation.
  std::string operation;
  friend void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.window << " " << c.command; }
};

class Routes : public testing::TestWithParam<RouteCase> {};

TEST_P(Routes, RunOnlyGrantedShellOperations) {
  // Static, so that the context is built once and not again for each row.
  static const AppContext context = build_app_context(PageAssets{});
  const RouteCase& c = GetParam();
  const Route route = route_of(context, c.window, c.command);
  EXPECT_EQ(route.kind, c.kind);
  EXPECT_EQ(route.operation, c.operation);
}

// The same command, window.hide, is granted to "main" and refused to "other", so the window's
// label counts as well as the name. An unprefixed name is passed on as a program command here.
INSTANTIATE_TEST_SUITE_P(
    Cases, Routes,
    testing::Values(RouteCase{"main", "shell:window.hide", RouteKind::ShellOperation, "window.hide"},
                    RouteCase{"main", "shell:updater.check", RouteKind::ShellOperation, "updater.check"},
                    RouteCase{"main", "shell:window.maximize", RouteKind::Refused, ""},
                    RouteCase{"main", "shell:window.close", RouteKind::Refused, ""},
                    RouteCase{"main", "shell:", RouteKind::Refused, ""},
                    RouteCase{"main", "shell:window.hide ", RouteKind::Refused, ""},
                    RouteCase{"main", "shell:Window.hide", RouteKind::Refused, ""},
                    RouteCase{"other", "shell:window.hide", RouteKind::Refused, ""},
                    RouteCase{"main", "load_library", RouteKind::ProgramCommand, ""},
                    RouteCase{"main", "Shell:window.hide", RouteKind::ProgramCommand, ""}));

}  // namespace
}  // namespace qs
