#include "library/names_read.h"

#include "library/list_orders.h"

#include <string>
#include <string_view>

namespace qs {

namespace {

LibResult<std::vector<NamedId>> read_named_ids(Connection& connection, std::string_view sql) {
  return read_rows(connection, sql, [](const Statement& row) -> LibResult<NamedId> {
    return NamedId{QS_TRY(row.int64(0)), QS_TRY(row.text(1))};
  });
}

}  // namespace

LibResult<std::vector<NamedId>> read_bank_names(Connection& connection) {
  return read_named_ids(connection, "SELECT b.id,b.name FROM banks b ORDER BY " + std::string(list_order::kBanks));
}

LibResult<std::vector<NamedId>> read_tag_names(Connection& connection) {
  return read_named_ids(connection, "SELECT g.id,g.name FROM tags g ORDER BY " + std::string(list_order::kTags));
}

}  // namespace qs
