// The page's own origin: the custom scheme that serves the embedded page files.
#pragma once

#include <string>
#include <string_view>

namespace qs {

inline constexpr std::string_view kPageScheme = "quillstacks";
inline constexpr std::string_view kPageOrigin = "quillstacks://localhost";

// The address of a page file; `path` has no leading "/".
std::string page_url(std::string_view path);

// True for an address on the page's origin and nothing else: not another host, port or user.
bool is_page_origin_uri(std::string_view uri);

}  // namespace qs
