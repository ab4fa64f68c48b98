// A strict pull reader over JSON text. Unlike a reader that builds a tree first, it sees keys in
// text order, so repeated and unknown keys fail where they stand, and every failure knows its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace qs {

struct JsonReadError {
  std::string message;
  std::size_t offset = 0;  // the byte at which reading stopped
};

template <typename T>
using JsonRead = std::expected<T, JsonReadError>;

enum class JsonKind { Null, Boolean, Number, String, Array, Object, Invalid, End };

struct JsonKey {
  std::string name;
  std::size_t offset = 0;  // its opening quote
};

class JsonTextReader {
 public:
  explicit JsonTextReader(std::string_view text) : text_(text) {}

  // Skips white space; the kind of the value that starts here.
  JsonKind peek();
  std::size_t offset() const { return pos_; }
  JsonReadError error_at(std::size_t offset, std::string message) const { return {std::move(message), offset}; }

  JsonRead<void> read_null();
  JsonRead<bool> read_boolean();
  JsonRead<std::string> read_string();
  // A number without fraction or exponent within the signed 64-bit range.
  JsonRead<std::int64_t> read_int64();
  // Reads and drops any value, nested at most kMaxDepth deep.
  JsonRead<void> skip_value();

  // The failure for a value of another kind than `expected`: names what stands here.
  JsonReadError wrong_type(std::string_view expected);

  // Walking an object: begin_object consumes "{"; next_key answers each key with its ":" consumed,
  // and none once the closing "}" has been consumed (its place is then closing_offset()).
  JsonRead<void> begin_object();
  JsonRead<std::optional<JsonKey>> next_key();
  // Walking an array the same way: true before each element, false after the closing "]".
  JsonRead<void> begin_array();
  JsonRead<bool> next_element();
  std::size_t closing_offset() const { return closing_offset_; }

  // Only white space may follow the value.
  JsonRead<void> expect_end();

  static constexpr int kMaxDepth = 128;

 private:
  void skip_white_space();
  bool at_end() const { return pos_ >= text_.size(); }
  JsonReadError error_here(std::string message) const { return {std::move(message), pos_}; }
  JsonReadError unexpected_end() const { return error_here("unexpected end of input"); }
  JsonRead<void> read_literal(std::string_view literal);
  // At a value that peeks as a boolean.
  JsonRead<bool> read_boolean_literal();
  // Consumes the opening bracket of an object or array.
  void open_container();
  // Past white space: false after consuming `closing`, true when an item follows (past its `,`
  // unless it is the first).
  JsonRead<bool> next_item(char closing, std::string_view separator_error);
  // Checks the number's syntax and answers its text; the reader stands after it.
  JsonRead<std::string_view> read_number_text();
  JsonRead<char32_t> read_hex4();
  JsonRead<void> skip_nested(int depth);

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t closing_offset_ = 0;
  bool at_opening_ = false;  // no item read since the last opening bracket
};

// "<message> at line L column C": lines counted from 1 at line feeds, columns in characters from 1.
std::string describe_json_error(const JsonReadError& error, std::string_view text);

}  // namespace qs
