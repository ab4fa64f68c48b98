/*
 * Checks how the home, data and private runtime folders are chosen from environment variables, the
 * passwd entry and the temporary folder. Each test sets its variables through ScopedEnv objects
 * first and only then calls the function under test, so the order inside a test matters. The home
 * and data lookups share one table of cases. The runtime folder is tested with a usable
 * $XDG_RUNTIME_DIR, with values that are passed over, and with the fallback below $TMPDIR, whose
 * mode and kind are checked.
 */
#include "platform/known_folders.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <cstdlib>
#include <optional>
#include <string>

#include "test_support/scoped_env.h"
#include "test_support/temp_dir.h"

namespace qs {
namespace {

std::string passwd_home() { return getpwuid(getuid())->pw_dir; }

struct FolderCase {
  // An absent value and an empty string are separate cases, and the table has both: neither yields
  // a folder, so the next source is used.
  std::optional<std::string> home;
  std::optional<std::string> xdg_data_home;
  std::string expected_home;  // "<passwd>" for the passwd entry's folder
  std::string expected_data;
  friend void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << "HOME=" << c.home.value_or("(unset)") << " XDG_DATA_HOME=" << c.xdg_data_home.value_or("(unset)");
  }
};

class KnownFolders : public testing::TestWithParam<FolderCase> {};

TEST_P(KnownFolders, FollowTheEnvironmentThenThePasswdEntry) {
  const FolderCase& c = GetParam();
  ScopedEnv home("HOME", c.home);
  ScopedEnv data("XDG_DATA_HOME", c.xdg_data_home);
  auto replace = [](std::string text) {
    // The marker is 8 characters long, so "<passwd>/.local/share" becomes the passwd folder
    // followed by "/.local/share". Text without the marker is compared as it stands.
    if (text.starts_with("<passwd>")) text.replace(0, 8, passwd_home());
    return text;
  };
  EXPECT_EQ(home_dir().value(), replace(c.expected_home));
  EXPECT_EQ(local_data_dir().value(), replace(c.expected_data));
}

INSTANTIATE_TEST_SUITE_P(Cases, KnownFolders,
                         testing::Values(FolderCase{"/home/ann", "/data/ann", "/home/ann", "/data/ann"},
                                         FolderCase{"/home/ann", std::nullopt, "/home/ann", "/home/ann/.local/share"},
                                         FolderCase{"/home/ann", "", "/home/ann", "/home/ann/.local/share"},
                                         // A relative XDG_DATA_HOME is not used.
                                         FolderCase{"/home/ann", "data/ann", "/home/ann", "/home/ann/.local/share"},
                                         FolderCase{std::nullopt, "/data/ann", "<passwd>", "/data/ann"},
                                         FolderCase{"", std::nullopt, "<passwd>", "<passwd>/.local/share"}));

TEST(PrivateRuntimeDir, IsTheRuntimeFolderWhenItIsAFolder) {
  TempDir folder;
  ScopedEnv runtime("XDG_RUNTIME_DIR", folder.path().string());
  EXPECT_EQ(private_runtime_dir().value(), folder.path());
}

// $XDG_RUNTIME_DIR values that name no folder to use; "<temp>" stands for the temporary folder.
class PrivateRuntimeDirInsteadOf : public testing::TestWithParam<std::optional<std::string>> {};

TEST_P(PrivateRuntimeDirInsteadOf, IsTheFolderInTemp) {
  TempDir temp;
  ScopedEnv tmpdir("TMPDIR", temp.path().string());
  // Gives the "<temp>/file" case a path that exists but is no folder, while nothing creates
  // "<temp>/missing".
  std::ofstream(temp.path() / "file") << "no folder";
  std::optional<std::string> value = GetParam();
  if (value && value->starts_with("<temp>")) value->replace(0, 6, temp.path().string());
  ScopedEnv runtime("XDG_RUNTIME_DIR", value);
  EXPECT_EQ(private_runtime_dir().value(), temp.path() / ("quillstacks-" + std::to_string(getuid())));
}

INSTANTIATE_TEST_SUITE_P(Cases, PrivateRuntimeDirInsteadOf,
                         testing::Values(std::nullopt, "", "relative/run", "<temp>/missing", "<temp>/file"));

// Members are initialised in the order they are declared, so temp_ has to stay ahead of tmpdir_
// and expected_, which read its path. The relative runtime value is passed over, which leads every
// test here to the fallback folder.
class PrivateRuntimeDirInTemp : public testing::Test {
 protected:
  TempDir temp_;
  ScopedEnv runtime_{"XDG_RUNTIME_DIR", "relative/run"};
  ScopedEnv tmpdir_{"TMPDIR", temp_.path().string()};
  std::filesystem::path expected_ = temp_.path() / ("quillstacks-" + std::to_string(getuid()));
};

TEST_F(PrivateRuntimeDirInTemp, IsMadeForThisUserAlone) {
  EXPECT_EQ(private_runtime_dir().value(), expected_);
  struct stat info {};
  ASSERT_EQ(lstat(expected_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The second call meets the folder that the first one made and has to accept it.
  EXPECT_EQ(private_runtime_dir().value(), expected_);
}

TEST_F(PrivateRuntimeDirInTemp, RefusesAFolderOpenToOthersOrALink) {
  std::filesystem::create_directory(temp_.path() / "elsewhere");
  // The link leads to a real folder made by the same user, so it is the link itself that has to be
  // noticed.
  std::filesystem::create_directory_symlink(temp_.path() / "elsewhere", expected_);
  EXPECT_EQ(private_runtime_dir().error(),
            "The folder " + expected_.string() + " is not a folder of this user's alone.");
  // Removes the link and not the folder behind it, which frees the name for mkdir.
  std::filesystem::remove(expected_);
  ASSERT_EQ(mkdir(expected_.c_str(), 0755), 0);
  // The umask can take bits from mkdir's mode: under 077 the folder would come out as 0700 and be
  // a proper private one. chmod sets 0755 whatever the umask is.
  chmod(expected_.c_str(), 0755);
  EXPECT_FALSE(private_runtime_dir());
}

}  // namespace
}  // namespace qs
