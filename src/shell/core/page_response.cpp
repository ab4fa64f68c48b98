#include "shell/core/page_response.h"

#include <array>

namespace qs {

std::string policy_with_script_sources(std::string_view policy, std::span<const std::string_view> sources) {
  std::string out;
  std::size_t start = 0;
  while (start < policy.size()) {
    std::size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    std::string_view directive = policy.substr(start, end - start);
    out += directive;
    std::string_view trimmed = directive.substr(std::min(directive.find_first_not_of(' '), directive.size()));
    if (trimmed.starts_with("script-src ") || trimmed == "script-src") {
      for (std::string_view source : sources) {
        out += ' ';
        out += source;
      }
    }
    if (end < policy.size()) out += ';';
    start = end + 1;
  }
  return out;
}

std::string content_type_for(std::string_view path, std::string_view bytes) {
  if (bytes.starts_with("wOF2")) return "application/font-woff";
  constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kByExtension{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".css", "text/css"},
  }};
  for (const auto& [extension, type] : kByExtension) {
    if (path.ends_with(extension)) return std::string(type);
  }
  return "application/octet-stream";
}

PageResponse page_response(const PageAssets& assets, std::string_view policy, std::string_view path) {
  const std::array<std::string, 4> candidates{std::string(path), std::string(path) + ".html",
                                              std::string(path) + "/index.html", "/index.html"};
  for (const std::string& candidate : candidates) {
    std::optional<std::string> bytes = page_file(assets, candidate);
    if (!bytes) continue;
    PageResponse response;
    response.content_type = content_type_for(candidate, *bytes);
    if (candidate.ends_with(".html")) {
      response.content_security_policy = policy_with_script_sources(policy, hash_sources(assets, candidate));
    }
    response.body = std::move(*bytes);
    return response;
  }
  return PageResponse{404, "text/plain", std::nullopt, "Not found"};
}

}  // namespace qs
