#include "updater/update_feed.h"

#include <nlohmann/json.hpp>

#include "platform/text_result.h"
#include "platform/try.h"

namespace qs {
namespace {

using nlohmann::json;

std::string missing(std::string_view field) {
  return "The update feed lacks the field \"" + std::string(field) + "\".";
}

TextResult<std::string> string_field(const json& object, std::string_view key, std::string_view field) {
  const auto found = object.find(key);
  if (found == object.end()) return std::unexpected(missing(field));
  if (!found->is_string()) {
    return std::unexpected("The update feed's field \"" + std::string(field) + "\" is not a string.");
  }
  return found->get<std::string>();
}

TextResult<const json*> object_field(const json& object, std::string_view key, std::string_view field) {
  const auto found = object.find(key);
  if (found == object.end()) return std::unexpected(missing(field));
  if (!found->is_object()) {
    return std::unexpected("The update feed's field \"" + std::string(field) + "\" is not an object.");
  }
  return &*found;
}

}  // namespace

TextResult<UpdateFeed> read_update_feed(std::string_view text) {
  const json feed = json::parse(text, nullptr, false);
  if (feed.is_discarded()) return std::unexpected(std::string("The update feed is not valid JSON."));
  if (!feed.is_object()) return std::unexpected(std::string("The update feed is not a JSON object."));

  const std::string version_text = QS_TRY(string_field(feed, "version", "version"));
  const std::optional<SemVer> version = parse_version(version_text);
  if (!version) {
    return std::unexpected("The update feed's version \"" + version_text + "\" is not a semantic version.");
  }

  std::optional<std::string> notes;
  if (const auto found = feed.find("notes"); found != feed.end() && !found->is_null()) {
    if (!found->is_string()) return std::unexpected(std::string("The update feed's field \"notes\" is not a string."));
    notes = found->get<std::string>();
  }

  const std::string platform = "platforms." + std::string(kFeedPlatform);
  const json* platforms = QS_TRY(object_field(feed, "platforms", "platforms"));
  const json* package = QS_TRY(object_field(*platforms, kFeedPlatform, platform));
  std::string url = QS_TRY(string_field(*package, "url", platform + ".url"));
  std::string signature = QS_TRY(string_field(*package, "signature", platform + ".signature"));
  return UpdateFeed{*version, std::move(notes), std::move(url), std::move(signature)};
}

}  // namespace qs
