/*
 * Runs one command line against an existing library file and ends the process with its status.
 * Control goes from run_cli through run_cli_once to run_cli_command, which parses the arguments,
 * opens the library, finds the command in kCommands and calls its function. The command functions
 * share one signature and return JSON text or an error message, with QS_TRY passing the first
 * failure straight up. Output happens only in the outer two functions, after the connection is
 * gone: the answer to standard output, errors to standard error. Each table row also says whether
 * its command changes the library, which shapes the message when an answer cannot be written.
 */
#include "cli/run_cli.h"

#include "cli/cli_args.h"
#include "cli/cli_library.h"
#include "cli/cli_text.h"
#include "cli/read_commands.h"
#include "cli/save_command.h"
#include "composition/json_writer.h"
#include "library/change.h"
#include "library/library_error.h"
#include "library/library_file.h"
#include "platform/fd_io.h"
#include "platform/os_error.h"
#include "platform/shown_path.h"
#include "platform/text_result.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <expected>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <variant>

namespace qs {

namespace {

// The answer's JSON text, or the error message.
using Arguments = std::span<const std::string>;

// Index 0 is the first argument after the command's name. A missing argument is null rather than
// an empty string, so the parsers that take the pointer can tell the two apart.
const std::string* argument_at(Arguments command_args, std::size_t index) {
  return index < command_args.size() ? &command_args[index] : nullptr;
}

// The action completes the sentence "Refusing to ... without --yes", so it is worded as a bare
// verb phrase. Callers check this before they parse their other arguments or touch the library's
// content.
TextResult<void> require_yes(const CliArgs& args, std::string_view action) {
  if (args.yes) return {};
  return std::unexpected("Refusing to " + std::string(action) +
                         " without --yes. Ask the owner first, then repeat with --yes.");
}

// A change command answers the overview as the change leaves it.
TextResult<std::string> change_then_overview(Connection& connection, Change change) {
  // The overview is read inside the callback, over the same connection, so it shows the change.
  // The id that the callback receives is not needed, since the whole overview is answered.
  return apply_cli_change(connection, std::move(change), [&](std::optional<std::int64_t>) -> TextResult<std::string> {
    return print_overview(QS_TRY(read_cli_overview(connection)));
  });
}

TextResult<std::string> run_overview(Connection& connection, const CliArgs&, Arguments) {
  return print_overview(QS_TRY(load_cli_overview(connection)));
}

// The option tested here must stay the one that ListFilter::of reads for its search text;
// otherwise keeps would search composed texts that were not asked for.
TextResult<std::string> run_list(Connection& connection, const CliArgs& args, Arguments) {
  // Only a search looks at the composed texts.
  const ComposedTexts composed = args.options.contains("--search") ? ComposedTexts::Yes : ComposedTexts::No;
  return list_prompts(QS_TRY(load_cli_prompt_list(connection, composed)), args);
}

TextResult<std::string> run_get(Connection& connection, const CliArgs&, Arguments command_args) {
  const std::int64_t id = QS_TRY(parse_id_argument(argument_at(command_args, 0), "a prompt id"));
  return print_prompt(QS_TRY(load_cli_prompt(connection, id)));
}

// The JSON text is obtained in full before the save begins, so a failure to read it leaves the
// library untouched.
TextResult<std::string> run_save(Connection& connection, const CliArgs&, Arguments command_args) {
  std::string json_text = QS_TRY(read_json_argument(argument_at(command_args, 0), STDIN_FILENO));
  return save_from_json(connection, std::move(json_text));
}

// The --yes check comes first, so a call that lacks both --yes and a proper id is told about
// --yes.
TextResult<std::string> run_delete_prompt(Connection& connection, const CliArgs& args, Arguments command_args) {
  QS_TRY(require_yes(args, "delete a prompt"));
  const std::int64_t id = QS_TRY(parse_id_argument(argument_at(command_args, 0), "a prompt id"));
  // The library is not read again.
  return apply_cli_change(connection, change::DeletePrompts{.ids = {id}},
                          [id](std::optional<std::int64_t>) -> TextResult<std::string> {
                            // The answer is built from the captured id alone: deleting prompt 12
                            // gives an object whose "deleted" is 12.
                            std::string out;
                            JsonObjectWriter answer(out);
                            answer.int_field("deleted", id);
                            answer.close();
                            return out;
                          });
}

TextResult<std::string> run_bank_create(Connection& connection, const CliArgs&, Arguments command_args) {
  std::string name = QS_TRY(positional_argument(command_args, 0, "a bank name"));
  return change_then_overview(connection, change::CreateBank{.name = std::move(name)});
}

// Arguments are taken in order, id then name, and a failure in either returns before any change is
// made.
TextResult<std::string> run_bank_rename(Connection& connection, const CliArgs&, Arguments command_args) {
  const std::int64_t id = QS_TRY(parse_id_argument(argument_at(command_args, 0), "a bank id"));
  std::string name = QS_TRY(positional_argument(command_args, 1, "a bank name"));
  return change_then_overview(connection, change::RenameBank{.id = id, .name = std::move(name)});
}

// The refusal text states that the prompts go with the bank, so the person asked for consent
// learns the full extent.
TextResult<std::string> run_bank_delete(Connection& connection, const CliArgs& args, Arguments command_args) {
  QS_TRY(require_yes(args, "delete a bank and all of its prompts"));
  const std::int64_t id = QS_TRY(parse_id_argument(argument_at(command_args, 0), "a bank id"));
  return change_then_overview(connection, change::DeleteBank{.id = id});
}

TextResult<std::string> run_tag_rename(Connection& connection, const CliArgs&, Arguments command_args) {
  const std::int64_t id = QS_TRY(parse_id_argument(argument_at(command_args, 0), "a tag id"));
  std::string name = QS_TRY(positional_argument(command_args, 1, "a tag name"));
  return change_then_overview(connection, change::RenameTag{.id = id, .name = std::move(name)});
}

// Deleting a tag reaches beyond the tag itself, so it needs --yes, while renaming one does not.
TextResult<std::string> run_tag_delete(Connection& connection, const CliArgs& args, Arguments command_args) {
  QS_TRY(require_yes(args, "remove a tag from every prompt"));
  const std::int64_t id = QS_TRY(parse_id_argument(argument_at(command_args, 0), "a tag id"));
  return change_then_overview(connection, change::DeleteTag{.id = id});
}

TextResult<std::string> run_type_create(Connection& connection, const CliArgs&, Arguments command_args) {
  std::string name = QS_TRY(positional_argument(command_args, 0, "a type name"));
  std::string icon = QS_TRY(positional_argument(command_args, 1, "an icon name"));
  return change_then_overview(connection, change::CreatePromptType{.name = std::move(name), .icon = std::move(icon)});
}

// The change carries name and icon together, so a caller who wants to alter one passes the other
// again as it stands.
TextResult<std::string> run_type_update(Connection& connection, const CliArgs&, Arguments command_args) {
  const std::int64_t id = QS_TRY(parse_id_argument(argument_at(command_args, 0), "a type id"));
  std::string name = QS_TRY(positional_argument(command_args, 1, "a type name"));
  std::string icon = QS_TRY(positional_argument(command_args, 2, "an icon name"));
  return change_then_overview(connection,
                              change::UpdatePromptType{.id = id, .name = std::move(name), .icon = std::move(icon)});
}

// An enum rather than a bool, so that each table row reads by itself.
enum class Writes { No, Yes };

struct Command {
  std::string_view name;
  TextResult<std::string> (*run)(Connection&, const CliArgs&, Arguments);
  Writes writes;  // its answer comes after a committed change
};

// The names are matched exactly, case included. The array size must equal the number of rows: too
// small does not compile, while too large leaves entries with an empty name and a null function
// that a lookup for an empty command would find.
constexpr std::array<Command, 12> kCommands{{
    {"overview", run_overview, Writes::No},
    {"list", run_list, Writes::No},
    {"get", run_get, Writes::No},
    {"save", run_save, Writes::Yes},
    {"delete-prompt", run_delete_prompt, Writes::Yes},
    {"bank-create", run_bank_create, Writes::Yes},
    {"bank-rename", run_bank_rename, Writes::Yes},
    {"bank-delete", run_bank_delete, Writes::Yes},
    {"tag-rename", run_tag_rename, Writes::Yes},
    {"tag-delete", run_tag_delete, Writes::Yes},
    {"type-create", run_type_create, Writes::Yes},
    {"type-update", run_type_update, Writes::Yes},
}};

// True when the opening failed at looking at the path: it counts as no library there, but a
// loop of links, which is named.
bool found_no_file(const LibraryError& error) {
  // get_if gives null when the error holds another alternative, so failures of other kinds keep
  // their own message.
  const auto* looked = std::get_if<FilesystemError>(&error.value);
  return looked != nullptr && looked->code != ELOOP;
}

// The library file as an existing one; the command line never makes one, not even when the file
// goes between a look at the path and the opening.
TextResult<Connection> open_existing_library(const std::string& path) {
  // The outcome is judged from the opening itself, not from an earlier check, so there is no gap
  // in which the file could come or go unnoticed.
  auto opened = open_library(path, LibraryCreation::Never);
  if (!opened && found_no_file(opened.error()))
    return std::unexpected("There is no library at " + shown_path(path) + ".");
  return with_display_text(std::move(opened));
}

// Returns the exit status: 0 only once the whole answer has been written, 1 for a failed command
// or a failed write.
int run_cli_once(Arguments args) {
  // Set before the first write, and it holds for the whole process, so the error messages to
  // standard error are covered too.
  std::signal(SIGPIPE, SIG_IGN);
  TextResult<CliAnswer> answer = run_cli_command(args);
  std::string message;
  if (answer) {
    std::string line = std::move(answer->json);
    line += '\n';
    // A closed pipe is EPIPE here, not a signal.
    const auto written = write_all(STDOUT_FILENO, line);
    if (written) return 0;
    // Said so that a caller who would run the change again to get its answer does not.
    const std::string_view lead = answer->saved_change ? "The change was saved, but its answer could not be written: "
                                                       : "Could not write the answer: ";
    // The system's error text follows the lead, so the reader learns both what became of the
    // change and why the write failed.
    message = std::string(lead) + os_error_text(written.error());
  } else {
    message = std::move(answer).error();
  }
  (void)write_all(STDERR_FILENO, "error: " + message + "\n");
  // Status 1 alone does not say whether a change was saved; only the message does. A failed write
  // to standard error is ignored, as there is nowhere left to report it.
  return 1;
}

}  // namespace

// The connection lives only in here, so it is closed before anything is written.
TextResult<CliAnswer> run_cli_command(std::span<const std::string> raw_args) {
  // The checks run in a fixed order: argument syntax, --library, opening the file, then the
  // command. With a missing library and an unknown command together, the message is therefore
  // about the library.
  const CliArgs args = QS_TRY(parse_cli_args(raw_args));
  const auto library = args.options.find("--library");
  if (library == args.options.end()) {
    return std::unexpected("--library PATH is required.\n" + std::string(usage_text()));
  }
  Connection connection = QS_TRY(open_existing_library(library->second));

  // This must precede front() and the later subspan(1), as both need at least one positional.
  if (args.positionals.empty()) return std::unexpected(std::string(usage_text()));
  const std::string& name = args.positionals.front();
  const auto command = std::ranges::find(kCommands, name, &Command::name);
  if (command == kCommands.end()) {
    return std::unexpected("Unknown command " + name + ".\n" + std::string(usage_text()));
  }
  // subspan(1) drops the command's name: for `bank-rename 4 Work` the function sees "4" at index 0
  // and "Work" at index 1. The span borrows from args, which outlives the call.
  std::string json = QS_TRY(command->run(connection, args, Arguments(args.positionals).subspan(1)));
  // Reached only when the command succeeded, so the flag is never set for a change that failed.
  return CliAnswer{std::move(json), command->writes == Writes::Yes};
}

// Does not return to its caller. The status starts at 1 so that the paths through the handlers,
// which do not set it, still report failure.
void run_cli(std::span<const std::string> args) {
  // Running out of memory is the one failure that arrives as an exception (from the standard
  // library and the JSON writer); by the time it is caught every transaction has rolled back.
  int status = 1;
  try {
    status = run_cli_once(args);
  } catch (const std::bad_alloc&) {
    (void)write_all(STDERR_FILENO, "error: out of memory\n");
  } catch (const std::length_error&) {
    (void)write_all(STDERR_FILENO, "error: out of memory\n");
  }
  // std::exit does not destroy local objects of the functions still running, so it is called here,
  // after run_cli_once and everything it held are gone.
  std::exit(status);
}

}  // namespace qs
