#include "updater/minisign.h"

#include <sodium.h>

#include <cstring>
#include <optional>
#include <vector>

#include "platform/text_result.h"

namespace qs {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::size_t kSignatureBytes = crypto_sign_BYTES;

std::optional<std::string> from_base64(std::string_view text) {
  std::string bytes(text.size(), '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

// The lines of a file, each without its line feed and carriage return.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

std::string hex_key_id(const std::array<std::uint8_t, 8>& id) {
  // As minisign shows it: the eight bytes as one little-endian number.
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = id.size(); i-- > 0;) {
    text.push_back(kHex[id[i] >> 4]);
    text.push_back(kHex[id[i] & 0x0F]);
  }
  return text;
}

}  // namespace

TextResult<MinisignKey> read_minisign_key(std::string_view base64_file) {
  const std::optional<std::string> file = from_base64(base64_file);
  const std::vector<std::string_view> lines = file ? lines_of(*file) : std::vector<std::string_view>{};
  std::optional<std::string> key_line;
  if (lines.size() == 2 && lines[0].starts_with(kUntrustedPrefix)) key_line = from_base64(lines[1]);
  if (!key_line || key_line->size() != 42 || !key_line->starts_with("Ed")) {
    return std::unexpected(std::string("The update key is not a minisign public key."));
  }
  MinisignKey key;
  std::memcpy(key.key_id.data(), key_line->data() + 2, key.key_id.size());
  std::memcpy(key.public_key.data(), key_line->data() + 10, key.public_key.size());
  return key;
}

TextResult<std::string> verify_minisign(const MinisignKey& key, std::string_view signature_file,
                                        std::string_view data) {
  if (sodium_init() < 0) return std::unexpected(std::string("The signature checker could not start."));
  const std::vector<std::string_view> lines = lines_of(signature_file);
  std::optional<std::string> signature, global_signature;
  if (lines.size() == 4 && lines[0].starts_with(kUntrustedPrefix) && lines[2].starts_with(kTrustedPrefix)) {
    signature = from_base64(lines[1]);
    global_signature = from_base64(lines[3]);
  }
  if (!signature || signature->size() != 2 + 8 + kSignatureBytes || !global_signature ||
      global_signature->size() != kSignatureBytes) {
    return std::unexpected(std::string("The update's signature is not a minisign signature."));
  }
  const std::string_view algorithm = std::string_view(*signature).substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") {
    return std::unexpected(std::string("The update's signature uses an unknown algorithm."));
  }
  std::array<std::uint8_t, 8> key_id{};
  std::memcpy(key_id.data(), signature->data() + 2, key_id.size());
  if (key_id != key.key_id) {
    return std::unexpected("The update was signed with another key (" + hex_key_id(key_id) +
                           ") than the packaged one (" + hex_key_id(key.key_id) + ").");
  }
  const std::string_view signature_bytes = std::string_view(*signature).substr(10);

  std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
  std::string_view signed_data = data;
  if (algorithm == "ED") {
    crypto_generichash(digest.data(), digest.size(), bytes_of(data), data.size(), nullptr, 0);
    signed_data = std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size());
  }
  if (crypto_sign_verify_detached(bytes_of(signature_bytes), bytes_of(signed_data), signed_data.size(),
                                  key.public_key.data()) != 0) {
    return std::unexpected(std::string("The update package's signature does not verify against the packaged key."));
  }

  const std::string_view trusted_comment = lines[2].substr(kTrustedPrefix.size());
  std::string global_data(signature_bytes);
  global_data += trusted_comment;
  if (crypto_sign_verify_detached(bytes_of(*global_signature), bytes_of(global_data), global_data.size(),
                                  key.public_key.data()) != 0) {
    return std::unexpected(std::string("The update signature's trusted comment does not verify."));
  }
  return std::string(trusted_comment);
}

}  // namespace qs
