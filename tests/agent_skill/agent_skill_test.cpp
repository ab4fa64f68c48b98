/*
 * Checks the agent skill text and the functions that place it on disk. The first tests compare the
 * markdown that render_skill_markdown returns; the rest give each test a temporary folder as home,
 * lay out skill folders in it, call find, install, refresh or write, and read the result back. The
 * rendered text doubles as the expected file content, so the file tests hold no copy of the
 * wording. Errors and standard error are compared as whole strings, which also catches an extra
 * report. Several expected messages carry Linux error numbers and texts.
 */
#include "agent_skill/agent_skill.h"

#include "platform/private_files.h"
#include "platform/unique_fd.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace qs {
namespace {

namespace fs = std::filesystem;

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa".
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++count;
  return count;
}

// getline drops the line feed and adds no empty line for a closing one: "a\n\nb\n" gives "a", ""
// and "b". A carriage return would stay in its line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The program path holds a space and the library path an apostrophe, the two cases that an
// unquoted command would break on in a shell.
TEST(RenderSkillMarkdown, FillsTheNamesAndTheQuotedCommand) {
  const std::string text =
      render_skill_markdown("/opt/q s/quillstacks", "/home/u/lib's.sqlite3", ProgramCopy::Installed);
  // An apostrophe cannot stand inside single quotes, so the quoting ends, an escaped apostrophe
  // follows and the quoting starts again: lib's becomes lib'\''s.
  const std::string command = "'/opt/q s/quillstacks' cli --library '/home/u/lib'\\''s.sqlite3'";
  const std::vector<std::string> lines = lines_of(text);
  // Stops the test before the fixed indexes below could read past the end of a text that came out
  // too short.
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[0], "---");
  EXPECT_EQ(lines[1], "name: quillstacks");
  EXPECT_EQ(lines[2],
            "description: Read and manage the user's local quillstacks prompt library (prompts, composition options, "
            "banks, types, tags, flags) through its command line. Use when the user asks to find, add, edit, organise "
            "or delete saved prompts in quillstacks.");
  EXPECT_EQ(lines[3], "---");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "# quillstacks prompt library");
  EXPECT_EQ(count_of(text, "```\n" + command + " <command>\n```\n"), 1u);
  EXPECT_EQ(count_of(text, "  `echo '<json>' | " + command + " save -` (use a here-document in POSIX shells).\n"), 1u);
  // The two places checked above account for both uses, so the command appears nowhere else in the
  // text.
  EXPECT_EQ(count_of(text, command), 2u);
  // The counts are unsigned, so a sum of 0 means that no placeholder of the three kinds was left
  // unfilled.
  EXPECT_EQ(count_of(text, "{{NAME}}") + count_of(text, "{{APP}}") + count_of(text, "{{COMMAND}}"), 0u);
  EXPECT_TRUE(text.ends_with("\n   touching the database file.\n"));
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // These are compared as whole lines, not as parts of one, so a changed line wrap or a stray
  // space at the end fails as well.
  for (const std::string& line : {
           std::string("quillstacks is a private desktop app that stores reusable prompts in a local SQLite library."),
           std::string("to be running. In Windows PowerShell start the line with `& `."),
           std::string("| `bank-delete ID --yes` | delete a bank **and every prompt in it** |"),
           std::string("`file-text` (General), `code-2`, `video`, `image`, `chef-hat`, `book-open`, `pen-line`,"),
           std::string("`heart-pulse`, `dumbbell`, `plane`, `megaphone`, `wrench`, `sparkles`."),
           std::string("3. Prefer updating a prompt over creating a near-duplicate; `list --search` first."),
       }) {
    EXPECT_NE(std::ranges::find(lines, line), lines.end()) << line;
  }
}

TEST(RenderSkillMarkdown, NamesTheTestingCopy) {
  const std::string text = render_skill_markdown("/p", "/l", ProgramCopy::Testing);
  EXPECT_TRUE(
      text.starts_with("---\nname: quillstacks-testing\ndescription: Read and manage the user's local "
                       "quillstacks Testing prompt library"));
  // The space and the capital letter matter: the skill's own name, quillstacks-testing, is not
  // among the three.
  EXPECT_EQ(count_of(text, "quillstacks Testing"), 3u);
  // The end of the description keeps the plain name even for the testing copy, so a blanket
  // replacement of the name would fail here.
  EXPECT_TRUE(text.find("delete saved prompts in quillstacks.\n") != std::string::npos);
}

