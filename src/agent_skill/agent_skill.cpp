#include "agent_skill/agent_skill.h"

#include "agent_skill/skill_template.h"
#include "composition/shown_path.h"
#include "composition/unicode_text.h"
#include "platform/fd_io.h"
#include "platform/os_error.h"
#include "platform/text_result.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string_view>
#include <system_error>

namespace qs {

namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 4> kSkillFolders{".agents/skills", ".claude/skills", ".codex/skills",
                                                        ".omp/agent/skills"};

// Far more than an instruction file holds: a larger file is not read, and is left alone.
constexpr std::size_t kMostInstructionBytes = 1024 * 1024;

// The text of an existing instruction file; none when it cannot be read or is not a regular file
// of at most kMostInstructionBytes (a FIFO, a device, an endless file), which is left alone.
std::optional<std::string> read_instruction_file(const fs::path& target) {
  auto opened = open_regular_file(target, O_RDONLY);
  if (!opened || !*opened) return std::nullopt;
  auto text = read_to_end((*opened)->get(), kMostInstructionBytes);
  if (!text) return std::nullopt;
  return std::move(*text);
}

// A path as text: parts that are not UTF-8 become U+FFFD.
std::string display_form(const fs::path& path) { return to_valid_utf8(path.native()); }
// A path as a message names it: the display form, on one line.
std::string shown(const fs::path& path) { return shown_path(display_form(path)); }

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
}

}  // namespace

std::string skill_name(ProgramCopy copy) {
  return copy == ProgramCopy::Testing ? "quillstacks-testing" : "quillstacks";
}

std::string skill_application_name(ProgramCopy copy) {
  return copy == ProgramCopy::Testing ? "quillstacks Testing" : "quillstacks";
}

std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

std::vector<fs::path> find_skill_targets(const fs::path& home, ProgramCopy copy) {
  std::vector<fs::path> targets;
  std::vector<fs::path> seen;
  for (std::string_view relative : kSkillFolders) {
    const fs::path folder = home / relative;
    std::error_code error;
    const fs::path real = fs::canonical(folder, error);
    if (error || !fs::is_directory(real, error) || error) continue;
    if (std::ranges::find(seen, real) != seen.end()) continue;
    targets.push_back(folder / skill_name(copy) / "SKILL.md");
    seen.push_back(real);
  }
  return targets;
}

std::string render_skill_markdown(const fs::path& program, const fs::path& library, ProgramCopy copy) {
  // Quoted for a POSIX shell, so the line runs unchanged whatever the paths hold ($, quotes,
  // backquotes, backslashes, spaces).
  const std::string command =
      shell_quoted(display_form(program)) + " cli --library " + shell_quoted(display_form(library));
  std::string text(skill_template());
  replace_all(text, "{{NAME}}", skill_name(copy));
  replace_all(text, "{{APP}}", skill_application_name(copy));
  replace_all(text, "{{COMMAND}}", command);
  return text;
}

TextResult<void> write_skill_file(const fs::path& target, const std::string& text) {
  const auto failed = [&target](const std::string& why) {
    return std::unexpected("Could not write " + shown(target) + ": " + why);
  };
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  if (error) return failed(os_error_text(error.value()));
  auto opened = open_regular_file(target, O_WRONLY | O_CREAT, 0666);
  if (!opened) return failed(os_error_text(opened.error()));
  if (!*opened) return failed("Not a regular file");
  UniqueFd file = std::move(**opened);
  if (::ftruncate(file.get(), 0) != 0) return failed(os_error_text(errno));
  if (auto written = write_all(file.get(), text); !written) return failed(os_error_text(written.error()));
  if (const int closed = file.close(); closed != 0) return failed(os_error_text(closed));
  return {};
}

TextResult<std::vector<fs::path>> install_agent_skill_files(const fs::path& home, const fs::path& program,
                                                            const fs::path& library, ProgramCopy copy) {
  std::vector<fs::path> targets = find_skill_targets(home, copy);
  if (targets.empty()) {
    std::string folders;
    for (std::string_view relative : kSkillFolders) {
      if (!folders.empty()) folders += ", ";
      folders += relative;
    }
    return std::unexpected("No agent skill folders found. Looked for " + folders + " under " + shown(home) + ".");
  }
  const std::string text = render_skill_markdown(program, library, copy);
  for (const fs::path& target : targets) {
    if (auto written = write_skill_file(target, text); !written) return std::unexpected(written.error());
  }
  return targets;
}

void refresh_agent_skill_files(const fs::path& home, const fs::path& program, const fs::path& library,
                               ProgramCopy copy) {
  const std::string text = render_skill_markdown(program, library, copy);
  for (const fs::path& target : find_skill_targets(home, copy)) {
    const std::optional<std::string> existing = read_instruction_file(target);
    if (!existing || !is_valid_utf8(*existing) || *existing == text) continue;
    if (auto written = write_skill_file(target, text); !written) {
      std::fputs(("Agent skill refresh: " + written.error() + "\n").c_str(), stderr);
    }
  }
}

}  // namespace qs
