#include "cli/cli_args.h"

#include "cli/cli_text.h"
#include "composition/unicode_text.h"
#include "platform/text_result.h"

#include <array>
#include <charconv>

namespace qs {

namespace {

constexpr std::array<std::string_view, 4> kValueOptions{"--library", "--bank", "--type", "--search"};

bool is_value_option(std::string_view arg) {
  for (std::string_view option : kValueOptions) {
    if (arg == option) return true;
  }
  return false;
}

std::string not_utf8_message(std::string_view arg) {
  return "Argument " + quoted_text(to_valid_utf8(arg)) + " is not valid UTF-8.";
}

}  // namespace

TextResult<CliArgs> parse_cli_args(std::span<const std::string> args) {
  CliArgs parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!is_valid_utf8(arg)) return std::unexpected(not_utf8_message(arg));
    if (arg == "--yes") {
      parsed.yes = true;
    } else if (arg == "--flagged") {
      parsed.flagged = true;
    } else if (is_value_option(arg)) {
      if (i + 1 == args.size()) return std::unexpected(arg + " needs a value.");
      const std::string& value = args[++i];
      if (arg != "--library" && !is_valid_utf8(value)) return std::unexpected(not_utf8_message(value));
      parsed.options.insert_or_assign(arg, value);
    } else if (arg.starts_with("--")) {
      return std::unexpected("Unknown option " + arg + ".\n" + std::string(usage_text()));
    } else {
      parsed.positionals.push_back(arg);
    }
  }
  return parsed;
}

std::optional<std::int64_t> parse_int64(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // from_chars takes a minus sign but no plus sign.
  std::string_view number = text.front() == '+' ? digits : text;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

std::string missing_argument_message(std::string_view description) {
  return "Missing " + std::string(description) + ".\n" + std::string(usage_text());
}

TextResult<std::int64_t> parse_id_argument(const std::string* argument, std::string_view description) {
  if (argument == nullptr) return std::unexpected(missing_argument_message(description));
  if (auto id = parse_int64(*argument)) return *id;
  return std::unexpected(quoted_text(*argument) + " is not " + std::string(description) + ".");
}

TextResult<std::string> positional_argument(std::span<const std::string> command_args, std::size_t index,
                                            std::string_view description) {
  if (index >= command_args.size()) return std::unexpected(missing_argument_message(description));
  return command_args[index];
}

}  // namespace qs
