// Minisign signatures, verified with libsodium: the key that the program carries and the
// signature that an update feed gives for its package.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "platform/text_result.h"

namespace qs {

struct MinisignKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> public_key{};
};

// The key from the Base64 text of a whole public-key file (its comment line, then its key line).
TextResult<MinisignKey> read_minisign_key(std::string_view base64_file);

// Verifies the text of a signature file (".minisig") for `data`: the signature of the data, plain
// or of its BLAKE2b-512 hash ("prehashed"), made by `key`, and the signature over that signature
// and the trusted comment. Answers the trusted comment, or fails with a text saying what does not
// hold.
TextResult<std::string> verify_minisign(const MinisignKey& key, std::string_view signature_file, std::string_view data);

}  // namespace qs
