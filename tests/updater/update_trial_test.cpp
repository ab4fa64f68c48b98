// The words of an update's trial between the old version and the new one, over one connection.
#include "updater/update_trial.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <functional>
#include <string>

namespace qs {
namespace {

struct Ends {
  UpdateTrial old_side;
  UniqueFd new_side;
};

Ends connected() {
  int ends[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  return Ends{UpdateTrial{-1, UniqueFd(ends[0])}, UniqueFd(ends[1])};
}

struct WordCase {
  std::string name;
  std::function<void(UniqueFd& new_side)> said;
  TrialWord::Kind kind;
  std::string reason;
};

TEST(UpdateTrialWords, TheOldVersionHearsWhatTheNewOneSaysOrThatItIsGone) {
  const WordCase cases[] = {
      {"confirmed", [](UniqueFd& fd) { confirm_update_trial(fd); }, TrialWord::Kind::Confirmed, ""},
      {"installed", [](UniqueFd& fd) { EXPECT_TRUE(report_trial_outcome(fd, std::nullopt)); },
       TrialWord::Kind::Installed, ""},
      {"not installed",
       [](UniqueFd& fd) { EXPECT_TRUE(report_trial_outcome(fd, "Could not install the update in /d: denied")); },
       TrialWord::Kind::NotInstalled, "Could not install the update in /d: denied"},
      {"ended", [](UniqueFd& fd) { fd.close(); }, TrialWord::Kind::Gone, ""},
      {"another word", [](UniqueFd& fd) { EXPECT_EQ(send(fd.get(), "\x09", 1, 0), 1); }, TrialWord::Kind::Gone, ""},
      {"silent", [](UniqueFd&) {}, TrialWord::Kind::Gone, ""},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.name);
    Ends ends = connected();
    c.said(ends.new_side);
    const TrialWord word = await_trial_word(ends.old_side, std::chrono::milliseconds(200));
    EXPECT_EQ(word.kind, c.kind);
    EXPECT_EQ(word.reason, c.reason);
  }
}

TEST(UpdateTrialWords, TheNewVersionGetsTheWindowsPlaceOrHearsThatTheOldOneIsGone) {
  Ends ends = connected();
  ASSERT_TRUE(hand_window_to_trial(ends.old_side, PanelPlace{true, -40, 120, 500, 700}));
  const std::optional<PanelPlace> place = await_take_over(ends.new_side);
  ASSERT_TRUE(place);
  EXPECT_EQ((std::tuple{place->shown, place->x, place->y, place->width, place->height}),
            (std::tuple{true, -40, 120, 500, 700}));

  end_update_trial(ends.old_side);
  EXPECT_EQ(await_take_over(ends.new_side), std::nullopt);
  EXPECT_FALSE(report_trial_outcome(ends.new_side, std::nullopt));
}

}  // namespace
}  // namespace qs
