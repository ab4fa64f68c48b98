/*
 * Runs the updater's event log against real files in temporary folders, checking the exact bytes
 * of a record, the folders and modes it creates, and what happens when a write fails, falls short
 * or waits for a lock. Tests usually call record(), which blocks until the callback answers, then
 * split the log with lines_of and compare a line with diagnostics_record() rebuilt from the
 * timestamp in that same line, since the clock cannot be predicted. Events recorded without a
 * callback need wait_until_written() or the end of the object before the file is read. The tests
 * with several processes fork real children and read /proc/locks to learn when a process is
 * blocked, which ties them to Linux.
 */
#include "updater_diagnostics.h"

#include "test_support/file_mode.h"
#include "test_support/temp_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace qs {
namespace {

using namespace std::chrono_literals;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops the newline and this puts it back, so a line compares directly with
  // diagnostics_record(). "a\nb" gives "a\n" and "b\n": a missing newline at the very end does not
  // show here. Empty text gives no lines.
  for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  return lines;
}

// The timestamp of a record, checked to be plain decimal digits.
std::uint64_t timestamp_of(const std::string& record) {
  const std::string lead = "{\"timestamp_ms\":";
  EXPECT_TRUE(record.starts_with(lead)) << record;
  const std::size_t end = record.find(',', lead.size());
  // The lead is 16 characters long, so for {"timestamp_ms":1700000000123,"pid"... the comma is
  // found at 29 and the 13 characters between are the digits.
  const std::string digits = record.substr(lead.size(), end - lead.size());
  EXPECT_FALSE(digits.empty());
  EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << record;
  return std::stoull(digits);
}

std::uint32_t own_pid() { return static_cast<std::uint32_t>(::getpid()); }

// Records one event and waits to hear how it went.
TextResult<void> record(UpdaterDiagnostics& diagnostics, std::string_view event,
                        std::optional<std::string_view> detail) {
  std::promise<TextResult<void>> done;
  std::future<TextResult<void>> recorded = done.get_future();
  // The callback holds only a reference to the local promise, so this function must not return
  // before it has run, which get() ensures. If the callback were dropped uncalled, the promise
  // would stay unset and get() would block for good.
  diagnostics.record_event(event, detail, [&done](TextResult<void> result) { done.set_value(std::move(result)); });
  return recorded.get();
}

// Waits until every record taken so far is in the file or has failed.
void wait_until_written(UpdaterDiagnostics& diagnostics) {
  std::promise<void> written;
  std::future<void> done = written.get_future();
  diagnostics.when_written([&written] { written.set_value(); });
  done.wait();
}

