/*
 * Fits a thread name into the kernel's limit and sets it on the calling thread. Shortening goes in
 * stages, each tried only when the one before leaves the name too long.
 */
#include "platform/thread_name.h"

#include <pthread.h>

#include <array>
#include <utility>

namespace qs {
namespace {

constexpr std::size_t kMaxBytes = 15;

// Short forms of the words in the program's thread names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kShortWords{{
    {"double", "dbl"},
    {"control", "ctrl"},
}};

// Replaces whole words between hyphens only, so "controls" stays as it is. Hyphens are kept,
// including doubled or trailing ones.
std::string shortened_words(std::string_view name) {
  std::string out;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('-', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view word = name.substr(start, end - start);
    for (const auto& [long_form, short_form] : kShortWords) {
      if (word == long_form) word = short_form;
    }
    out += word;
    if (end == name.size()) break;
    out += '-';
    start = end + 1;
  }
  return out;
}

}  // namespace

std::string os_thread_name(std::string_view name) {
  if (name.size() <= kMaxBytes) return std::string(name);
  std::string shorter = shortened_words(name);
  if (shorter.size() <= kMaxBytes) return shorter;
  // `shorter` has at least 16 bytes here, so index 15, the first byte dropped, is valid. If that
  // byte continues a character, the cut moves back to the character's lead byte and drops it
  // whole.
  std::size_t cut = kMaxBytes;
  // Never end inside a UTF-8 sequence: back up over continuation bytes.
  while (cut > 0 && (static_cast<unsigned char>(shorter[cut]) & 0xC0) == 0x80) --cut;
  return shorter.substr(0, cut);
}

void set_current_thread_name(std::string_view name) {
  pthread_setname_np(pthread_self(), os_thread_name(name).c_str());
}

}  // namespace qs
