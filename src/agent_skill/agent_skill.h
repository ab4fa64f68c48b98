// The instruction file that tells coding agents how to use this library through the command line,
// written into the skill folders of the agents found under the home folder.
#pragma once

#include "platform/program_path.h"
#include "platform/text_result.h"

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace qs {

// "quillstacks", or "quillstacks-testing" for a testing copy.
std::string skill_name(ProgramCopy copy);
// "quillstacks", or "quillstacks Testing".
std::string skill_application_name(ProgramCopy copy);

// The text as a POSIX shell reads it back unchanged: single quotes, each ' written as '\''.
std::string shell_quoted(const std::string& text);

// One SKILL.md path per agent skill folder that exists as a folder, each real folder once.
std::vector<std::filesystem::path> find_skill_targets(const std::filesystem::path& home, ProgramCopy copy);

std::string render_skill_markdown(const std::filesystem::path& program, const std::filesystem::path& library,
                                  ProgramCopy copy);

// Creates the missing folders and replaces the file whole, or not at all: the text is written
// beside it and renamed over it, so a full disk leaves the earlier file. Links are followed to the
// file they lead to, which is the one replaced. Only a regular file that may be written is
// replaced, and nothing is waited on: a FIFO or a device there is left alone. What a killed write
// left beside the file goes first.
TextResult<void> write_skill_file(const std::filesystem::path& target, const std::string& text);

// Writes every target; answers the paths written.
TextResult<std::vector<std::filesystem::path>> install_agent_skill_files(const std::filesystem::path& home,
                                                                         const std::filesystem::path& program,
                                                                         const std::filesystem::path& library,
                                                                         ProgramCopy copy);

// Rewrites the instruction files that exist and differ; creates none, and leaves alone what cannot
// be read without waiting or past a bound (a FIFO, a device, an endless file), cannot be read at
// all or is not UTF-8 text. Each file left alone, and each failed write, is one line on standard
// error behind "Agent skill refresh: ".
void refresh_agent_skill_files(const std::filesystem::path& home, const std::filesystem::path& program,
                               const std::filesystem::path& library, ProgramCopy copy);

}  // namespace qs
