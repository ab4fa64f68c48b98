#include "library/overview_read.h"

#include "library/block_rows.h"
#include "library/record_rows.h"
#include "library/shared_block_users.h"

#include <optional>
#include <string>
#include <utility>

namespace qs {

LibResult<LibraryOverview> read_overview(Connection& connection) {
  LibraryOverview overview;
  QS_TRY(read_stored_preferences(connection));
  overview.banks = QS_TRY(read_banks(connection));
  overview.tags = QS_TRY(read_tags(connection));
  overview.prompt_types = QS_TRY(read_prompt_types(connection));
  std::vector<std::string> keys;
  for (OwnedBlock& owned : QS_TRY(read_shared_and_own_blocks(connection, std::nullopt))) {
    keys.push_back(owned.block.key);
    overview.shared_blocks.push_back(SharedBlock{std::move(owned.block), {}});
  }
  std::vector<std::vector<BlockUsage>> users =
      QS_TRY(find_users_of_shared_keys(connection, keys, {}, KnownPrompts::Some));
  for (std::size_t i = 0; i < users.size(); ++i) overview.shared_blocks[i].used_by = std::move(users[i]);
  return overview;
}

}  // namespace qs
