// The embedded page files: a static, read-only table of Brotli-compressed files keyed by path,
// made when the program is built (see page_files/), with the CSP hash sources of the page.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/perfect_hash.h"

namespace qs {

struct PageAsset {
  std::string_view path;                  // begins with "/"
  std::span<const unsigned char> brotli;  // the file as one Brotli stream
};

// The hash sources of one HTML page's own inline scripts and styles.
struct PageHashSources {
  std::string_view path;
  std::span<const std::string_view> sources;
};

struct PageAssets {
  std::span<const PageAsset> page_files;  // in the slots of files_index
  PerfectHashIndex files_index;
  // "'sha256-<Base64>'" of every script file, added to "script-src" of every HTML page served.
  std::span<const std::string_view> script_hashes;
  std::span<const PageHashSources> page_hashes;  // in the slots of page_hashes_index
  PerfectHashIndex page_hashes_index;
};

// The file's bytes, decompressed; nothing when the path is not in the table or its stream does
// not decompress.
std::optional<std::string> page_file(const PageAssets& assets, std::string_view path);

// The script hashes, then the page's own sources when the page has an entry.
std::vector<std::string_view> hash_sources(const PageAssets& assets, std::string_view page_path);

}  // namespace qs
