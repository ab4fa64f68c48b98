// Writing JSON text in one pass: strings, numbers, and objects and arrays that place their own
// separators.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qs {

// What a string writer does with bytes that are not well-formed UTF-8.
enum class IllFormedUtf8 {
  Replace,  // each ill-formed sequence becomes U+FFFD, so the text is valid UTF-8
  Keep      // the bytes are copied as they are
};

// Appends `text` as a JSON string: a quotation mark and a backslash after a backslash, "\b",
// "\f", "\n", "\r" and "\t" for those controls, "\u00" and two lowercase hex digits for every
// other byte below 0x20, and everything else, "/" and non-ASCII included, as itself.
void write_json_string(std::string& out, std::string_view text, IllFormedUtf8 ill_formed = IllFormedUtf8::Replace);
void write_json_int(std::string& out, std::int64_t value);

// The frame of one JSON object or array: its opening bracket, a comma before every entry but the
// first, and its closing bracket, which `close` writes. Nothing is written on destruction: that
// also runs while a bad_alloc unwinds, and an append there could throw a second one.
class JsonFrame {
 public:
  JsonFrame(const JsonFrame&) = delete;
  JsonFrame& operator=(const JsonFrame&) = delete;

 protected:
  JsonFrame(std::string& out, char open, char close) : out_(out), close_(close) { out_.push_back(open); }
  // Starts the next entry.
  std::string& next();
  // Ends the object or array; no entry follows.
  void close() { out_.push_back(close_); }

 private:
  std::string& out_;
  char close_;
  bool first_ = true;
};

class JsonObjectWriter : JsonFrame {
 public:
  explicit JsonObjectWriter(std::string& out) : JsonFrame(out, '{', '}') {}

  // Writes the member's key; the caller appends its value right after.
  std::string& key(std::string_view key);

  void int_field(std::string_view key, std::int64_t value);
  void optional_int_field(std::string_view key, std::optional<std::int64_t> value);
  void text_field(std::string_view key, std::string_view value, IllFormedUtf8 ill_formed = IllFormedUtf8::Replace);
  void optional_text_field(std::string_view key, std::optional<std::string_view> value);
  void bool_field(std::string_view key, bool value);
  void int_list_field(std::string_view key, std::span<const std::int64_t> values);
  void text_list_field(std::string_view key, std::span<const std::string> values);
  using JsonFrame::close;
};

class JsonArrayWriter : JsonFrame {
 public:
  explicit JsonArrayWriter(std::string& out) : JsonFrame(out, '[', ']') {}

  // Starts the next element; the caller appends it right after.
  std::string& item() { return next(); }
  using JsonFrame::close;
};

}  // namespace qs
