#include "cli/json_text_reader.h"

#include "cli/cli_text.h"
#include "composition/unicode_text.h"
#include "library/library_error.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace qs {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The bytes from `from` to the string's closing quote, or to the end: room enough for the decoded
// string, since no escape decodes to more bytes than it is written with.
std::size_t raw_string_length(std::string_view text, std::size_t from) {
  for (std::size_t i = text.find_first_of("\"\\", from); i != std::string_view::npos;
       i = text.find_first_of("\"\\", i + 2)) {
    if (text[i] == '"') return i - from;
  }
  return text.size() - from;
}

}  // namespace

void JsonTextReader::skip_white_space() {
  while (!at_end()) {
    const char c = text_[pos_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++pos_;
  }
}

JsonKind JsonTextReader::peek() {
  skip_white_space();
  if (at_end()) return JsonKind::End;
  switch (text_[pos_]) {
    case 'n': return JsonKind::Null;
    case 't':
    case 'f': return JsonKind::Boolean;
    case '"': return JsonKind::String;
    case '[': return JsonKind::Array;
    case '{': return JsonKind::Object;
    default: return text_[pos_] == '-' || is_digit(text_[pos_]) ? JsonKind::Number : JsonKind::Invalid;
  }
}

JsonRead<void> JsonTextReader::read_literal(std::string_view literal) {
  if (text_.substr(pos_, literal.size()) != literal) return std::unexpected(error_here("expected a JSON value"));
  pos_ += literal.size();
  return {};
}

JsonRead<void> JsonTextReader::read_null() {
  if (peek() != JsonKind::Null) return std::unexpected(wrong_type("null"));
  return read_literal("null");
}

JsonRead<bool> JsonTextReader::read_boolean_literal() {
  const bool value = text_[pos_] == 't';
  QS_TRY(read_literal(value ? "true" : "false"));
  return value;
}

JsonRead<bool> JsonTextReader::read_boolean() {
  if (peek() != JsonKind::Boolean) return std::unexpected(wrong_type("a boolean"));
  return read_boolean_literal();
}

JsonRead<char32_t> JsonTextReader::read_hex4() {
  if (pos_ + 4 > text_.size()) return std::unexpected(unexpected_end());
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = text_[pos_];
    std::uint32_t digit = 0;
    if (is_digit(c)) {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return std::unexpected(error_here("invalid \\u escape: four hexadecimal digits expected"));
    }
    value = value * 16 + digit;
    ++pos_;
  }
  return static_cast<char32_t>(value);
}

JsonRead<std::string> JsonTextReader::read_string() {
  if (peek() != JsonKind::String) return std::unexpected(wrong_type("a string"));
  ++pos_;
  std::string out;
  out.reserve(raw_string_length(text_, pos_));
  while (true) {
    if (at_end()) return std::unexpected(unexpected_end());
    const char c = text_[pos_];
    if (c == '"') {
      ++pos_;
      return out;
    }
    if (static_cast<unsigned char>(c) < 0x20) {
      return std::unexpected(error_here("control character in a string: write it as an escape"));
    }
    if (c != '\\') {
      const DecodedChar decoded = decode_utf8(text_, pos_);
      if (!decoded.valid) return std::unexpected(error_here("invalid UTF-8 in a string"));
      out.append(text_.substr(pos_, decoded.length));
      pos_ += decoded.length;
      continue;
    }
    const std::size_t escape = pos_;
    if (++pos_ == text_.size()) return std::unexpected(unexpected_end());
    const char kind = text_[pos_++];
    switch (kind) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        char32_t cp = QS_TRY(read_hex4());
        if (cp >= 0xDC00 && cp <= 0xDFFF)
          return std::unexpected(error_at(escape, "invalid \\u escape: lone surrogate"));
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (text_.substr(pos_, 2) != "\\u")
            return std::unexpected(error_at(escape, "invalid \\u escape: lone surrogate"));
          pos_ += 2;
          const char32_t low = QS_TRY(read_hex4());
          if (low < 0xDC00 || low > 0xDFFF)
            return std::unexpected(error_at(escape, "invalid \\u escape: lone surrogate"));
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(out, cp);
        break;
      }
      default: return std::unexpected(error_at(escape, "invalid escape in a string"));
    }
  }
}

