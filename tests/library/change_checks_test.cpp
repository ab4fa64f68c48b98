// Each kind's checks and the database's own refusals, case by case: a refused change leaves every
// row as it was.
#include <gtest/gtest.h>

#include "store_fixture.h"

namespace qs {
namespace {

struct CheckCase {
  Change change;
  const char* outcome;  // "ok" or the error's text
};

using namespace change;

const CheckCase kCases[] = {
    {CreateBank{"  \t"}, "Enter a name."},
    {CreateBank{"travel"}, "UNIQUE constraint failed: banks.name"},
    {RenameBank{99, "x"}, "This item no longer exists. Reload the library."},
    {RenameBank{99, " "}, "Enter a name."},
    {RenameBank{2, "personal"}, "UNIQUE constraint failed: banks.name"},
    {RenameBank{1, "PERSONAL"}, "ok"},
    {DeleteBank{99}, "This item no longer exists. Reload the library."},
    {RenameTag{1, " BLUE "}, "A tag with that name already exists."},
    {RenameTag{99, "blue"}, "A tag with that name already exists."},
    {RenameTag{99, "green"}, "This item no longer exists. Reload the library."},
    {RenameTag{1, ""}, "Enter a name."},
    {RenameTag{1, "RED"}, "ok"},
    {DeleteTag{99}, "This item no longer exists. Reload the library."},
    {CreatePromptType{"\xE2\x80\x83", "video"}, "Enter a name."},
    {CreatePromptType{"code", "bad"}, "A prompt type with that name already exists."},
    {CreatePromptType{"New", "Video"}, "Choose an icon from the prompt type picker."},
    {CreatePromptType{"New", " video"}, "Choose an icon from the prompt type picker."},
    {CreatePromptType{"New", "video"}, "ok"},
    {UpdatePromptType{99, " ", "bad"}, "Enter a name."},
    {UpdatePromptType{99, "New", "video"}, "This item no longer exists. Reload the library."},
    {UpdatePromptType{1, "video", "video"}, "A prompt type with that name already exists."},
    {UpdatePromptType{1, "Code", "nope"}, "Choose an icon from the prompt type picker."},
    {UpdatePromptType{1, "CODE", "wrench"}, "ok"},
    {SelectBank{99}, "This item no longer exists. Reload the library."},
    {SelectBank{std::nullopt}, "ok"},
    {SelectPromptTypes{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}, "Choose up to 10 prompt types."},
    {SelectPromptTypes{{99}}, "This item no longer exists. Reload the library."},
    {SelectPromptTypes{{}}, "ok"},
    {SetInterfaceScale{75}, "Choose an interface size from 80% to 120% in 10% steps."},
    {SetInterfaceScale{85}, "Choose an interface size from 80% to 120% in 10% steps."},
    {SetInterfaceScale{125}, "Choose an interface size from 80% to 120% in 10% steps."},
    {SetInterfaceScale{0}, "Choose an interface size from 80% to 120% in 10% steps."},
    {SetInterfaceScale{-100}, "Choose an interface size from 80% to 120% in 10% steps."},
    {SetInterfaceScale{80}, "ok"},
    {SetInterfaceScale{120}, "ok"},
    {SetGroupCollapsed{"", true}, "A group needs a key."},
    {SetGroupCollapsed{"", false}, "A group needs a key."},
    {SetGroupCollapsed{"missing", false}, "ok"},
    {SetPromptExpanded{99, true}, "This item no longer exists. Reload the library."},
    {SetPromptExpanded{99, false}, "ok"},
    {DeletePrompts{{}}, "Select at least one prompt."},
    {MovePrompts{{}, 1}, "Select at least one prompt."},
    {SetPromptsType{{}, 1}, "Select at least one prompt."},
    {TagPrompts{{}, ""}, "Select at least one prompt."},
    {UntagPrompts{{}, 1}, "Select at least one prompt."},
    {DeletePrompts{{2, 9}}, "A selected prompt no longer exists. Reload the library."},
    {MovePrompts{{9, 2}, 2}, "A selected prompt no longer exists. Reload the library."},
    {SetPromptsType{{2, 9}, 1}, "A selected prompt no longer exists. Reload the library."},
    {TagPrompts{{2, 9}, ""}, "A selected prompt no longer exists. Reload the library."},
    {UntagPrompts{{2, 9}, 2}, "A selected prompt no longer exists. Reload the library."},
    {TagPrompts{{1}, " \xE3\x80\x80"}, "Enter a name."},
    {MovePrompts{{1, 2}, 99}, "This item no longer exists. Reload the library."},
    {SetPromptsType{{1, 2}, 99}, "This item no longer exists. Reload the library."},
    {UntagPrompts{{1}, 99}, "ok"},
};

class ChangeChecksTest : public StoreTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ChangeChecksTest, AnswersItsOutcome) {
  sql("INSERT INTO banks(id,name) VALUES (2,'Travel');"
      "INSERT INTO prompts(id,bank_id,name,text) VALUES (1,1,'a','one'),(2,1,'b','two'),(3,2,'c','three');"
      "INSERT INTO tags(id,name) VALUES (1,'red'),(2,'Blue');"
      "INSERT INTO prompt_tags VALUES (1,1),(2,2);"
      "INSERT INTO preference_prompt_types VALUES (2);");
  const std::string before = state();
  EXPECT_EQ(outcome(GetParam().change), GetParam().outcome);
  if (std::string_view(GetParam().outcome) != "ok") {
    EXPECT_EQ(state(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChangeChecksTest, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace qs
