#include "shell/bridge_message.h"

namespace qs {

std::expected<BridgeMessage, std::string> read_bridge_message(std::string_view json_text) {
  nlohmann::json message = nlohmann::json::parse(json_text, nullptr, false);
  if (!message.is_object()) return std::unexpected(std::string("A call must be an object with a command name."));
  auto command = message.find("cmd");
  if (command == message.end() || !command->is_string()) {
    return std::unexpected(std::string("A call must be an object with a command name."));
  }
  BridgeMessage out{command->get<std::string>(), nlohmann::json::object()};
  if (auto args = message.find("args"); args != message.end()) {
    if (!args->is_object()) return std::unexpected("The arguments of command `" + out.command + "` must be an object.");
    out.args = std::move(*args);
  }
  return out;
}

Route route_of(const AppContext& context, std::string_view window_label, std::string_view command) {
  if (!command.starts_with(kShellPrefix)) return {RouteKind::program_command, {}};
  std::string operation(command.substr(kShellPrefix.size()));
  if (!is_granted(context, operation, window_label)) return {RouteKind::refused, {}};
  return {RouteKind::shell_operation, std::move(operation)};
}

}  // namespace qs