// The byte E9 followed by a quote is not valid UTF-8. It comes out as U+FFFD, the bytes EF BF BD,
// so that the markdown itself stays valid UTF-8.
TEST(RenderSkillMarkdown, WritesPathsThatAreNotUtf8InTheirDisplayForm) {
  const std::string text = render_skill_markdown("/opt/caf\xE9", "/l", ProgramCopy::Installed);
  EXPECT_NE(text.find("'/opt/caf\xEF\xBF\xBD' cli --library '/l'"), std::string::npos);
}

// Gives each test its own home folder, with no skill folder in it until the test makes one. The
// real home folder is never passed to the functions under test.
class SkillFolders : public testing::Test {
 protected:
  // Takes a path relative to the home folder and makes missing parents too; a folder that is
  // already there is no error.
  fs::path make_folder(const std::string& relative) {
    const fs::path folder = home_.path() / relative;
    fs::create_directories(folder);
    return folder;
  }
  // The text expected in a file written for these two paths. It has to use the same paths and copy
  // as the call under test, or the comparison fails for the wrong reason.
  std::string rendered(ProgramCopy copy = ProgramCopy::Installed) const {
    return render_skill_markdown(program_, library_, copy);
  }

  TempDir home_;
  // The tests create neither the program nor the library: the paths just go into the text.
  const fs::path program_ = "/opt/quillstacks/quillstacks";
  const fs::path library_ = "/home/user/.local/share/quillstack/library.sqlite3";
};

TEST_F(SkillFolders, NoFolderMeansNoTargetAndAnInstallError) {
  EXPECT_TRUE(find_skill_targets(home_.path(), ProgramCopy::Installed).empty());
  const auto installed = install_agent_skill_files(home_.path(), program_, library_, ProgramCopy::Installed);
  // Reading error() from a result that holds a value is undefined, so the test has to stop here if
  // the install succeeded.
  ASSERT_FALSE(installed.has_value());
  EXPECT_EQ(installed.error(),
            "No agent skill folders found. Looked for .agents/skills, .claude/skills, .codex/skills, "
            ".omp/agent/skills under " +
                home_.path().string() + ".");
  // A failed install must not make the folders it looked for, since their presence is what marks a
  // place to install into.
  EXPECT_TRUE(fs::is_empty(home_.path()));
}

TEST_F(SkillFolders, InstallWritesIntoTheOneFolderThatExists) {
  make_folder(".codex/skills");
  // Just .codex/skills exists beforehand; the quillstacks folder below it is made by the install.
  const fs::path target = home_.path() / ".codex/skills/quillstacks/SKILL.md";
  const auto installed = install_agent_skill_files(home_.path(), program_, library_, ProgramCopy::Installed);
  ASSERT_TRUE(installed.has_value()) << installed.error();
  EXPECT_EQ(*installed, std::vector<fs::path>{target});
  EXPECT_EQ(read_file_bytes(target.string()), rendered());
}

// Three of the searched names exist but lead to two real folders. The shared one is reported under
// .agents, which comes before .claude in the search order, and not under the name of the real
// folder.
TEST_F(SkillFolders, EachRealFolderCountsOnce) {
  make_folder(".claude/skills");
  make_folder(".agents");
  fs::create_directory_symlink(home_.path() / ".claude/skills", home_.path() / ".agents/skills");
  make_folder(".omp/agent/skills");
  EXPECT_EQ(find_skill_targets(home_.path(), ProgramCopy::Installed),
            (std::vector<fs::path>{home_.path() / ".agents/skills/quillstacks/SKILL.md",
                                   home_.path() / ".omp/agent/skills/quillstacks/SKILL.md"}));
}

TEST_F(SkillFolders, AFileInPlaceOfAFolderIsSkipped) {
  make_folder(".claude");
  // A regular file takes the name of a skills folder here. The search passes over it and goes on
  // to .codex instead of failing.
  ASSERT_TRUE(write_file_bytes((home_.path() / ".claude/skills").string(), "x"));
  make_folder(".codex/skills");
  // The target is named although its quillstacks-testing folder does not exist yet.
  EXPECT_EQ(find_skill_targets(home_.path(), ProgramCopy::Testing),
            std::vector<fs::path>{home_.path() / ".codex/skills/quillstacks-testing/SKILL.md"});
}

