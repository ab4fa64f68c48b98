// The update feed, a JSON document of our own at "/updates/latest.json" on the update server:
//   {"version": "1.15.0", "notes": "What changed",
//    "platforms": {"linux-x86_64": {"url": "https://…/quillstacks-1.15.0",
//                                   "signature": "<the text of the package's .minisig file>"}}}
// "notes" may be left out or null.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_result.h"
#include "shell/core/semver.h"

namespace qs {

inline constexpr std::string_view kFeedPlatform = "linux-x86_64";

struct UpdateFeed {
  SemVer version;
  std::optional<std::string> notes;
  std::string package_url;
  std::string signature;
};

// Reads the feed strictly: not JSON, a missing field or a field of the wrong type fails with a
// text naming it.
TextResult<UpdateFeed> read_update_feed(std::string_view text);

}  // namespace qs
