#include "shell/core/bridge_message.h"

#include <algorithm>

#include "platform/text_result.h"
#include "shell/core/page_origin.h"

namespace qs {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The command name of the path "/<name>"; nothing when an escape is malformed or decodes to NUL.
std::optional<std::string> command_of_path(std::string_view path) {
  if (!path.starts_with('/')) return std::nullopt;
  std::string command;
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (path[i] != '%') {
      command += path[i];
      continue;
    }
    const int high = i + 2 < path.size() ? hex_digit(path[i + 1]) : -1;
    const int low = high >= 0 ? hex_digit(path[i + 2]) : -1;
    if (low < 0 || high * 16 + low == 0) return std::nullopt;
    command += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return command;
}

// Strict UTF-8: no overlong form, no surrogate, nothing above U+10FFFF. A NUL byte passes: JSON
// refuses one anyway, but not as a fault of the encoding.
bool is_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    char32_t point = lead, least = 0;
    if (lead >= 0xF0 && lead <= 0xF7) {
      length = 4, point = lead & 0x07, least = 0x10000;
    } else if (lead >= 0xE0) {
      length = 3, point = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xC0) {
      length = 2, point = lead & 0x1F, least = 0x80;
    } else if (lead >= 0x80) {
      return false;
    }
    if (lead > 0xF7 || text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// The code unit of the \uXXXX escape at the start of `text`, if one stands there.
std::optional<unsigned> unit_escape(std::string_view text) {
  if (text.size() < 6 || !text.starts_with("\\u")) return std::nullopt;
  unsigned value = 0;
  for (const char c : text.substr(2, 4)) {
    const int digit = hex_digit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

bool in_range(std::optional<unsigned> unit, unsigned low, unsigned high) {
  return unit && *unit >= low && *unit <= high;
}

// The first escape of a surrogate (\uD800 to \uDFFF) that is not half of a pair, as
// written: JSON text cannot carry such a code unit as a character.
std::optional<std::string_view> lone_surrogate_escape(std::string_view body) {
  std::size_t i = body.find('\\');
  while (i != std::string_view::npos) {
    const std::string_view rest = body.substr(i);
    const std::optional<unsigned> unit = unit_escape(rest);
    std::size_t length = 2;  // any other escape, an escaped backslash included
    if (in_range(unit, 0xD800, 0xDBFF) && in_range(unit_escape(rest.substr(6)), 0xDC00, 0xDFFF)) {
      length = 12;
    } else if (in_range(unit, 0xD800, 0xDFFF)) {
      return rest.substr(0, 6);
    }
    i = body.find('\\', std::min(i + length, body.size()));
  }
  return std::nullopt;
}

// Why a body is no argument object, in the words the page shows.
std::string refusal_of_body(const std::string& command, std::string_view body) {
  const std::string lead = "The arguments of command `" + command + "`";
  if (!is_utf8(body)) return lead + " are not valid UTF-8.";
  if (const auto escape = lone_surrogate_escape(body)) {
    return lead + " hold the lone surrogate " + std::string(*escape) + ", which is no character.";
  }
  return lead + " must be an object.";
}

}  // namespace

std::expected<std::string, BridgeFailure> read_bridge_request(const BridgeRequest& request) {
  if (!request.from_page_view || request.method != "POST" || request.origin != kPageOrigin) {
    return std::unexpected(BridgeFailure{kStatusRefused, "Only the program's own page may call it."});
  }
  std::optional<std::string> command = command_of_path(request.path);
  if (!command) return std::unexpected(BridgeFailure{kStatusFailed, "A call must name its command."});
  return std::move(*command);
}

TextResult<nlohmann::json> parse_call_args(const std::string& command, std::string_view body) {
  nlohmann::json args = nlohmann::json::parse(body, nullptr, false);
  if (!args.is_object()) return std::unexpected(refusal_of_body(command, body));
  return args;
}

Route route_of(const AppContext& context, std::string_view window_label, std::string_view command) {
  if (!command.starts_with(kShellPrefix)) return {RouteKind::ProgramCommand, {}};
  std::string operation(command.substr(kShellPrefix.size()));
  if (!is_granted(context, operation, window_label)) return {RouteKind::Refused, {}};
  return {RouteKind::ShellOperation, std::move(operation)};
}

}  // namespace qs
