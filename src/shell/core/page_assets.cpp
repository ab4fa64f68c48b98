#include "shell/core/page_assets.h"

#include <brotli/decode.h>

namespace qs {
namespace {

template <typename Entry>
const Entry* find_entry(std::span<const Entry> entries, const PerfectHashIndex& index, std::string_view path) {
  if (entries.empty()) return nullptr;
  const Entry& entry = entries[perfect_hash_slot(index, path, entries.size())];
  return entry.path == path ? &entry : nullptr;
}

// A fresh buffer for every request, first sized to the stored length.
std::optional<std::string> decompress(std::span<const unsigned char> stream) {
  BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (decoder == nullptr) return std::nullopt;
  std::string out(std::max<std::size_t>(stream.size(), 64), '\0');
  std::size_t available_in = stream.size();
  const std::uint8_t* next_in = stream.data();
  std::size_t written = 0;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    if (written == out.size()) out.resize(out.size() * 2);
    std::size_t available_out = out.size() - written;
    auto* next_out = reinterpret_cast<std::uint8_t*>(out.data() + written);
    result = BrotliDecoderDecompressStream(decoder, &available_in, &next_in, &available_out, &next_out, nullptr);
    written = out.size() - available_out;
  }
  BrotliDecoderDestroyInstance(decoder);
  // Bytes after the end of the stream make it as broken as a stream cut short.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) return std::nullopt;
  out.resize(written);
  return out;
}

}  // namespace

std::optional<std::string> page_file(const PageAssets& assets, std::string_view path) {
  const PageAsset* asset = find_entry(assets.page_files, assets.files_index, path);
  if (asset == nullptr) return std::nullopt;
  return decompress(asset->brotli);
}

std::vector<std::string_view> hash_sources(const PageAssets& assets, std::string_view page_path) {
  std::vector<std::string_view> sources(assets.script_hashes.begin(), assets.script_hashes.end());
  if (const PageHashSources* own = find_entry(assets.page_hashes, assets.page_hashes_index, page_path)) {
    sources.insert(sources.end(), own->sources.begin(), own->sources.end());
  }
  return sources;
}

}  // namespace qs
