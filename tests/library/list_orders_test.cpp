#include "library/list_orders.h"

#include "library/block_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store_fixture.h"

namespace qs {
namespace {

class ListOrdersTest : public StoreTest {};

std::vector<std::int64_t> ids_of(const std::vector<Block>& blocks) {
  std::vector<std::int64_t> ids;
  for (const Block& block : blocks) ids.push_back(*block.id);
  return ids;
}

// A read that sorts blocks itself must give them exactly as SQLite orders them: case folded for
// A to Z only, bytes compared unsigned, a prefix first, ties by id.
TEST_F(ListOrdersTest, BlocksSortedInCodeComeInTheOrderOfTheStatements) {
  sql("INSERT INTO blocks(id,prompt_id,key,mode) VALUES"
      "(1,NULL,'b','one'),(2,NULL,'B2','one'),(3,NULL,'\xC3\xA9','one'),(4,NULL,'\xC3\x89','one'),"
      "(5,NULL,'a b','one'),(6,NULL,'A','one'),(7,NULL,'_','one'),(8,NULL,'Z','one'),(9,NULL,'\x7F','one'),"
      "(10,NULL,'ab','one'),(11,NULL,'[','one')");
  auto read = read_blocks(db(), [](std::optional<std::int64_t>) { return true; });
  ASSERT_TRUE(read);
  std::vector<Block> from_sql;
  for (OwnedBlock& owned : *read) from_sql.push_back(owned.block);

  std::vector<Block> sorted(from_sql.rbegin(), from_sql.rend());
  list_order::sort_blocks(sorted);
  EXPECT_EQ(ids_of(sorted), ids_of(from_sql));
  EXPECT_EQ(ids_of(from_sql), (std::vector<std::int64_t>{11, 7, 6, 5, 10, 1, 2, 8, 9, 4, 3}));
}

TEST(SqlTrimLower, DropsSpacesOnlyAndLowersAsciiOnly) {
  EXPECT_EQ(sql_trim_lower("  Tone A "), "tone a");
  EXPECT_EQ(sql_trim_lower("\tTone\n"), "\ttone\n");
  EXPECT_EQ(sql_trim_lower("\xC3\x89t\xC3\xA9"), "\xC3\x89t\xC3\xA9");
  EXPECT_EQ(sql_trim_lower("   "), "");
}

}  // namespace
}  // namespace qs
