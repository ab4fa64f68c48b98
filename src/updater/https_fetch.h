// One HTTPS GET with libcurl, run on the calling thread (never the main loop): HTTPS only, also
// across redirects, the server's certificate verified, a time-out for the whole transfer and a
// cap on the body's size.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_result.h"

namespace qs {

struct FetchRequest {
  std::string url;
  std::string what;     // names the body in failure texts: "update feed", "update package"
  std::string ca_file;  // certificate authorities to trust; empty: the system's
  std::chrono::milliseconds timeout{0};
  std::uint64_t max_bytes = 0;
  // Told once the server has answered, with the body's length when it sent one.
  std::function<void(std::optional<std::uint64_t> length)> on_start = {};
  // Told of each piece of the body as it arrives.
  std::function<void(std::string_view piece)> on_piece = {};
};

// The whole body of a 200 answer; any other outcome fails with a text for the user.
TextResult<std::string> https_get(const FetchRequest& request);

}  // namespace qs
