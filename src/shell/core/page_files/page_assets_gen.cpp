// Makes the embedded page-file table from a folder of built page files: each file compressed
// with Brotli, the SHA-256 hash source of every script, and a perfect-hash index, written as one
// C++ source that defines `qs::<function>()` returning the PageAssets.
//
//   page_assets_gen <folder> <output.cpp> <function>
#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "shell/core/perfect_hash.h"

namespace fs = std::filesystem;

namespace {

struct File {
  std::string path;  // "/assets/index.js"
  std::string bytes;
  std::string brotli;
};

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::optional<std::string> compress(const std::string& bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

// "'sha256-<Base64 of the digest>'".
std::string hash_source(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(base64) + "'";
}

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The content security policy lets the page run only its script files: an inline script or
// style in a page would silently do nothing, so it stops the build instead.
std::optional<std::string> inline_code_in(const std::string& html) {
  const std::string text = lower(html);
  if (text.find("<style") != std::string::npos) return "an inline style element";
  for (std::size_t at = text.find("<script"); at != std::string::npos; at = text.find("<script", at + 1)) {
    const std::size_t tag_end = text.find('>', at);
    const std::size_t close = text.find("</script", at);
    if (tag_end == std::string::npos || close == std::string::npos) return "a script element that is not closed";
    const std::string tag = text.substr(at, tag_end - at);
    const std::string body = text.substr(tag_end + 1, close - tag_end - 1);
    if (tag.find(" src=") == std::string::npos || body.find_first_not_of(" \t\r\n") != std::string::npos) {
      return "an inline script";
    }
  }
  return std::nullopt;
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void write_bytes(std::ostream& out, const std::string& name, const std::string& bytes) {
  out << "constexpr unsigned char " << name << "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 24 == 0) out << "\n   ";
    out << ' ' << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ',';
  }
  out << "\n};\n";
}

void write_displacements(std::ostream& out, const std::string& name, const qs::PerfectHash& hash) {
  out << "constexpr std::uint32_t " << name << "[] = {";
  for (std::uint32_t d : hash.displacements) out << d << ", ";
  out << "};\n";
}

int fail(const std::string& message) {
  std::fprintf(stderr, "page_assets_gen: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return fail("usage: page_assets_gen <folder> <output.cpp> <function>");
  if (sodium_init() < 0) return fail("libsodium could not start");
  const fs::path root = argv[1];
  const std::string function = argv[3];

  std::vector<File> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file()) continue;
    File file;
    file.path = "/" + fs::relative(it->path(), root).generic_string();
    auto bytes = read_file(it->path());
    if (!bytes) return fail("cannot read " + it->path().string());
    file.bytes = std::move(*bytes);
    files.push_back(std::move(file));
  }
  if (error) return fail("cannot list " + root.string() + ": " + error.message());
  std::ranges::sort(files, {}, &File::path);
  if (std::ranges::none_of(files, [](const File& f) { return f.path == "/index.html"; })) {
    return fail(root.string() + " holds no index.html");
  }

  std::vector<std::string> script_hashes;
  std::vector<std::string> pages;
  for (File& file : files) {
    auto brotli = compress(file.bytes);
    if (!brotli) return fail("cannot compress " + file.path);
    file.brotli = std::move(*brotli);
    if (file.path.ends_with(".js")) script_hashes.push_back(hash_source(file.bytes));
    if (file.path.ends_with(".html")) {
      if (auto found = inline_code_in(file.bytes)) return fail(file.path + " holds " + *found);
      pages.push_back(file.path);
    }
  }

  std::vector<std::string_view> file_paths, page_paths;
  for (const File& file : files) file_paths.push_back(file.path);
  for (const std::string& page : pages) page_paths.push_back(page);
  auto files_hash = qs::make_perfect_hash(file_paths);
  auto pages_hash = qs::make_perfect_hash(page_paths);
  if (!files_hash || !pages_hash) return fail(!files_hash ? files_hash.error() : pages_hash.error());

  std::ostringstream out;
  out << "// Made by page_assets_gen from the built page files; not to be edited.\n"
      << "#include <cstdint>\n#include <string_view>\n\n#include \"shell/core/page_assets.h\"\n\n"
      << "namespace qs {\nnamespace {\n\n";
  for (std::size_t i = 0; i < files.size(); ++i) write_bytes(out, "kFile" + std::to_string(i), files[i].brotli);

  std::vector<std::size_t> file_in_slot(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) file_in_slot[files_hash->slot_of[i]] = i;
  out << "\nconstexpr PageAsset kFiles[] = {\n";
  for (std::size_t i : file_in_slot) out << "    {" << quoted(files[i].path) << ", kFile" << i << "},\n";
  out << "};\n";
  write_displacements(out, "kFileDisplacements", *files_hash);

  if (!script_hashes.empty()) {
    out << "constexpr std::string_view kScriptHashes[] = {";
    for (const std::string& source : script_hashes) out << quoted(source) << ", ";
    out << "};\n";
  }
  std::vector<std::size_t> page_in_slot(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) page_in_slot[pages_hash->slot_of[i]] = i;
  out << "constexpr PageHashSources kPageHashes[] = {\n";
  for (std::size_t i : page_in_slot) out << "    {" << quoted(pages[i]) << ", {}},\n";
  out << "};\n";
  write_displacements(out, "kPageDisplacements", *pages_hash);

  out << "\n}  // namespace\n\nPageAssets " << function << "() {\n"
      << "  return PageAssets{kFiles, {" << files_hash->key << "u, kFileDisplacements}, "
      << (script_hashes.empty() ? "{}" : "kScriptHashes") << ", kPageHashes, {" << pages_hash->key
      << "u, kPageDisplacements}};\n}\n\n}  // namespace qs\n";

  // Written only when it changed, so that an unchanged page compiles nothing again.
  const std::string text = out.str();
  if (read_file(argv[2]) != text) {
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) return fail(std::string("cannot write ") + argv[2]);
  }
  return 0;
}
