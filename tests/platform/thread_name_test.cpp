/*
 * Checks how thread names are fitted into the 15 bytes Linux allows, first as plain text through
 * os_thread_name and then on a running thread.
 */
#include "platform/thread_name.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <thread>

namespace qs {
namespace {

struct NameCase {
  std::string name;
  std::string os_name;
  friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

class ThreadNames : public testing::TestWithParam<NameCase> {};

TEST_P(ThreadNames, FitLinuxsFifteenBytes) { EXPECT_EQ(os_thread_name(GetParam().name), GetParam().os_name); }

// "double-control-hook" has 19 bytes and shrinks to 13 through shorter words, while
// "shortcut-toggle" fits with exactly 15. "library-change-watcher" is simply cut after 15 bytes.
// Eight two-byte characters make 16 bytes, so seven of them, 14 bytes, remain.
INSTANTIATE_TEST_SUITE_P(Cases, ThreadNames,
                         testing::Values(NameCase{"double-control-hook", "dbl-ctrl-hook"},
                                         NameCase{"shortcut-toggle", "shortcut-toggle"},
                                         NameCase{"qs-worker", "qs-worker"},
                                         // Short enough already: the words stay whole.
                                         NameCase{"double-check", "double-check"},
                                         NameCase{"library-change-watcher", "library-change-"},
                                         // Cut before a character that would not fit whole.
                                         NameCase{"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
                                                  "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"}));

TEST(ThreadName, NamesTheCallingThread) {
  // Room for 15 bytes and the closing NUL; pthread_getname_np fails on a buffer too small for the
  // name.
  char name[16] = {};
  // A thread of its own leaves the test runner's name alone, and the join makes sure the name is
  // written before it is read.
  std::thread([&] {
    set_current_thread_name("double-control-hook");
    pthread_getname_np(pthread_self(), name, sizeof name);
  }).join();
  EXPECT_STREQ(name, "dbl-ctrl-hook");
}

}  // namespace
}  // namespace qs