// Relies on .agents being handled before .claude: the first write succeeds, the second fails, and
// the first is not undone.
TEST_F(SkillFolders, InstallStopsAtTheFirstFailureAndKeepsWhatItWrote) {
  make_folder(".agents/skills");
  make_folder(".claude/skills");
  const fs::path blocked = home_.path() / ".claude/skills/quillstacks";
  // With a regular file in the middle of the path, the system answers ENOTDIR, which is error 20
  // on Linux.
  ASSERT_TRUE(write_file_bytes(blocked.string(), "a file where the skill folder goes"));
  const auto installed = install_agent_skill_files(home_.path(), program_, library_, ProgramCopy::Installed);
  ASSERT_FALSE(installed.has_value());
  EXPECT_EQ(installed.error(),
            "Could not write " + (blocked / "SKILL.md").string() + ": Not a directory (os error 20)");
  EXPECT_EQ(read_file_bytes((home_.path() / ".agents/skills/quillstacks/SKILL.md").string()), rendered());
}

// Sets up four cases side by side: a file that is already right, one that differs by a single
// carriage return, one that is not UTF-8, and a skills folder without the skill.
TEST_F(SkillFolders, RefreshRewritesOnlyFilesThatDiffer) {
  make_folder(".agents/skills/quillstacks");
  make_folder(".claude/skills/quillstacks");
  make_folder(".codex/skills/quillstacks");
  make_folder(".omp/agent/skills");
  const std::string same = (home_.path() / ".agents/skills/quillstacks/SKILL.md").string();
  const std::string differs = (home_.path() / ".claude/skills/quillstacks/SKILL.md").string();
  const std::string not_utf8 = (home_.path() / ".codex/skills/quillstacks/SKILL.md").string();
  std::string with_cr = rendered();  // the last line ending in CR LF
  // Takes off the closing line feed so that CR LF can replace it. The file then differs from the
  // rendered text by one byte, which a comparison by lines or trimmed text could miss.
  with_cr.pop_back();
  with_cr += "\r\n";
  ASSERT_TRUE(write_file_bytes(same, rendered()));
  ASSERT_TRUE(write_file_bytes(differs, with_cr));
  ASSERT_TRUE(write_file_bytes(not_utf8, "old \xFF"));
  // The text would be the same after a needless rewrite, so the time has to show it: a file
  // written now could not keep a time of a day ago.
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(same, old_time);

  testing::internal::CaptureStderr();
  refresh_agent_skill_files(home_.path(), program_, library_, ProgramCopy::Installed);
  // The whole of standard error is this one line, so neither the unchanged file nor the rewritten
  // one may be reported.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Agent skill refresh: Left " + not_utf8 + " as it is: Not UTF-8 text\n");

  EXPECT_EQ(fs::last_write_time(same), old_time);
  EXPECT_EQ(read_file_bytes(differs), rendered());
  EXPECT_EQ(read_file_bytes(not_utf8), "old \xFF");
  // Refresh updates what was installed before; unlike install, it must not add the skill to a
  // folder that lacks it.
  EXPECT_FALSE(fs::exists(home_.path() / ".omp/agent/skills/quillstacks"));
}

