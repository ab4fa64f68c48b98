#include "main/runtime_info.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(SerializeRuntimeInfo, WritesTheFourKeysInOrder) {
  EXPECT_EQ(
      serialize_runtime_info({true, false, "/home/u/.local/share/local.quillstack/logs/updater.jsonl", "1.14.0"}),
      R"({"testLibrary":true,"macOS":false,"updaterLogPath":"/home/u/.local/share/local.quillstack/logs/updater.jsonl","appVersion":"1.14.0"})");
  EXPECT_EQ(serialize_runtime_info({false, false, "", "2.0.0-beta.1+7"}),
            R"({"testLibrary":false,"macOS":false,"updaterLogPath":"","appVersion":"2.0.0-beta.1+7"})");
}

TEST(SerializeRuntimeInfo, EscapesThePathAndReplacesBadBytes) {
  EXPECT_EQ(serialize_runtime_info({false, false, "/tmp/a \"b\"\\c/\xff/updater.jsonl", "1.14.0"}),
            "{\"testLibrary\":false,\"macOS\":false,\"updaterLogPath\":\"/tmp/a \\\"b\\\"\\\\c/\xEF\xBF\xBD/"
            "updater.jsonl\",\"appVersion\":\"1.14.0\"}");
}

}  // namespace
}  // namespace qs
