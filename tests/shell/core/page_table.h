// Page-file tables made at test time, the way the build makes them: Brotli streams in the slots
// of a perfect hash.
#pragma once

#include <brotli/encode.h>

#include <string>
#include <vector>

#include "shell/core/page_assets.h"

namespace qs {

struct TestFile {
  std::string path;
  std::string bytes;
  bool broken = false;  // stored as a stream that does not decompress
};

class PageTable {
 public:
  PageTable(std::vector<TestFile> files, std::vector<std::string> script_hashes) : hashes_(std::move(script_hashes)) {
    std::vector<std::string_view> paths;
    for (const TestFile& file : files) paths_.push_back(file.path);
    for (const std::string& path : paths_) paths.push_back(path);
    hash_ = make_perfect_hash(paths).value();
    streams_.resize(files.size());
    entries_.resize(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      std::string& stream = streams_[i];
      stream.resize(BrotliEncoderMaxCompressedSize(files[i].bytes.size()));
      std::size_t size = stream.size();
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, files[i].bytes.size(),
                            reinterpret_cast<const std::uint8_t*>(files[i].bytes.data()), &size,
                            reinterpret_cast<std::uint8_t*>(stream.data()));
      stream.resize(files[i].broken ? size / 2 : size);
      entries_[hash_.slot_of[i]] =
          PageAsset{paths_[i], {reinterpret_cast<const unsigned char*>(stream.data()), stream.size()}};
    }
    for (const std::string& hash : hashes_) hash_views_.push_back(hash);
    for (const std::string& path : paths_) {
      if (path.ends_with(".html")) page_paths_.push_back(path);
    }
    std::vector<std::string_view> pages(page_paths_.begin(), page_paths_.end());
    page_hash_ = make_perfect_hash(pages).value();
    page_entries_.resize(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) page_entries_[page_hash_.slot_of[i]] = PageHashSources{pages[i], {}};
  }
  PageTable(const PageTable&) = delete;

  PageAssets assets() const {
    return PageAssets{entries_,
                      {hash_.key, hash_.displacements},
                      hash_views_,
                      page_entries_,
                      {page_hash_.key, page_hash_.displacements}};
  }

 private:
  std::vector<std::string> paths_, streams_, hashes_, page_paths_;
  std::vector<std::string_view> hash_views_;
  std::vector<PageAsset> entries_;
  std::vector<PageHashSources> page_entries_;
  PerfectHash hash_, page_hash_;
};

}  // namespace qs
