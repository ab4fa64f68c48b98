// What the page scheme answers for one requested path: the file found by the lookup order,
// its content type, and for an HTML page the content security policy completed by the page's
// hash sources.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/core/page_assets.h"

namespace qs {

struct PageResponse {
  int status = 200;
  std::string content_type;
  std::optional<std::string> content_security_policy;
  std::string body;
};

// Tries the path, the path + ".html", the path + "/index.html", then "/index.html", so that
// every path that names no file yields the page; 404 only when even "/index.html" is missing.
PageResponse page_response(const PageAssets& assets, std::string_view policy, std::string_view path);

// The policy with the sources added to its "script-src" directive, after its own sources.
std::string policy_with_script_sources(std::string_view policy, std::span<const std::string_view> sources);

// From the bytes where their kind is recognisable (a WOFF2 font), else from the extension.
std::string content_type_for(std::string_view path, std::string_view bytes);

}  // namespace qs
