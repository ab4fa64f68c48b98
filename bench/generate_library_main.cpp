// Writes one generated library file: qs_generate_library <path> <prompts> [--first-bank-selected].
// The command-line benchmark runs the real program on such files.
#include "library_generator.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int argc, char** argv) {
  const bool bank_selected = argc == 4 && std::string_view(argv[3]) == "--first-bank-selected";
  if (argc != 3 && !bank_selected) {
    std::fputs("usage: qs_generate_library PATH PROMPTS [--first-bank-selected]\n", stderr);
    return 2;
  }
  const auto selection = bank_selected ? qs::BankSelection::First : qs::BankSelection::None;
  if (auto done = qs::generate_library(argv[1], std::atoll(argv[2]), selection); !done) {
    std::fprintf(stderr, "%s\n", qs::display_text(done.error()).c_str());
    return 1;
  }
  return 0;
}
