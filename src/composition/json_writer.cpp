#include "composition/json_writer.h"

#include "composition/unicode_text.h"

#include <charconv>
#include <cstring>

namespace qs {

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

void write_escape(std::string& out, unsigned char byte) {
  switch (byte) {
    case '"': out.append("\\\""); return;
    case '\\': out.append("\\\\"); return;
    case '\b': out.append("\\b"); return;
    case '\t': out.append("\\t"); return;
    case '\n': out.append("\\n"); return;
    case '\f': out.append("\\f"); return;
    case '\r': out.append("\\r"); return;
    default: {
      constexpr char kHex[] = "0123456789abcdef";
      out.append("\\u00");
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
}

// Whether any of the eight bytes at `bytes` is one that write_json_string does more with than copy:
// below U+0020, a quotation mark, a backslash, or from 0x80 up. Each test is exact for "any byte".
bool has_special_byte(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  const auto has_zero_byte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  const std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHigh;
  return (below_space | has_zero_byte(word ^ (kOnes * '"')) | has_zero_byte(word ^ (kOnes * '\\')) | (word & kHigh)) !=
         0;
}

}  // namespace

void write_json_string(std::string& out, std::string_view text, IllFormedUtf8 ill_formed) {
  out.push_back('"');
  std::size_t copied = 0;  // start of the stretch that is still to be copied as it is
  std::size_t i = 0;
  while (i < text.size()) {
    // Runs of plain bytes are passed over eight at a time.
    if (text.size() - i >= 8 && !has_special_byte(text.data() + i)) {
      i += 8;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\' && (byte < 0x80 || ill_formed == IllFormedUtf8::Keep)) {
      ++i;
      continue;
    }
    if (byte >= 0x80) {
      const DecodedChar decoded = decode_utf8(text, i);
      if (decoded.valid) {
        i += decoded.length;
        continue;
      }
      out.append(text.substr(copied, i - copied));
      out.append(kReplacementUtf8);
      i += decoded.length;
    } else {
      out.append(text.substr(copied, i - copied));
      write_escape(out, byte);
      ++i;
    }
    copied = i;
  }
  out.append(text.substr(copied));
  out.push_back('"');
}

void write_json_int(std::string& out, std::int64_t value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

std::string& JsonFrame::next() {
  if (!first_) out_.push_back(',');
  first_ = false;
  return out_;
}

std::string& JsonObjectWriter::key(std::string_view key) {
  std::string& out = next();
  write_json_string(out, key);
  out.push_back(':');
  return out;
}

void JsonObjectWriter::int_field(std::string_view key, std::int64_t value) { write_json_int(this->key(key), value); }

void JsonObjectWriter::optional_int_field(std::string_view key, std::optional<std::int64_t> value) {
  if (value) return int_field(key, *value);
  this->key(key).append("null");
}

void JsonObjectWriter::text_field(std::string_view key, std::string_view value, IllFormedUtf8 ill_formed) {
  write_json_string(this->key(key), value, ill_formed);
}

void JsonObjectWriter::optional_text_field(std::string_view key, std::optional<std::string_view> value) {
  if (value) return text_field(key, *value);
  this->key(key).append("null");
}

void JsonObjectWriter::bool_field(std::string_view key, bool value) { this->key(key).append(value ? "true" : "false"); }

void JsonObjectWriter::int_list_field(std::string_view key, std::span<const std::int64_t> values) {
  JsonArrayWriter array(this->key(key));
  for (const std::int64_t value : values) write_json_int(array.item(), value);
  array.close();
}

void JsonObjectWriter::text_list_field(std::string_view key, std::span<const std::string> values) {
  JsonArrayWriter array(this->key(key));
  for (const std::string& value : values) write_json_string(array.item(), value);
  array.close();
}

}  // namespace qs
