#include "main/change_watch.h"
#include "platform/text_result.h"

#include <gtest/gtest.h>

#include <expected>
#include <string>
#include <vector>

namespace qs {
namespace {

using Reading = TextResult<std::int64_t>;

Reading failed() { return std::unexpected(std::string("Could not open /x: no")); }

struct WatchCase {
  const char* name;
  std::vector<Reading> readings;
  std::vector<bool> raised;
};

class ObserveDataVersionTest : public testing::TestWithParam<WatchCase> {};

TEST_P(ObserveDataVersionTest, RaisesOnlyOnAChangeSinceTheLastGoodReading) {
  const WatchCase& c = GetParam();
  ChangeWatch watch;
  std::vector<bool> raised;
  for (const Reading& reading : c.readings) raised.push_back(observe_data_version(watch, reading));
  EXPECT_EQ(raised, c.raised);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ObserveDataVersionTest,
    testing::Values(
        WatchCase{"FirstReadingOnlyRemembers", {Reading(7)}, {false}},
        WatchCase{"SameValueRaisesNothing", {Reading(7), Reading(7), Reading(7)}, {false, false, false}},
        WatchCase{"EachChangeRaisesOnce", {Reading(1), Reading(2), Reading(2), Reading(5)}, {false, true, false, true}},
        WatchCase{"FailuresBeforeTheFirstReading",
                  {failed(), failed(), Reading(3), Reading(3)},
                  {false, false, false, false}},
        WatchCase{"FailuresKeepTheRememberedValue",
                  {Reading(3), failed(), failed(), Reading(4)},
                  {false, false, false, true}},
        WatchCase{"FailuresThenTheSameValue", {Reading(3), failed(), Reading(3)}, {false, false, false}},
        WatchCase{"GoingBackIsAChangeToo", {Reading(9), Reading(2)}, {false, true}}),
    [](const testing::TestParamInfo<WatchCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qs
