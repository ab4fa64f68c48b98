#include "shell/bridge_message.h"

#include <glib.h>

#include "shell/page_origin.h"

namespace qs {
namespace {

// The command name of the path "/<name>"; nothing when an escape is malformed or decodes to NUL.
std::optional<std::string> command_of_path(std::string_view path) {
  if (!path.starts_with('/')) return std::nullopt;
  const std::string escaped(path.substr(1));
  char* name = g_uri_unescape_string(escaped.c_str(), nullptr);
  if (name == nullptr) return std::nullopt;
  std::string command(name);
  g_free(name);
  return command;
}

}  // namespace

std::expected<BridgeMessage, BridgeFailure> read_bridge_request(const BridgeRequest& request) {
  if (!request.from_page_view || request.method != "POST" || request.origin != kPageOrigin) {
    return std::unexpected(BridgeFailure{kStatusRefused, "Only the program's own page may call it."});
  }
  std::optional<std::string> command = command_of_path(request.path);
  if (!command) return std::unexpected(BridgeFailure{kStatusFailed, "A call must name its command."});
  nlohmann::json args = nlohmann::json::parse(request.body, nullptr, false);
  if (!args.is_object()) {
    return std::unexpected(BridgeFailure{kStatusFailed, "The arguments of command `" + *command + "` must be an object."});
  }
  return BridgeMessage{std::move(*command), std::move(args)};
}

Route route_of(const AppContext& context, std::string_view window_label, std::string_view command) {
  if (!command.starts_with(kShellPrefix)) return {RouteKind::program_command, {}};
  std::string operation(command.substr(kShellPrefix.size()));
  if (!is_granted(context, operation, window_label)) return {RouteKind::refused, {}};
  return {RouteKind::shell_operation, std::move(operation)};
}

}  // namespace qs
