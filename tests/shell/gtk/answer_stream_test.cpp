#include "shell/gtk/answer_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qs {
namespace {

// Every read of a large buffer, by its length, and the text they make together.
std::pair<std::vector<gssize>, std::string> read_all(GInputStream* stream) {
  std::vector<gssize> reads;
  std::string text;
  char buffer[8192];
  for (;;) {
    const gssize read = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    reads.push_back(read);
    if (read <= 0) break;
    text.append(buffer, static_cast<std::size_t>(read));
  }
  return {reads, text};
}

TEST(AnswerStream, ReadsTheWholeTextInPiecesOfAtMost3584Bytes) {
  std::string body(3584 * 2 + 100, 'x');
  body.front() = '[';
  body.back() = ']';
  GInputStream* stream = answer_stream_new(body);
  auto [reads, text] = read_all(stream);
  EXPECT_EQ(reads, (std::vector<gssize>{3584, 3584, 100, 0}));
  EXPECT_EQ(text, body);
  g_object_unref(stream);
}

TEST(AnswerStream, OfAnEmptyTextEndsAtOnce) {
  GInputStream* stream = answer_stream_new("");
  EXPECT_EQ(read_all(stream).first, std::vector<gssize>{0});
  g_object_unref(stream);
}

TEST(AnswerStream, IsReadableAtOnceWithoutBlocking) {
  GInputStream* stream = answer_stream_new("null");
  ASSERT_TRUE(G_IS_POLLABLE_INPUT_STREAM(stream));
  auto* pollable = G_POLLABLE_INPUT_STREAM(stream);
  EXPECT_TRUE(g_pollable_input_stream_can_poll(pollable));
  EXPECT_TRUE(g_pollable_input_stream_is_readable(pollable));
  char buffer[16];
  EXPECT_EQ(g_pollable_input_stream_read_nonblocking(pollable, buffer, sizeof buffer, nullptr, nullptr), 4);
  EXPECT_EQ(std::string(buffer, 4), "null");
  g_object_unref(stream);
}

TEST(AnswerStream, HandsOutItsFirstBurstAtOnceThenWhatThePaceAdds) {
  const std::string body(kAnswerBurst + (1 << 20), 'x');
  const gint64 began = g_get_monotonic_time();
  GInputStream* stream = answer_stream_new(body);
  auto* pollable = G_POLLABLE_INPUT_STREAM(stream);
  // Read for as long as the stream says a read may go without waiting.
  std::size_t read = 0;
  char buffer[kAnswerReadSize];
  while (read < body.size() && g_pollable_input_stream_is_readable(pollable)) {
    const gssize got = g_pollable_input_stream_read_nonblocking(pollable, buffer, sizeof buffer, nullptr, nullptr);
    ASSERT_GT(got, 0);
    read += static_cast<std::size_t>(got);
  }
  const double took = static_cast<double>(g_get_monotonic_time() - began);
  // The whole burst, but for the part of a read where it ends...
  EXPECT_GT(read + kAnswerReadSize, kAnswerBurst);
  // ...and past it no more than the pace gave back while it was read.
  EXPECT_LE(static_cast<double>(read), static_cast<double>(kAnswerBurst) + took * kAnswerBytesPerSecond / 1e6);
  g_object_unref(stream);
}

// Read as WebKit reads it: one asynchronous read after the other, each completed on the context.
struct AsyncReading {
  GInputStream* stream;
  char buffer[8192];
  std::string text;
  bool done = false;
};

void read_next(AsyncReading& reading);

void on_read(GObject* source, GAsyncResult* result, gpointer data) {
  auto& reading = *static_cast<AsyncReading*>(data);
  const gssize read = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
  if (read <= 0) {
    reading.done = true;
    return;
  }
  reading.text.append(reading.buffer, static_cast<std::size_t>(read));
  read_next(reading);
}

void read_next(AsyncReading& reading) {
  g_input_stream_read_async(reading.stream, reading.buffer, sizeof reading.buffer, G_PRIORITY_DEFAULT, nullptr, on_read,
                            &reading);
}

// Reads the stream as WebKit does, on a context of its own; answers the text and how long it took.
std::pair<std::string, gint64> read_asynchronously(const std::string& body) {
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  AsyncReading reading{answer_stream_new(body), {}, {}};
  const gint64 began = g_get_monotonic_time();
  read_next(reading);
  while (!reading.done) g_main_context_iteration(context, TRUE);
  const gint64 took = g_get_monotonic_time() - began;
  g_object_unref(reading.stream);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return {reading.text, took};
}

TEST(AnswerStream, ReadsAsynchronouslyToTheEnd) {
  const std::string body(10000, 'a');
  EXPECT_EQ(read_asynchronously(body).first, body);
}

TEST(AnswerStream, PastItsFirstBytesGoesNoFasterThanItsPace) {
  std::string body;
  for (std::size_t n = 0; body.size() < kAnswerBurst + (2 << 20); ++n) body += std::to_string(n) + ',';
  const auto [text, took] = read_asynchronously(body);
  EXPECT_EQ(text, body);
  const double paced = static_cast<double>(body.size() - kAnswerBurst) / kAnswerBytesPerSecond * 1e6;
  EXPECT_GE(static_cast<double>(took), paced);
}

}  // namespace
}  // namespace qs
