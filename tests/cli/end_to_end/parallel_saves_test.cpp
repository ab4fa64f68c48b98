// Saves of one prompt from several runs at once, each changing another field: every save that
// answers success keeps its change, because each reads the prompt inside its own write.
#include "cli_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <thread>
#include <vector>

namespace qs {
namespace {

TEST(ParallelSaves, EveryFieldThatASaveChangedIsKept) {
  const CliLibrary library;
  library.ok({"bank-create", "Other"});
  library.ok({"save", R"({"bank":"Personal","name":"start","text":"first text"})"});
  // Other prompts make a reading of the library take long enough for saves to overlap.
  {
    Connection connection = open_library(library.path()).value();
    ASSERT_TRUE(
        connection.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<300) "
                           "INSERT INTO prompts(bank_id,name,text) SELECT 1,'p'||i,printf('%.600c','x') FROM n"));
  }
  constexpr int kRounds = 6;
  for (int round = 0; round < kRounds; ++round) {
    const std::string n = std::to_string(round);
    const std::array<std::string, 6> inputs{
        R"({"id":1,"name":"name )" + n + R"("})",
        R"({"id":1,"text":"text )" + n + R"("})",
        std::string(R"({"id":1,"flagged":)") + (round % 2 == 0 ? "true" : "false") + "}",
        std::string(R"({"id":1,"type":")") + (round % 2 == 0 ? "Code" : "Image") + R"("})",
        R"({"id":1,"tags":["tag )" + n + R"("]})",
        std::string(R"({"id":1,"bank":")") + (round % 2 == 0 ? "Other" : "Personal") + R"("})",
    };
    std::array<ProgramRun, 6> runs;
    std::vector<std::thread> savers;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      savers.emplace_back([&, i] { runs[i] = library.run({"save", inputs[i]}); });
    }
    for (std::thread& saver : savers) saver.join();
    for (const ProgramRun& run : runs) ASSERT_EQ(run.exit_code, 0) << run.err;

    const nlohmann::json prompt = library.ok({"get", "1"});
    EXPECT_EQ(prompt["name"], "name " + n);
    EXPECT_EQ(prompt["text"], "text " + n);
    EXPECT_EQ(prompt["flagged"], round % 2 == 0);
    EXPECT_EQ(prompt["type"], round % 2 == 0 ? "Code" : "Image");
    EXPECT_EQ(prompt["tags"], nlohmann::json::array({"tag " + n}));
    EXPECT_EQ(prompt["bank"], round % 2 == 0 ? "Other" : "Personal");
  }
}

}  // namespace
}  // namespace qs
