/*
 * Carries out a save: it obtains the JSON text, merges its fields over the stored prompt and
 * applies the result as one change. read_json_argument supplies the text, save_from_json parses it
 * before using the connection, and merge_save then runs as a callback of apply_cli_change to build
 * the SavePrompt. A sent value wins over the saved prompt's value; a new prompt fails without a
 * bank or a text. The answer is read back through the connection by the id that the change
 * returned.
 */
#include "cli/save_command.h"

#include "cli/cli_args.h"
#include "cli/cli_library.h"
#include "cli/cli_text.h"
#include "cli/read_commands.h"
#include "cli/save_args.h"
#include "composition/block_keys.h"
#include "composition/unicode_text.h"
#include "library/block_rows.h"
#include "library/change.h"
#include "library/library_error.h"
#include "library/names_read.h"
#include "library/prompt_read.h"
#include "library/record_rows.h"
#include "platform/fd_io.h"
#include "platform/os_error.h"
#include "platform/text_result.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

namespace qs {

namespace {

// Far above any prompt, and a bound on what an endless input (a device, a runaway pipe) can take.
constexpr std::size_t kMaxInputBytes = std::size_t{256} << 20;

TextResult<std::string> read_all_input(int fd) {
  auto read = read_to_end(fd, kMaxInputBytes);
  // EFBIG is the sign of input over the limit, 256 << 20 = 268,435,456 bytes, and gets its own
  // message.
  if (!read && read.error() == EFBIG) return std::unexpected(std::string("The input is larger than 256 MiB."));
  // No standard input at all reads as empty.
  if (!read && read.error() != EBADF) return std::unexpected("Could not read stdin: " + os_error_text(read.error()));
  const std::string text = read ? std::move(*read) : std::string();
  if (!is_valid_utf8(text))
    return std::unexpected(std::string("Could not read stdin: stream did not contain valid UTF-8"));
  return text;
}

}  // namespace

TextResult<std::string> read_json_argument(const std::string* argument, int input_fd) {
  if (argument == nullptr) return std::unexpected(missing_argument_message("a JSON object"));
  if (*argument == "-") return read_all_input(input_fd);
  return *argument;
}

std::vector<Block> reuse_block_ids_by_key(std::vector<Block> blocks, std::span<const Block> shared_blocks,
                                          const Prompt* saved) {
  const auto same_key = [](const Block& block) {
    return [&block](const Block& other) { return block_keys_equal(other.key, block.key); };
  };
  for (Block& block : blocks) {
    if (block.id) continue;
    if (block.shared) {
      // A shared block is matched only against shared blocks and an own one only against the saved
      // prompt, so an equal key in the other group does not count. Keys compare trimmed and
      // lower-cased: " Tone " takes the id of "tone". Without a match the id stays absent, which
      // marks a block not saved yet.
      const auto match = std::ranges::find_if(shared_blocks, same_key(block));
      if (match != shared_blocks.end()) block.id = match->id;
    } else if (saved != nullptr) {
      const auto match = std::ranges::find_if(saved->blocks, same_key(block));
      if (match != saved->blocks.end()) block.id = match->id;
    }
  }
  return blocks;
}

namespace {

// The savePrompt change that the input and the saved prompt make. It runs inside the change's
// write transaction: what it reads stays as it was until the change is written.
TextResult<Change> merge_save(Connection& connection, SaveArgs args) {
  std::optional<PromptReading> saved;
  if (args.id) {
    saved = QS_TRY(with_display_text(read_prompt(connection, *args.id)));
    // An id that names no prompt is an error; it never falls through to creating one.
    if (!saved) return std::unexpected(no_prompt_message(*args.id));
  }
  // Points into saved, so saved->prompt must stay intact below; the later moves take only its
  // neighbours shared_blocks and tag_names.
  const Prompt* prompt = saved ? &saved->prompt : nullptr;

  change::SavePrompt change;
  change.id = args.id;
  if (args.bank) {
    const std::vector<NamedId> banks = QS_TRY(with_display_text(read_bank_names(connection)));
    change.bank_id = QS_TRY(id_by_id_or_name<NamedId>("bank", banks, *args.bank));
  } else if (prompt != nullptr) {
    change.bank_id = prompt->bank_id;
  } else {
    return std::unexpected(std::string("A new prompt needs \"bank\" (a bank name or id)."));
  }

  if (args.text) {
    change.text = std::move(*args.text);
  } else if (prompt != nullptr) {
    change.text = prompt->text;
  } else {
    return std::unexpected(std::string("A new prompt needs \"text\"."));
  }

  if (args.type) {
    // A blank type differs from a missing one: "" skips both the lookup and the saved type,
    // leaving the field as a new SavePrompt has it.
    if (!is_blank(*args.type)) {
      const std::vector<PromptType> types = QS_TRY(with_display_text(read_prompt_types(connection)));
      change.prompt_type_id = QS_TRY(id_by_id_or_name<PromptType>("prompt type", types, *args.type));
    }
  } else if (prompt != nullptr) {
    change.prompt_type_id = prompt->prompt_type_id;
  }

  // A sent list replaces the saved one whole, so [] gives the change no blocks while null keeps
  // the saved ones.
  if (args.blocks) {
    std::vector<Block> shared_blocks;
    if (saved) {
      shared_blocks = std::move(saved->shared_blocks);
    } else {
      for (OwnedBlock& owned : QS_TRY(with_display_text(read_shared_and_own_blocks(connection, std::nullopt)))) {
        shared_blocks.push_back(std::move(owned.block));
      }
    }
    change.blocks = reuse_block_ids_by_key(std::move(*args.blocks), shared_blocks, prompt);
  } else if (prompt != nullptr) {
    change.blocks = prompt->blocks;
  }
  // Sending false overrides a saved true, as value_or falls back only when the field is absent.
  change.flagged = args.flagged.value_or(prompt != nullptr && prompt->flagged);
  if (args.name) {
    change.name = std::move(*args.name);
  } else if (prompt != nullptr) {
    change.name = prompt->name;
  }
  if (args.tags) {
    change.tag_names = std::move(*args.tags);
  } else if (saved) {
    change.tag_names = sort_names_ci(std::move(saved->tag_names));
  }
  return change;
}

}  // namespace

TextResult<std::string> save_from_json(Connection& connection, std::string json_text) {
  auto read = read_save_args(json_text);
  // Swapping with an empty temporary lets go of the buffer, which clear would not promise;
  // SaveArgs owns its strings, so none of them points into it.
  std::string().swap(json_text);  // what was read from it holds all that is needed
  if (!read) return std::unexpected("Invalid prompt JSON: " + read.error());
  // The first callback moves the arguments out of read, so it is good for one call only.
  return apply_cli_change(
      connection, [&] { return merge_save(connection, std::move(*read)); },
      [&](std::optional<std::int64_t> prompt_id) -> TextResult<std::string> {
        if (!prompt_id) return std::unexpected(std::string("The library did not return the saved prompt."));
        return print_prompt(QS_TRY(read_cli_prompt(connection, *prompt_id)));
      });
}

}  // namespace qs