TEST(UpdaterDiagnostics, WritesRecords) {
  struct Case {
    std::uint64_t timestamp;
    std::uint32_t pid;
    std::string event;
    std::optional<std::string> detail;
    std::string record;
  };
  // The numbers include the largest 32-bit process ID and the largest 64-bit timestamp. An absent
  // detail becomes null while an empty one becomes "", so the two stay distinguishable. Quotes,
  // backslashes and control bytes below 0x20 are escaped; 0x7f and bytes that are not valid UTF-8
  // pass through unchanged. The string with \x00 is given its length of 4, because otherwise it
  // would end at the zero byte.
  const Case cases[] = {
      {1700000000123, 4242, "app.started", "version=1.14.0 platform=linux",
       "{\"timestamp_ms\":1700000000123,\"pid\":4242,\"event\":\"app.started\",\"detail\":\"version=1.14.0 "
       "platform=linux\"}\n"},
      {0, 1, "app.exited", std::nullopt, "{\"timestamp_ms\":0,\"pid\":1,\"event\":\"app.exited\",\"detail\":null}\n"},
      {5, 4294967295u, "check.failed", "",
       "{\"timestamp_ms\":5,\"pid\":4294967295,\"event\":\"check.failed\",\"detail\":\"\"}\n"},
      {7, 2, "say \"hi\"", "a\\b",
       "{\"timestamp_ms\":7,\"pid\":2,\"event\":\"say \\\"hi\\\"\",\"detail\":\"a\\\\b\"}\n"},
      {7, 2, "e", "\b\t\n\f\r", "{\"timestamp_ms\":7,\"pid\":2,\"event\":\"e\",\"detail\":\"\\b\\t\\n\\f\\r\"}\n"},
      {7, 2, std::string("\x00\x01\x0b\x1f", 4), "\x7f",
       "{\"timestamp_ms\":7,\"pid\":2,\"event\":\"\\u0000\\u0001\\u000b\\u001f\",\"detail\":\"\x7f\"}\n"},
      {7, 2, "caf\xC3\xA9 \xF0\x9F\x98\x80", "\xFF\xC3",
       "{\"timestamp_ms\":7,\"pid\":2,\"event\":\"caf\xC3\xA9 \xF0\x9F\x98\x80\",\"detail\":\"\xFF\xC3\"}\n"},
      {18446744073709551615u, 0, "", std::nullopt,
       "{\"timestamp_ms\":18446744073709551615,\"pid\":0,\"event\":\"\",\"detail\":null}\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(diagnostics_record(c.timestamp, c.pid, c.event, c.detail), c.record) << c.record;
  }
}

TEST(UpdaterDiagnostics, TimestampTruncatesToMillisecondsAndStopsAtTheEpoch) {
  const std::chrono::system_clock::time_point epoch;
  EXPECT_EQ(timestamp_ms(epoch), 0u);
  // Times before the epoch clamp to 0. A negative count converted to the unsigned result would
  // otherwise come out as an enormous timestamp.
  EXPECT_EQ(timestamp_ms(epoch - 1ns), 0u);
  EXPECT_EQ(timestamp_ms(epoch - 24h * 365), 0u);
  EXPECT_EQ(timestamp_ms(epoch + 999us), 0u);
  // This is 1000.999999 ms, which must give 1000 and not round up to 1001.
  EXPECT_EQ(timestamp_ms(epoch + 1s + 999999ns), 1000u);
  EXPECT_EQ(timestamp_ms(epoch + 1700000000123ms + 999us), 1700000000123u);
}

TEST(UpdaterDiagnostics, FirstRecordMakesTheFoldersAndTheFile) {
  const TempDir dir;
  const std::filesystem::path path = dir.path() / "local.quillstack" / "logs" / "updater.jsonl";
  UpdaterDiagnostics diagnostics(path);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "local.quillstack"));  // nothing made up front

  // The clock is read on both sides of the call, so the record's timestamp must lie between the
  // two, ends included.
  const std::uint64_t before = timestamp_ms(std::chrono::system_clock::now());
  ASSERT_TRUE(record(diagnostics, "app.started", "version=1 platform=linux"));
  const std::uint64_t after = timestamp_ms(std::chrono::system_clock::now());

  const std::string text = read_file(path);
  const std::uint64_t timestamp = timestamp_of(text);
  EXPECT_LE(before, timestamp);
  EXPECT_LE(timestamp, after);
  // The whole file is compared, not just its first line, so anything written besides this one
  // record fails too.
  EXPECT_EQ(text, diagnostics_record(timestamp, own_pid(), "app.started", "version=1 platform=linux"));
}

TEST(UpdaterDiagnostics, TheLogAndItsFoldersAreTheUsersAloneWhateverTheUmask) {
  const TempDir dir;
  // With a umask of zero the system masks nothing off, so 0700 and 0600 have to come from the code
  // under test. Under a umask of 077, folders asked for with 0777 would pass as well.
  const ScopedUmask mask(0);
  UpdaterDiagnostics diagnostics(dir.path() / "local.quillstack" / "logs" / "updater.jsonl");
  ASSERT_TRUE(record(diagnostics, "app.started", std::nullopt));
  EXPECT_EQ(permissions_of(dir.path() / "local.quillstack"), 0700u);
  EXPECT_EQ(permissions_of(dir.path() / "local.quillstack" / "logs"), 0700u);
  EXPECT_EQ(permissions_of(diagnostics.log_path), 0600u);
}

TEST(UpdaterDiagnostics, AppendsAndMakesADeletedFileAgain) {
  const TempDir dir;
  UpdaterDiagnostics diagnostics(dir.path() / "logs" / "updater.jsonl");
  ASSERT_TRUE(record(diagnostics, "check.started", std::nullopt));
  ASSERT_TRUE(record(diagnostics, "check.current", ""));
  std::vector<std::string> lines = lines_of(read_file(diagnostics.log_path));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], diagnostics_record(timestamp_of(lines[0]), own_pid(), "check.started", std::nullopt));
  EXPECT_EQ(lines[1], diagnostics_record(timestamp_of(lines[1]), own_pid(), "check.current", ""));

  // The same object has to notice that its file is gone. A descriptor kept open from the earlier
  // records would write on into the unlinked file, and the path would stay missing.
  std::filesystem::remove(diagnostics.log_path);
  ASSERT_TRUE(record(diagnostics, "app.exited", std::nullopt));
  lines = lines_of(read_file(diagnostics.log_path));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], diagnostics_record(timestamp_of(lines[0]), own_pid(), "app.exited", std::nullopt));
}

