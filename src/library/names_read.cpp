#include "library/names_read.h"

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
  return read_named_ids(connection, "SELECT id,name FROM banks ORDER BY name,id");
}

LibResult<std::vector<NamedId>> read_tag_names(Connection& connection) {
  return read_named_ids(connection, "SELECT id,name FROM tags ORDER BY lower(name),id");
}

}  // namespace qs
