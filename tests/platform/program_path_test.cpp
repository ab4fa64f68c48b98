/*
 * Checks that the program finds its own executable, and that an error code becomes the system's
 * message with the number behind it.
 */
#include "platform/program_path.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/os_error.h"

namespace qs {
namespace {

TEST(ProgramPath, IsTheRunningTestProgram) {
  const std::filesystem::path path = current_program_path().value();
  EXPECT_TRUE(path.is_absolute());
  EXPECT_EQ(path.filename(), "platform_tests");
  // Compares the files themselves and not their names, so another spelling of the path would pass
  // too.
  EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
}

TEST(OsErrorText, IsTheSystemMessageWithTheCode) {
  EXPECT_EQ(os_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(os_error_text(EACCES), "Permission denied (os error 13)");
}

}  // namespace
}  // namespace qs
