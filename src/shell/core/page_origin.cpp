#include "shell/core/page_origin.h"

namespace qs {

std::string page_url(std::string_view path) { return std::string(kPageOrigin) + "/" + std::string(path); }

bool is_page_origin_uri(std::string_view uri) {
  if (!uri.starts_with(kPageOrigin)) return false;
  const std::string_view rest = uri.substr(kPageOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace qs