TEST(UpdaterDiagnostics, AnswersTheOsErrorAndTriesAgainNextTime) {
  const TempDir dir;
  // A folder where the file should be: opening it for writing fails.
  UpdaterDiagnostics diagnostics(dir.path() / "updater.jsonl");
  std::filesystem::create_directory(diagnostics.log_path);
  const auto failed = record(diagnostics, "check.started", std::nullopt);
  ASSERT_FALSE(failed);
  // The error text is the system's message followed by the errno value; EISDIR is 21 on Linux.
  EXPECT_EQ(failed.error(), "Is a directory (os error 21)");

  // Once the obstacle is gone the same object must succeed, so a failure may not be remembered.
  // The single line found below also shows that the failed record was not kept and written late.
  std::filesystem::remove(diagnostics.log_path);
  ASSERT_TRUE(record(diagnostics, "check.started", std::nullopt));
  EXPECT_EQ(lines_of(read_file(diagnostics.log_path)).size(), 1u);
}

TEST(UpdaterDiagnostics, ReportsAFailedRecordOnStandardError) {
  const TempDir dir;
  UpdaterDiagnostics diagnostics(dir.path() / "updater.jsonl");
  std::filesystem::create_directory(diagnostics.log_path);
  testing::internal::CaptureStderr();
  diagnostics.record_event_or_report("app.exited", std::nullopt);
  // No callback tells when this record has failed, so the wait has to come before the captured
  // text is read; otherwise the message might not have been printed yet.
  wait_until_written(diagnostics);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Updater diagnostics: Is a directory (os error 21)\n");

  // The second half checks that a record which succeeds prints nothing.
  std::filesystem::remove(diagnostics.log_path);
  testing::internal::CaptureStderr();
  diagnostics.record_event_or_report("app.exited", std::nullopt);
  wait_until_written(diagnostics);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const std::string text = read_file(diagnostics.log_path);
  EXPECT_EQ(text, diagnostics_record(timestamp_of(text), own_pid(), "app.exited", std::nullopt));
}

