/*
 * Tests how a call is answered and how its arguments are read. A Responder and its copies share
 * one answer: the first resolve or reject counts, and if the last of them goes without one, an
 * error naming the command is sent. read_call_args turns a call's text into its argument object on
 * first need, and the typed readers then pick single arguments from that object or explain what
 * was wrong. The Recorder collects answers so that the tests can count them after the responders
 * are gone.
 */
#include "shell/core/call.h"
#include "platform/text_result.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "shell/core/call_args.h"

namespace qs {
namespace {

struct Recorder {
  // Shared with the callbacks, so the list stays alive for as long as a responder might still
  // answer.
  std::shared_ptr<std::vector<TextResult<std::string>>> answers =
      std::make_shared<std::vector<TextResult<std::string>>>();
  Responder responder(std::string command) {
    return Responder(std::move(command),
                     [answers = answers](TextResult<std::string> a) { answers->push_back(std::move(a)); });
  }
};

TEST(Responder, AnswersExactlyOnceWhateverItsCopiesDo) {
  Recorder recorder;
  {
    Responder first = recorder.responder("echo");
    Responder copy = first;
    // Joined at once, so this answer is certain to come before the two below and the list is never
    // written from two threads together.
    std::thread([copy] { copy.resolve("{\"a\":1}"); }).join();
    first.reject("too late");
    copy.resolve("also too late");
  }
  // Counted after the block has destroyed both responders: their end must not add the error for a
  // missing answer either.
  ASSERT_EQ(recorder.answers->size(), 1u);
  EXPECT_EQ(recorder.answers->front(), TextResult<std::string>("{\"a\":1}"));
}

TEST(Responder, DroppedWithoutAnAnswerFailsNamingTheCommand) {
  Recorder recorder;
  { Responder dropped = recorder.responder("load_library"); }
  ASSERT_EQ(recorder.answers->size(), 1u);
  EXPECT_EQ(recorder.answers->front(),
            TextResult<std::string>(std::unexpected("The command load_library ended without an answer.")));
}

// The bridge leaves the body to be read by whoever runs the command, and read once.
TEST(ReadCallArgs, ReadsTheTextOnceAndRefusesOneThatIsNoObject) {
  int reads = 0;
  // The last member supplies the text; the counter shows how often it is asked.
  Call call{"echo", {}, {}, [&reads] {
              ++reads;
              return std::string(R"({"a":1})");
            }};
  ASSERT_TRUE(read_call_args(call));
  // The second read succeeds from the arguments already stored in the call and does not run the
  // function again.
  ASSERT_TRUE(read_call_args(call));
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(call.args.dump(), R"({"a":1})");

  Call listed{"echo", {}, {}, [] { return std::string("[1]"); }};
  const auto refused = read_call_args(listed);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "The arguments of command `echo` must be an object.");
  // This call has arguments but no function to supply text, and they must come through unchanged.
  // The nested braces make the object {"b":2}, not an array.
  Call given{"echo", nlohmann::json{{"b", 2}}, {}, {}};
  ASSERT_TRUE(read_call_args(given));
  EXPECT_EQ(given.args.dump(), R"({"b":2})");
}

Call call_with(std::string command, nlohmann::json args) { return Call{std::move(command), std::move(args), {}, {}}; }

TEST(CallArgs, ReadTheirTypesAndNameKeyAndCommandOnFailure) {
  // One call holds a value for each branch: 9223372036854775807 is the largest signed 64-bit
  // integer, and the element of "big" is one more.
  const Call call = call_with("set_drag_region", nlohmann::json::parse(R"({"width":300,"height":48.5,"name":"x",
      "none":null,"ids":[1,-2,9223372036854775807],"big":[9223372036854775808],"frac":[1.5],"mixed":[1,"2"]})"));
  // A result equals a plain value only when it holds one, so these comparisons also prove that the
  // read succeeded. An integer is accepted where a number is asked for.
  EXPECT_EQ(number_arg(call, "width"), 300.0);
  EXPECT_EQ(number_arg(call, "height"), 48.5);
  EXPECT_EQ(string_arg(call, "name"), "x");
  EXPECT_EQ(optional_string_arg(call, "name").value(), std::optional<std::string>("x"));
  // A null and a missing key both read as no string, while any other type is an error, as checked
  // further down.
  EXPECT_EQ(optional_string_arg(call, "none").value(), std::nullopt);
  EXPECT_EQ(optional_string_arg(call, "missing").value(), std::nullopt);
  EXPECT_EQ(int64_arg(call, "width"), 300);
  EXPECT_EQ(int64_array_arg(call, "ids").value(), (std::vector<std::int64_t>{1, -2, 9223372036854775807}));
  EXPECT_TRUE(array_arg(call, "ids"));
  // A null that is present counts as a value here; only its absence would be missing.
  EXPECT_TRUE(value_arg(call, "none"));

  EXPECT_EQ(number_arg(call, "missing").error(), "Missing argument `missing` of command `set_drag_region`.");
  EXPECT_EQ(number_arg(call, "name").error(),
            "Invalid argument `name` of command `set_drag_region`: a number was expected, a string was given.");
  EXPECT_EQ(string_arg(call, "width").error(),
            "Invalid argument `width` of command `set_drag_region`: a string was expected, an integer was given.");
  EXPECT_EQ(optional_string_arg(call, "width").error(),
            "Invalid argument `width` of command `set_drag_region`: a string or null was expected, an integer was "
            "given.");
  // 48.5 is a number, so the message speaks of its range and not of its type.
  EXPECT_EQ(int64_arg(call, "height").error(),
            "Invalid argument `height` of command `set_drag_region`: the number is not a signed 64-bit integer.");
  EXPECT_EQ(array_arg(call, "name").error(),
            "Invalid argument `name` of command `set_drag_region`: an array was expected, a string was given.");
  EXPECT_EQ(int64_array_arg(call, "big").error(),
            "Invalid argument `big` of command `set_drag_region`: every element must be a signed 64-bit integer, "
            "an integer out of range was given.");
  EXPECT_EQ(int64_array_arg(call, "frac").error(),
            "Invalid argument `frac` of command `set_drag_region`: every element must be a signed 64-bit integer, a "
            "fraction was given.");
  // The valid 1 before it does not help: one bad element refuses the whole array, and the message
  // names that element's kind.
  EXPECT_EQ(int64_array_arg(call, "mixed").error(),
            "Invalid argument `mixed` of command `set_drag_region`: every element must be a signed 64-bit integer, a "
            "string was given.");
}

}  // namespace
}  // namespace qs
