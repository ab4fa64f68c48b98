// The page's side of a call as the bridge reads it, and where the bridge sends it.
//
// Wire protocol. The page posts one message per call to the script message handler
// "quillstacks" (with reply) of its own script world:
//     window.webkit.messageHandlers.quillstacks.postMessage({ cmd: "<name>", args: { ... } })
// The promise resolves with one string, the answer as JSON text ("null" when there is none), or
// rejects with the plain error text. The program's own commands go by their bare names
// ("load_library"); the shell's operations carry the prefix "shell:" ("shell:window.hide"), and
// only those granted to the window's page are run; every other "shell:" name is refused.
// Events go the other way: the shell evaluates window.__quillstacksEvent("<name>", <payload>)
// on its main loop, only while the page has a listener for the name on record
// ("shell:event.listen" {event} answers the listener's id; "shell:event.unlisten" {event, id}).
// Sizes and positions that the shell answers are physical pixels; setMinSize, setSize and
// setPosition take logical pixels.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/app_context.h"

namespace qs {

inline constexpr std::string_view kShellPrefix = "shell:";

struct BridgeMessage {
  std::string command;
  nlohmann::json args;  // an object; {} when the message has no "args"
};

// Reads the message's JSON text; fails with the text for the page.
std::expected<BridgeMessage, std::string> read_bridge_message(std::string_view json_text);

enum class RouteKind { shell_operation, program_command, refused };

struct Route {
  RouteKind kind;
  std::string operation;  // for a shell operation: the name after "shell:"
};

Route route_of(const AppContext& context, std::string_view window_label, std::string_view command);

}  // namespace qs
