#include "library/migrations.h"

namespace qs {

bool is_migratable_version(std::int64_t version) {
  return (version >= 1 && version <= 8) || version == 13 || (version >= 17 && version <= 19) ||
         (version >= 25 && version <= 27);
}

LibResult<void> run_migration_chain(Connection&, std::int64_t) {
  return invalid("This library was made by an older release and needs an upgrade that this build cannot run yet. It has not been changed.");
}

}  // namespace qs