// Records one event in a child process whose files may not grow past `limit` bytes, as on a disk
// that fills up part-way through the record; answers what the record answered.
std::string record_in_process_limited_to(UpdaterDiagnostics& diagnostics, rlim_t limit, std::string_view detail) {
  // The limit is set in a child because it covers the whole process, and an unprivileged process
  // cannot raise its hard limit again. The pipe brings the answer back, as the child's memory is
  // its own copy.
  int answer[2];
  if (::pipe(answer) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(answer[0]);
    const rlimit size{limit, limit};
    // Left at its default action, the signal would kill the child before it could answer.
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    if (::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(2);
    // A log of its own: the thread that writes the parent's is not in this process.
    UpdaterDiagnostics child_log(diagnostics.log_path);
    const auto recorded = record(child_log, "download.finished", detail);
    const std::string text = recorded ? "recorded" : recorded.error();
    (void)!::write(answer[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(answer[1]);
  std::string text;
  char buffer[256];
  // read returns 0 only when no write end is open any more, which is why the parent closes its own
  // first. With that one left open, this loop would hang after the child had exited.
  for (ssize_t count; (count = ::read(answer[0], buffer, sizeof buffer)) > 0;) text.append(buffer, count);
  ::close(answer[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return text;
}

TEST(UpdaterDiagnostics, ARecordThatDoesNotFitIsTakenBackWhole) {
  const TempDir dir;
  UpdaterDiagnostics diagnostics(dir.path() / "updater.jsonl");
  ASSERT_TRUE(record(diagnostics, "download.started", std::nullopt));
  // The child's limit is this size plus 10, while the record is over 500 bytes long, so at most 10
  // bytes of it fit before a write fails with EFBIG (27). The comparison with this text afterwards
  // shows that even those were removed.
  const std::string before = read_file(diagnostics.log_path);

  // Room for a few more bytes, not for the whole record.
  EXPECT_EQ(record_in_process_limited_to(diagnostics, before.size() + 10, std::string(500, 'x')),
            "File too large (os error 27)");
  EXPECT_EQ(read_file(diagnostics.log_path), before);

  // The next record must start a clean second line, with no remains of the failed one before it.
  ASSERT_TRUE(record(diagnostics, "download.failed", std::nullopt));
  const std::vector<std::string> lines = lines_of(read_file(diagnostics.log_path));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], diagnostics_record(timestamp_of(lines[1]), own_pid(), "download.failed", std::nullopt));
}

// True while the process waits for a lock that another holds (a line "N: -> FLOCK ... <pid> ...").
bool waits_for_a_lock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    // The arrow marks a waiter; the line of the lock's holder has none. The spaces around the
    // number keep process 42 from matching 4242.
    if (line.find(" -> ") != std::string::npos && line.find(" " + std::to_string(pid) + " ") != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Another panel appends its record while this one's write has come up short and is about to be
// taken back: the taking back takes only this record's bytes.
TEST(UpdaterDiagnostics, AShortWriteTakesBackOnlyItsOwnBytesWhileAnotherProcessAppends) {
  const TempDir dir;
  const std::filesystem::path log = dir.path() / "updater.jsonl";
  UpdaterDiagnostics first(log);
  ASSERT_TRUE(record(first, "app.started", std::nullopt));
  pid_t other = -1;
  // Stays -1 until a waitpid has reaped the child, which tells the code after the record whether
  // it still has to wait. These variables are declared before diagnostics because its write
  // function refers to them.
  int other_status = -1;
  int writes = 0;
  UpdaterDiagnostics diagnostics(log, [&](int fd, const void* bytes, std::size_t count) -> ssize_t {
    // The first call really writes half the record and returns that count, so a second call has to
    // follow for the rest. That one fails below, with half a record already in the file.
    if (++writes == 1) return ::write(fd, bytes, count / 2);
    // The disk is full now; before this record is taken back, the other process appends.
    other = ::fork();
    if (other == 0) {
      // Not with this process's descriptor of the log, which shares its lock.
      ::close_range(3, ~0U, 0);
      UpdaterDiagnostics other_panel(log);
      ::_exit(record(other_panel, "other.panel", "a whole record") ? 0 : 1);
    }
    // It either waits for the log or has appended already (a log that is not locked).
    while (!waits_for_a_lock(other) && ::waitpid(other, &other_status, WNOHANG) == 0) std::this_thread::yield();
    // Set last, because the calls in the loop above may change errno. ENOSPC is 28, the number in
    // the expected answer.
    errno = ENOSPC;
    return -1;
  });
  EXPECT_EQ(record(diagnostics, "download.finished", std::string(500, 'x')),
            std::unexpected(std::string("No space left on device (os error 28)")));
  // Positive only if the second write was reached and the fork succeeded.
  ASSERT_GT(other, 0);
  if (other_status == -1) ::waitpid(other, &other_status, 0);
  EXPECT_TRUE(WIFEXITED(other_status) && WEXITSTATUS(other_status) == 0) << other_status;

  const std::vector<std::string> lines = lines_of(read_file(log));
  // Two lines mean that the half record is gone and the other process's record is whole. Cutting
  // the file back to its earlier length after the other process had appended would have removed
  // that record too.
  ASSERT_EQ(lines.size(), 2u) << read_file(log);
  EXPECT_EQ(lines[0], diagnostics_record(timestamp_of(lines[0]), own_pid(), "app.started", std::nullopt));
  EXPECT_EQ(lines[1], diagnostics_record(timestamp_of(lines[1]), static_cast<std::uint32_t>(other), "other.panel",
                                         "a whole record"));
}

// A log with a record, and a child that holds its lock and is stopped there, as a debugger or a
// job control stop leaves it.
class StoppedHolder : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(record(diagnostics, "app.started", std::nullopt));
    holder_ = ::fork();
    if (holder_ == 0) {
      // A flock lock belongs to the open file description, so the child opens the log itself
      // instead of relying on anything inherited. Its lock then conflicts with the one the
      // parent's appends need.
      const int fd = ::open(diagnostics.log_path.c_str(), O_RDWR | O_CLOEXEC);
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
      ::raise(SIGSTOP);
      ::_exit(0);
    }
    int status = 0;
    // WUNTRACED makes waitpid return for a stopped child as well as an ended one. The child stops
    // itself only after taking the lock, so once this has returned and the status says stopped,
    // the lock is held.
    ASSERT_EQ(::waitpid(holder_, &status, WUNTRACED), holder_);
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    before_ = read_file(diagnostics.log_path);
  }
  void TearDown() override { end_holder(); }

  void end_holder() {
    // Setting holder_ to -1 below makes a second call do nothing, so a test may end the holder
    // itself and TearDown can still call this. SIGKILL takes effect on a stopped process, and its
    // end releases the lock. Waiting for the child makes sure that it is gone before the test goes
    // on.
    if (holder_ <= 0) return;
    ::kill(holder_, SIGKILL);
    ::waitpid(std::exchange(holder_, -1), nullptr, 0);
  }

  const TempDir dir_;
  // Declared after dir_, so it is destroyed first, while the folder still exists. TearDown runs
  // before either is destroyed, so the holder is gone by the time the destructor writes what is
  // still queued.
  UpdaterDiagnostics diagnostics{dir_.path() / "updater.jsonl"};
  pid_t holder_ = -1;
  std::string before_;  // the log as the holder found it
};

// Appends wait for the holder, and no caller does.
TEST_F(StoppedHolder, HoldsBackNoCaller) {
  std::vector<std::string> heard;
  std::mutex heard_lock;
  for (const char* event : {"check.started", "check.available"}) {
    // The event is captured by value, as the loop variable changes with each round. The callback
    // does not run on this thread, hence the mutex around heard.
    diagnostics.record_event(event, std::nullopt, [&, event](TextResult<void> recorded) {
      const std::lock_guard lock(heard_lock);
      heard.push_back(std::string(event) + (recorded ? " recorded" : " failed"));
    });
  }
  diagnostics.record_event_or_report("update.requested", std::nullopt);
  while (!waits_for_a_lock(::getpid())) std::this_thread::yield();
  // Reaching this point already shows that the three calls returned while the lock was held. The
  // loop above waits until the append is really blocked, so the unchanged file is not just a
  // matter of checking too early.
  EXPECT_EQ(read_file(diagnostics.log_path), before_);

  // The holder has to end first: with the lock still held, the wait that follows would never
  // finish.
  end_holder();
  wait_until_written(diagnostics);
  // Read without the mutex, because both callbacks have run by the time wait_until_written()
  // returns.
  EXPECT_EQ(heard, (std::vector<std::string>{"check.started recorded", "check.available recorded"}));
  const std::vector<std::string> lines = lines_of(read_file(diagnostics.log_path));
  // One record from SetUp and three from here, in the order in which they were asked for.
  ASSERT_EQ(lines.size(), 4u);
  const char* events[] = {"app.started", "check.started", "check.available", "update.requested"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], diagnostics_record(timestamp_of(lines[i]), own_pid(), events[i], std::nullopt));
  }
}

// A process stopped holding the log's lock keeps the records out until the end gives up on them:
// they are taken back whole, the one waiting for the lock included, and none is written later.
TEST_F(StoppedHolder, KeepsOutWhatTheEndTakesBack) {
  bool heard = false;
  diagnostics.record_event("app.exitRequested", std::nullopt, [&heard](TextResult<void>) { heard = true; });
  diagnostics.record_event_or_report("app.exited", "last");
  while (!waits_for_a_lock(::getpid())) std::this_thread::yield();
  bool written = false;
  diagnostics.when_written([&written] { written = true; });
  // Called while the first record is blocked on the lock and the second is queued behind it. Both
  // come back as complete lines, oldest first.
  const std::vector<std::string> unwritten = diagnostics.take_unwritten();
  ASSERT_EQ(unwritten.size(), 2u);
  EXPECT_EQ(unwritten[0], diagnostics_record(timestamp_of(unwritten[0]), own_pid(), "app.exitRequested", std::nullopt));
  EXPECT_EQ(unwritten[1], diagnostics_record(timestamp_of(unwritten[1]), own_pid(), "app.exited", "last"));
  // The records are handed over once; a second call finds nothing left.
  EXPECT_TRUE(diagnostics.take_unwritten().empty());

  end_holder();
  testing::internal::CaptureStderr();
  // With the lock free, this record goes through the same queue, and waiting for it gives anything
  // left from before the chance to be written first. The two lines counted below show that nothing
  // was.
  ASSERT_TRUE(record(diagnostics, "app.started", "again"));
  // The record taken back from record_event_or_report must not be reported as a failure either.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Taking the records back also drops their callbacks and the pending when_written one: neither
  // flag is ever set, so code that waits on such a callback would wait forever.
  EXPECT_FALSE(heard);
  EXPECT_FALSE(written);
  const std::vector<std::string> lines = lines_of(read_file(diagnostics.log_path));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], before_);
  EXPECT_EQ(lines[1], diagnostics_record(timestamp_of(lines[1]), own_pid(), "app.started", "again"));
}