// What another program may leave in a skill folder: only regular files, links to them included,
// are read and written; nothing else is waited on, read past a bound or written.
TEST_F(SkillFolders, OnlyRegularFilesAreReadAndWritten) {
  for (const char* folder : {".agents/skills/quillstacks", ".claude/skills/quillstacks", ".codex/skills/quillstacks",
                             ".omp/agent/skills/quillstacks"}) {
    make_folder(folder);
  }
  const fs::path fifo = home_.path() / ".agents/skills/quillstacks/SKILL.md";
  const fs::path endless = home_.path() / ".claude/skills/quillstacks/SKILL.md";
  const fs::path linked = home_.path() / ".codex/skills/quillstacks/SKILL.md";
  const fs::path large = home_.path() / ".omp/agent/skills/quillstacks/SKILL.md";
  const fs::path plain = home_.path() / "skill-kept-elsewhere.md";
  // Opening a FIFO for reading normally blocks until a writer comes, so a careless read would hang
  // the test here rather than fail it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // /dev/zero never reaches an end of file, so reading it whole would not finish. The link also
  // shows that the kind is judged by what the link leads to.
  fs::create_symlink("/dev/zero", endless);
  ASSERT_TRUE(write_file_bytes(plain.string(), "an old text"));
  fs::create_symlink(plain, linked);
  const std::string over_the_bound(2 * 1024 * 1024, 'x');
  ASSERT_TRUE(write_file_bytes(large.string(), over_the_bound));

  testing::internal::CaptureStderr();
  refresh_agent_skill_files(home_.path(), program_, library_, ProgramCopy::Installed);
  // Builds the line expected for a file left alone, line feed included, so that the lines can be
  // joined in the order of the folders.
  const auto left = [](const fs::path& target, const std::string& why) {
    return "Agent skill refresh: Left " + target.string() + " as it is: " + why + "\n";
  };
  // The linked file is missing from the report because it was refreshed: its text is checked
  // through the plain file below.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            left(fifo, "Not a regular file") + left(endless, "Not a regular file") + left(large, "Larger than 1 MiB"));
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(endless));
  EXPECT_TRUE(fs::is_symlink(linked));
  EXPECT_EQ(read_file_bytes(plain.string()), rendered());
  EXPECT_EQ(read_file_bytes(large.string()), over_the_bound);

  // The install stops at the first target it may not write.
  auto installed = install_agent_skill_files(home_.path(), program_, library_, ProgramCopy::Installed);
  EXPECT_EQ(installed, std::unexpected("Could not write " + fifo.string() + ": Not a regular file"));
  // Clearing one obstacle at a time lets each install get one target further, which shows where it
  // stops. Removing the second one removes the link, not /dev/zero.
  fs::remove(fifo);
  installed = install_agent_skill_files(home_.path(), program_, library_, ProgramCopy::Installed);
  EXPECT_EQ(installed, std::unexpected("Could not write " + endless.string() + ": Not a regular file"));
  fs::remove(endless);
  installed = install_agent_skill_files(home_.path(), program_, library_, ProgramCopy::Installed);
  // The result names the link itself rather than the file behind it. The large file is written
  // this time: its size keeps refresh from replacing it, but not install.
  EXPECT_EQ(installed, (std::vector<fs::path>{fifo, endless, linked, large}));
  EXPECT_TRUE(fs::is_symlink(linked));
  // The plain file stands in for the link, to show that the text arrived at the link's end.
  for (const fs::path& written : {fifo, endless, plain, large})
    EXPECT_EQ(read_file_bytes(written.string()), rendered());
}

