#include "library/json_output.h"

namespace qs {

namespace {

constexpr std::size_t kInitialCapacity = 128;

}  // namespace

std::string write_library_json(const LibrarySnapshot& snapshot) {
  std::string out;
  out.reserve(kInitialCapacity);
  write_record_json(out, snapshot, KeyOrder::Record);
  return out;
}

std::string write_change_result_json(ChangeResult&& result) {
  std::string out;
  out.reserve(kInitialCapacity);
  write_record_json(out, result, KeyOrder::Record);
  return out;
}

}  // namespace qs
