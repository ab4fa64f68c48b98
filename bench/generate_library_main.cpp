// Writes one generated library file: qs_generate_library <path> <prompts>. The command-line
// benchmark runs the real program on such files.
#include "library_generator.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: qs_generate_library PATH PROMPTS\n", stderr);
    return 2;
  }
  if (auto done = qs::generate_library(argv[1], std::atoll(argv[2])); !done) {
    std::fprintf(stderr, "%s\n", qs::display_text(done.error()).c_str());
    return 1;
  }
  return 0;
}
