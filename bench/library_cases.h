// The store's measured cases, shared by the timed benchmark (library_bench.cpp) and the single
// runs that callgrind counts (run_case_main.cpp).
#pragma once

#include "library_generator.h"

#include "library/library_error.h"
#include "library/sqlite.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace qs {

// One measured run; it answers the size of the JSON it wrote, or 0.
using CaseRun = std::function<LibResult<std::size_t>()>;

struct LibraryCase {
  std::string_view name;
  BankSelection selection;  // of the generated library the case runs on
  // Does the unmeasured preparation on the open library at `path` and answers the run.
  LibResult<CaseRun> (*prepare)(Connection& connection, const std::string& path, std::int64_t prompts);
};

std::span<const LibraryCase> library_cases();
const LibraryCase* find_library_case(std::string_view name);

}  // namespace qs