TEST(UpdaterDiagnostics, TheEndWritesWhatIsStillQueued) {
  const TempDir dir;
  const std::filesystem::path log = dir.path() / "updater.jsonl";
  {
    // The inner scope destroys the object before the log is read. Nothing here waits for the 50
    // records, so the destructor has to write those still queued, in order.
    UpdaterDiagnostics diagnostics(log);
    for (int i = 0; i < 50; ++i) diagnostics.record_event_or_report("event." + std::to_string(i), std::nullopt);
  }
  const std::vector<std::string> lines = lines_of(read_file(log));
  ASSERT_EQ(lines.size(), 50u);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(lines[i],
              diagnostics_record(timestamp_of(lines[i]), own_pid(), "event." + std::to_string(i), std::nullopt));
  }
}

TEST(UpdaterDiagnostics, ARecordStartsALineOfItsOwnAfterAPartialLastLine) {
  const TempDir dir;
  UpdaterDiagnostics diagnostics(dir.path() / "updater.jsonl");
  // What a process that ended in the middle of its record left behind.
  const std::string torn = "{\"timestamp_ms\":1700000000123,\"pid\":42,\"ev";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the record is appended.
  std::ofstream(diagnostics.log_path, std::ios::binary) << torn;
  ASSERT_TRUE(record(diagnostics, "app.started", std::nullopt));
  const std::vector<std::string> lines = lines_of(read_file(diagnostics.log_path));
  ASSERT_EQ(lines.size(), 2u);
  // The append has to see that the file does not end in a newline and add one first. Otherwise the
  // new record would be glued to the torn one and both would be unreadable as JSON.
  EXPECT_EQ(lines[0], torn + "\n");
  EXPECT_EQ(lines[1], diagnostics_record(timestamp_of(lines[1]), own_pid(), "app.started", std::nullopt));
}

