#include "shell/core/hand_over.h"

#include <gtest/gtest.h>

#include <string>

namespace qs {
namespace {

using namespace std::string_literals;

TEST(HandOver, CarriesTheFolderAndTheArgumentsBehindTheirLength) {
  const SecondStart start{{"/opt/quillstacks", "--flag", "two words", ""}, "/home/ann"};
  const std::string message = encode_hand_over(start).value();
  const std::string payload = "/home/ann\0/opt/quillstacks\0--flag\0two words\0\0"s;
  EXPECT_EQ(message, "\0\0\0\x2d"s + payload);
  const auto size = hand_over_payload_size({0, 0, 0, 0x2d});
  ASSERT_EQ(size, payload.size());
  const SecondStart back = decode_hand_over_payload(payload).value();
  EXPECT_EQ(back.args, start.args);
  EXPECT_EQ(back.working_dir, start.working_dir);
}

TEST(HandOver, RefusesWhatItCannotCarry) {
  EXPECT_EQ(encode_hand_over({{"prog", "a\0b"s}, "/"}).error(), "an argument holds a NUL byte");
  EXPECT_EQ(encode_hand_over({{"prog", std::string(kMaxHandOverPayload, 'x')}, "/"}).error(),
            "the arguments take more than 65536 bytes");
  EXPECT_TRUE(encode_hand_over({{std::string(kMaxHandOverPayload - 3, 'x')}, "/"}));
}

TEST(HandOver, LengthsOutsideTheBoundAreRefused) {
  EXPECT_EQ(hand_over_payload_size({0, 0, 0, 0}), std::nullopt);
  EXPECT_EQ(hand_over_payload_size({0, 1, 0, 0}), 65536u);
  EXPECT_EQ(hand_over_payload_size({0, 1, 0, 1}), std::nullopt);
  EXPECT_EQ(hand_over_payload_size({0xff, 0xff, 0xff, 0xff}), std::nullopt);
}

struct PayloadCase {
  std::string payload;
  bool valid;
};

class HandOverPayload : public testing::TestWithParam<PayloadCase> {};

TEST_P(HandOverPayload, NeedsNulEndedTextsAndTheProgramPath) {
  EXPECT_EQ(decode_hand_over_payload(GetParam().payload).has_value(), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandOverPayload,
                         testing::Values(PayloadCase{"", false}, PayloadCase{"/home\0prog"s, false},
                                         PayloadCase{"/home\0"s, false}, PayloadCase{"/home\0prog\0"s, true},
                                         PayloadCase{"\0prog\0\0"s, true}));

TEST(HandOver, AnUnknownFolderAndEmptyArgumentsComeBackEmpty) {
  const SecondStart back = decode_hand_over_payload("\0prog\0\0"s).value();
  EXPECT_EQ(back.working_dir, "");
  EXPECT_EQ(back.args, (std::vector<std::string>{"prog", ""}));
}

}  // namespace
}  // namespace qs
