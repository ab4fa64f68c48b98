// The page's side of a call as the bridge reads it, and where the bridge sends it.
//
// Wire protocol. The page makes one request per call on the bridge's own scheme:
//     fetch("ipc://localhost/<name, percent-encoded>", { method: "POST", body: JSON.stringify(args) })
// with the argument object as JSON text in the body, sent as plain text, which needs no CORS
// preflight (the bridge takes POST only). The answer is status 200 with the answer's
// JSON text ("null" when there is none) as "application/json", or a failure status with the plain
// error text as "text/plain; charset=utf-8"; the page turns a failure into a rejection with that
// text. An answer arrives in small pieces (see answer_stream.h), which the page reads as they come.
// Only a POST from the page's own origin (its Origin header) and web view is a call; its
// answer lets that one origin read it. The program's own commands go by their bare names
// ("load_library"); the shell's operations carry the prefix "shell:" ("shell:window.hide"), and
// only those granted to the window's page are run; every other "shell:" name is refused.
// Events go the other way: the shell evaluates window.__quillstacksEvent("<name>", <payload>)
// on its main loop while the page has a listener for the name on record ("shell:event.listen"
// {event} answers the listener's id; "shell:event.unlisten" {event, id}); one sent while it has
// none waits, the last of each name, for the page's next listener of that name.
// Sizes and positions that the shell answers are physical pixels; setMinSize, setSize and
// setPosition take logical pixels.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/text_result.h"
#include "shell/core/app_context.h"

namespace qs {

inline constexpr std::string_view kShellPrefix = "shell:";
inline constexpr std::string_view kBridgeScheme = "ipc";

// The statuses of an answer that is not a success.
inline constexpr int kStatusRefused = 403;  // not a call of the page
inline constexpr int kStatusFailed = 500;   // the call failed; the body says why

// One request on the bridge's scheme, as the web view hands it over; its body is read apart.
struct BridgeRequest {
  bool from_page_view;  // made by the page's web view while it shows the page
  std::string_view method;
  std::optional<std::string_view> origin;  // the Origin header
  std::string_view path;                   // percent-encoded, from the leading "/"
};

struct BridgeFailure {
  int status;
  std::string text;
};

// The command that the request calls, or the answer that refuses it.
std::expected<std::string, BridgeFailure> read_bridge_request(const BridgeRequest& request);

// The argument object in the body of a call of the command, or why it is none (the page's text).
TextResult<nlohmann::json> parse_call_args(const std::string& command, std::string_view body);

enum class RouteKind { ShellOperation, ProgramCommand, Refused };

struct Route {
  RouteKind kind;
  std::string operation;  // for a shell operation: the name after "shell:"
};

Route route_of(const AppContext& context, std::string_view window_label, std::string_view command);

}  // namespace qs