TEST(UpdaterDiagnostics, AnswersAFolderThatCannotBeMade) {
  const TempDir dir;
  // A plain file takes the name the folder needs, so making the folder fails with ENOTDIR, 20 on
  // Linux.
  std::ofstream(dir.path() / "logs") << "a file, not a folder";
  UpdaterDiagnostics diagnostics(dir.path() / "logs" / "updater.jsonl");
  const auto failed = record(diagnostics, "check.started", std::nullopt);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Not a directory (os error 20)");
}

TEST(UpdaterDiagnostics, ConcurrentRecordsNeverMix) {
  const TempDir dir;
  UpdaterDiagnostics diagnostics(dir.path() / "logs" / "updater.jsonl");
  constexpr int kThreads = 8;
  constexpr int kRecords = 200;
  const std::string long_detail(3000, 'x');  // long enough that a split write would show
  {
    // The end of this scope joins the threads, since a jthread joins when it is destroyed. The log
    // is therefore read only after all 1600 records have been answered.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < kRecords; ++i) {
          // Inside the lambda, a failed ASSERT only ends this thread's loop; the count of lines
          // then fails the test as well.
          ASSERT_TRUE(record(diagnostics, "thread." + std::to_string(t), std::to_string(i) + long_detail));
        }
      });
    }
  }
  const std::vector<std::string> lines = lines_of(read_file(diagnostics.log_path));
  ASSERT_EQ(lines.size(), std::size_t{kThreads * kRecords});
  std::map<std::string, int> next_of_thread;
  for (const std::string& line : lines) {
    // 9 is the length of "event":" with its quotes, so event_at is the first character of the
    // name.
    const std::size_t event_at = line.find("\"event\":\"") + 9;
    const std::string event = line.substr(event_at, line.find('"', event_at) - event_at);
    // Threads may interleave freely, but each waits for its record before sending the next, so its
    // own numbers must appear as 0, 1, 2 and so on. The map starts a new name at 0, and the
    // comparison of the full line catches a lost, repeated or mixed record.
    const int i = next_of_thread[event]++;
    EXPECT_EQ(line, diagnostics_record(timestamp_of(line), own_pid(), event, std::to_string(i) + long_detail));
  }
  EXPECT_EQ(next_of_thread.size(), std::size_t{kThreads});
}

}  // namespace
}  // namespace qs
