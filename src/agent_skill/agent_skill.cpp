#include "agent_skill/agent_skill.h"

#include "agent_skill/skill_template.h"
#include "composition/unicode_text.h"
#include "platform/fd_io.h"
#include "platform/held_files.h"
#include "platform/os_error.h"
#include "platform/private_files.h"
#include "platform/shown_path.h"
#include "platform/text_result.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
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
// Links followed from a target before giving up, as the system does.
constexpr int kMostLinks = 40;

// The text of an existing instruction file, none when nothing is there; or why it is left alone:
// it cannot be read without waiting or past the bound (a FIFO, a device, an endless file), or at
// all (a loop of links, no access), or it is not UTF-8 text.
std::expected<std::optional<std::string>, std::string> read_instruction_file(const fs::path& target) {
  auto opened = open_regular_file(target, O_RDONLY);
  if (!opened && opened.error() == ENOENT) return std::nullopt;
  if (!opened) return std::unexpected(os_error_text(opened.error()));
  if (!*opened) return std::unexpected(std::string("Not a regular file"));
  auto text = read_to_end((*opened)->get(), kMostInstructionBytes);
  if (!text && text.error() == EFBIG) return std::unexpected(std::string("Larger than 1 MiB"));
  if (!text) return std::unexpected(os_error_text(text.error()));
  if (!is_valid_utf8(*text)) return std::unexpected(std::string("Not UTF-8 text"));
  return std::move(*text);
}

// A path as text: parts that are not UTF-8 become U+FFFD.
std::string display_form(const fs::path& path) { return to_valid_utf8(path.native()); }
// A path as a message names it: the display form, on one line.
std::string shown(const fs::path& path) { return shown_path(display_form(path)); }

// Where the target's links lead: the path of what is not a link there (a file, or nothing yet).
// The errno of a failed look; ELOOP past kMostLinks links.
std::expected<fs::path, int> final_place(fs::path path) {
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno == ENOENT) return path;
      return std::unexpected(errno);
    }
    if (!S_ISLNK(info.st_mode)) return path;
    std::error_code error;
    const fs::path next = fs::read_symlink(path, error);
    if (error) return std::unexpected(error.value());
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return std::unexpected(ELOOP);
}

// What open(2) gives a new file asked for with 0666: the umask's bits taken away. The umask is read
// from /proc, as setting it to read it would change it under the other threads; where it cannot
// be read, the file is its user's alone.
mode_t new_file_mode() {
  auto status = read_file("/proc/self/status");
  constexpr std::string_view kField = "\nUmask:\t";
  const std::size_t at = status ? status->find(kField) : std::string::npos;
  unsigned mask = 0;
  if (at == std::string::npos ||
      std::from_chars(status->data() + at + kField.size(), status->data() + status->size(), mask, 8).ec !=
          std::errc()) {
    return 0600;
  }
  return static_cast<mode_t>(0666 & ~mask);
}

// The permissions that the file at `place` is to have once replaced, or why it may not be: what is
// there must be a regular file that may be written, as in writing it in place.
std::expected<mode_t, std::string> replacement_mode(const fs::path& place) {
  auto opened = open_regular_file(place, O_WRONLY);
  if (!opened && opened.error() == ENOENT) return new_file_mode();
  if (!opened) return std::unexpected(os_error_text(opened.error()));
  if (!*opened) return std::unexpected(std::string("Not a regular file"));
  struct stat info {};
  if (::fstat((*opened)->get(), &info) != 0) return std::unexpected(os_error_text(errno));
  return info.st_mode & 07777;
}

// What a write that was killed left beside the file: gone, unless its writer still holds it.
void remove_killed_writes(const fs::path& place) {
  remove_unheld_files(place.parent_path(), [&place](std::string_view name) -> std::optional<std::string> {
    if (is_file_beside(place, name)) return std::string(name);
    return std::nullopt;
  });
}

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
  const auto place = final_place(target);
  if (!place) return failed(os_error_text(place.error()));
  const auto mode = replacement_mode(*place);
  if (!mode) return failed(mode.error());
  remove_killed_writes(*place);
  if (auto replaced = replace_file(*place, text, *mode); !replaced) return failed(os_error_text(replaced.error()));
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
    const auto existing = read_instruction_file(target);
    if (!existing) {
      std::fputs(("Agent skill refresh: Left " + shown(target) + " as it is: " + existing.error() + "\n").c_str(),
                 stderr);
      continue;
    }
    if (!*existing || **existing == text) continue;
    if (auto written = write_skill_file(target, text); !written) {
      std::fputs(("Agent skill refresh: " + written.error() + "\n").c_str(), stderr);
    }
  }
}

}  // namespace qs