// A file is replaced by another, written whole beside it: one that another program reads keeps
// the earlier text, and the new one has the earlier one's permissions. Links lead to the file
// replaced, and stay links.
TEST_F(SkillFolders, TheFileAtTheEndOfTheLinksIsReplacedWhole) {
  make_folder(".agents/skills/quillstacks");
  make_folder("kept/deeper");
  const fs::path target = home_.path() / ".agents/skills/quillstacks/SKILL.md";
  const fs::path middle = home_.path() / "kept/middle.md";
  const fs::path file = home_.path() / "kept/deeper/skill.md";
  ASSERT_TRUE(write_file_bytes(file.string(), "an old text"));
  // Set by chmod, because the mode given when a file is created would be narrowed by the umask.
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  // A relative link is resolved from the folder that holds it, here kept, not from the folder of
  // the first link or the working directory. The chain is target, kept/middle.md,
  // kept/deeper/skill.md.
  fs::create_symlink("deeper/skill.md", middle);
  fs::create_symlink(middle, target);
  // Opened before the write, this descriptor stays with the old file even after another takes its
  // name. Had the write changed the file in place, the read below would see the new text.
  const UniqueFd reader(::open(file.c_str(), O_RDONLY | O_CLOEXEC));

  ASSERT_EQ(write_skill_file(target, rendered()), TextResult<void>());
  EXPECT_TRUE(fs::is_symlink(target));
  EXPECT_TRUE(fs::is_symlink(middle));
  EXPECT_EQ(read_file_bytes(file.string()), rendered());
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  char old[32] = {};
  // The earlier text is 11 bytes long. The buffer starts zeroed and is larger, so the bytes read
  // form a terminated string for the next check.
  EXPECT_EQ(::pread(reader.get(), old, sizeof old, 0), 11);
  EXPECT_STREQ(old, "an old text");
  // One entry in the folder means that the copy written beside the file is gone under its own
  // name.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

// What a killed write left beside the file goes with the next write; what a live writer holds stays.
TEST_F(SkillFolders, AKilledWriteLeavesNothingThatPilesUp) {
  const fs::path folder = make_folder(".claude/skills/quillstacks");
  const fs::path target = folder / "SKILL.md";
  const fs::path killed = folder / ".SKILL.md.quillstacks-copy-Ab12Cd";
  // Ends in seven characters where the leftover above ends in six, so a clean-up that went by the
  // prefix alone would delete a file that is not its own.
  const fs::path look_alike = folder / ".SKILL.md.quillstacks-copy-notours";
  ASSERT_TRUE(write_file_bytes(killed.string(), "half a te"));
  ASSERT_TRUE(write_file_bytes(look_alike.string(), "someone else's"));
  // Stands for a second writer at work. The result must stay in scope until after the write, since
  // it is what holds the file.
  const auto held = create_file_beside(target);
  ASSERT_TRUE(held.has_value());

  ASSERT_EQ(write_skill_file(target, rendered()), TextResult<void>());
  EXPECT_EQ(read_file_bytes(target.string()), rendered());
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_TRUE(fs::exists(look_alike));
  EXPECT_TRUE(fs::exists(held->path));
}

// Nothing that fails names a path over more than one line, and a loop of links is named as such.
TEST_F(SkillFolders, FailuresAreOneLineAndALoopOfLinksIsNamed) {
  const fs::path folder = make_folder(".codex/skills/quillstacks");
  const fs::path target = folder / "SKILL.md";
  // The link names itself, so following it never ends and the system gives up with ELOOP, error 40
  // on Linux.
  fs::create_symlink("SKILL.md", target);
  const std::string loop = "Too many levels of symbolic links (os error 40)";
  EXPECT_EQ(install_agent_skill_files(home_.path(), program_, library_, ProgramCopy::Installed),
            std::unexpected("Could not write " + target.string() + ": " + loop));
  testing::internal::CaptureStderr();
  refresh_agent_skill_files(home_.path(), program_, library_, ProgramCopy::Installed);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Agent skill refresh: Left " + target.string() + " as it is: " + loop + "\n");

  const TempDir odd_home;
  // A line feed is a legal character in a file name. The messages must show it as a backslash and
  // an n, or one failure would spread over two lines.
  const fs::path home = odd_home.path() / "two\nlines";
  fs::create_directories(home / ".codex/skills");
  fs::create_directory(home / ".codex/skills/quillstacks");
  // A folder bearing the file's name makes the write fail, so that the odd path gets into the
  // message.
  fs::create_directory(home / ".codex/skills/quillstacks/SKILL.md");
  EXPECT_EQ(install_agent_skill_files(home, program_, library_, ProgramCopy::Installed),
            std::unexpected("Could not write " + odd_home.path().string() +
                            "/two\\nlines/.codex/skills/quillstacks/SKILL.md: Not a regular file"));
  // With the last skills folder gone, the install takes its other way of failing, whose message
  // names the home folder and needs the same escaping.
  fs::remove_all(home / ".codex");
  EXPECT_EQ(install_agent_skill_files(home, program_, library_, ProgramCopy::Installed),
            std::unexpected("No agent skill folders found. Looked for .agents/skills, .claude/skills, .codex/skills, "
                            ".omp/agent/skills under " +
                            odd_home.path().string() + "/two\\nlines."));
}

// Both copies have their skill in the same skills folder, told apart by the folder name alone.
// Refresh and then install run for the testing copy, and the other file must keep its text through
// both.
TEST_F(SkillFolders, TheTestingCopyLeavesTheInstalledFilesAlone) {
  make_folder(".agents/skills/quillstacks");
  make_folder(".agents/skills/quillstacks-testing");
  const std::string installed = (home_.path() / ".agents/skills/quillstacks/SKILL.md").string();
  const std::string testing = (home_.path() / ".agents/skills/quillstacks-testing/SKILL.md").string();
  ASSERT_TRUE(write_file_bytes(installed, "the installed copy's file"));
  ASSERT_TRUE(write_file_bytes(testing, "an old testing file"));

  refresh_agent_skill_files(home_.path(), program_, library_, ProgramCopy::Testing);
  EXPECT_EQ(read_file_bytes(testing), rendered(ProgramCopy::Testing));
  const auto written = install_agent_skill_files(home_.path(), program_, library_, ProgramCopy::Testing);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(*written, std::vector<fs::path>{testing});
  EXPECT_EQ(read_file_bytes(installed), "the installed copy's file");
}

}  // namespace
}  // namespace qs