JsonRead<std::string_view> JsonTextReader::read_number_text() {
  const std::size_t start = pos_;
  if (text_[pos_] == '-') ++pos_;
  if (at_end()) return std::unexpected(unexpected_end());
  if (text_[pos_] == '0') {
    ++pos_;
    if (!at_end() && is_digit(text_[pos_])) return std::unexpected(error_at(start, "invalid number: leading zero"));
  } else if (is_digit(text_[pos_])) {
    while (!at_end() && is_digit(text_[pos_])) ++pos_;
  } else {
    return std::unexpected(error_here("invalid number: digit expected"));
  }
  const auto digits = [this]() -> JsonRead<void> {
    if (at_end()) return std::unexpected(unexpected_end());
    if (!is_digit(text_[pos_])) return std::unexpected(error_here("invalid number: digit expected"));
    while (!at_end() && is_digit(text_[pos_])) ++pos_;
    return {};
  };
  if (!at_end() && text_[pos_] == '.') {
    ++pos_;
    QS_TRY(digits());
  }
  if (!at_end() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    ++pos_;
    if (!at_end() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    QS_TRY(digits());
  }
  return text_.substr(start, pos_ - start);
}

JsonRead<std::int64_t> JsonTextReader::read_int64() {
  if (peek() != JsonKind::Number) return std::unexpected(wrong_type("a signed 64-bit integer"));
  const std::size_t start = pos_;
  const std::string_view number = QS_TRY(read_number_text());
  if (number.find_first_of(".eE") != std::string_view::npos) {
    return std::unexpected(error_at(
        start, "invalid type: floating-point number `" + std::string(number) + "`, expected a signed 64-bit integer"));
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) {
    return std::unexpected(
        error_at(start, "invalid value: integer `" + std::string(number) + "` is outside the signed 64-bit range"));
  }
  return value;
}

JsonReadError JsonTextReader::wrong_type(std::string_view expected) {
  const JsonKind kind = peek();
  const std::size_t start = pos_;
  std::string found;
  switch (kind) {
    case JsonKind::End: return unexpected_end();
    case JsonKind::Invalid: return error_here("expected a JSON value");
    case JsonKind::Null:
      if (auto read = read_literal("null"); !read) return read.error();
      found = "null";
      break;
    case JsonKind::Boolean: {
      auto value = read_boolean_literal();
      if (!value) return value.error();
      found = *value ? "boolean `true`" : "boolean `false`";
      break;
    }
    case JsonKind::Number: {
      auto number = read_number_text();
      if (!number) return number.error();
      const bool integer = number->find_first_of(".eE") == std::string_view::npos;
      found = (integer ? "integer `" : "floating-point number `") + std::string(*number) + "`";
      break;
    }
    case JsonKind::String: {
      auto text = read_string();
      if (!text) return text.error();
      found = "string " + quoted_text(*text);
      break;
    }
    case JsonKind::Array: found = "an array"; break;
    case JsonKind::Object: found = "an object"; break;
  }
  return error_at(start, "invalid type: " + found + ", expected " + std::string(expected));
}

void JsonTextReader::open_container() {
  ++pos_;
  at_opening_ = true;
}

JsonRead<void> JsonTextReader::begin_object() {
  if (peek() != JsonKind::Object) return std::unexpected(wrong_type("an object"));
  open_container();
  return {};
}

JsonRead<bool> JsonTextReader::next_item(char closing, std::string_view separator_error) {
  skip_white_space();
  if (at_end()) return std::unexpected(unexpected_end());
  const bool first = std::exchange(at_opening_, false);
  if (text_[pos_] == closing) {
    closing_offset_ = pos_++;
    return false;
  }
  if (!first) {
    if (text_[pos_] != ',') return std::unexpected(error_here(std::string(separator_error)));
    ++pos_;
    skip_white_space();
    if (at_end()) return std::unexpected(unexpected_end());
    if (text_[pos_] == closing) return std::unexpected(error_here("trailing comma"));
  }
  return true;
}

JsonRead<std::optional<JsonKey>> JsonTextReader::next_key() {
  if (!QS_TRY(next_item('}', "expected `,` or `}`"))) return std::nullopt;
  if (text_[pos_] != '"') return std::unexpected(error_here("expected a key in double quotes"));
  JsonKey key{.name = {}, .offset = pos_};
  key.name = QS_TRY(read_string());
  skip_white_space();
  if (at_end()) return std::unexpected(unexpected_end());
  if (text_[pos_] != ':') return std::unexpected(error_here("expected `:` after the key"));
  ++pos_;
  return key;
}

JsonRead<void> JsonTextReader::begin_array() {
  if (peek() != JsonKind::Array) return std::unexpected(wrong_type("an array"));
  open_container();
  return {};
}

JsonRead<bool> JsonTextReader::next_element() { return next_item(']', "expected `,` or `]`"); }

JsonRead<void> JsonTextReader::skip_nested(int depth) {
  if (depth > kMaxDepth) return std::unexpected(error_here("nested too deeply"));
  switch (peek()) {
    case JsonKind::End: return std::unexpected(unexpected_end());
    case JsonKind::Invalid: return std::unexpected(error_here("expected a JSON value"));
    case JsonKind::Null: return read_literal("null");
    case JsonKind::Boolean: {
      QS_TRY(read_boolean_literal());
      return {};
    }
    case JsonKind::Number: {
      QS_TRY(read_number_text());
      return {};
    }
    case JsonKind::String: {
      QS_TRY(read_string());
      return {};
    }
    case JsonKind::Array: {
      open_container();
      while (QS_TRY(next_element())) QS_TRY(skip_nested(depth + 1));
      return {};
    }
    case JsonKind::Object: {
      open_container();
      while (QS_TRY(next_key())) QS_TRY(skip_nested(depth + 1));
      return {};
    }
  }
  return {};
}

JsonRead<void> JsonTextReader::skip_value() { return skip_nested(1); }

JsonRead<void> JsonTextReader::expect_end() {
  skip_white_space();
  if (!at_end()) return std::unexpected(error_here("trailing characters"));
  return {};
}

std::string describe_json_error(const JsonReadError& error, std::string_view text) {
  const std::size_t offset = std::min(error.offset, text.size());
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  const std::size_t column = code_point_count(text.substr(line_start, offset - line_start)) + 1;
  return error.message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

}  // namespace qs
