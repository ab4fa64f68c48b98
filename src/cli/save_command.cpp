#include "cli/save_command.h"

#include "cli/cli_args.h"
#include "cli/cli_library.h"
#include "cli/read_commands.h"
#include "cli/save_args.h"
#include "composition/block_keys.h"
#include "composition/unicode_text.h"
#include "library/change.h"
#include "library/library_error.h"
#include "platform/os_error.h"
#include "platform/fd_io.h"


#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

namespace qs {

namespace {

// Far above any prompt, and a bound on what an endless input (a device, a runaway pipe) can take.
constexpr std::size_t kMaxInputBytes = std::size_t{256} << 20;

std::expected<std::string, std::string> read_all_input(int fd) {
  auto read = read_to_end(fd, kMaxInputBytes);
  if (!read && read.error() == EFBIG) return std::unexpected(std::string("The input is larger than 256 MiB."));
  // No standard input at all reads as empty.
  if (!read && read.error() != EBADF) return std::unexpected("Could not read stdin: " + os_error_text(read.error()));
  const std::string text = read ? std::move(*read) : std::string();
  if (!is_valid_utf8(text)) return std::unexpected(std::string("Could not read stdin: stream did not contain valid UTF-8"));
  return text;
}

}  // namespace

std::expected<std::string, std::string> read_json_argument(const std::string* argument, int input_fd) {
  if (argument == nullptr) return std::unexpected(missing_argument_message("a JSON object"));
  if (*argument == "-") return read_all_input(input_fd);
  return *argument;
}

std::vector<Block> reuse_block_ids_by_key(std::vector<Block> blocks, std::span<const SharedBlock> shared_blocks,
                                          const Prompt* saved) {
  for (Block& block : blocks) {
    if (block.id) continue;
    if (block.shared) {
      const auto match = std::ranges::find_if(shared_blocks, [&](const SharedBlock& s) { return block_keys_equal(s.block.key, block.key); });
      if (match != shared_blocks.end()) block.id = match->block.id;
    } else if (saved != nullptr) {
      const auto match = std::ranges::find_if(saved->blocks, [&](const Block& own) { return block_keys_equal(own.key, block.key); });
      if (match != saved->blocks.end()) block.id = match->id;
    }
  }
  return blocks;
}

std::expected<std::int64_t, std::string> save_from_json(Connection& connection, std::string json_text) {
  auto read = read_save_args(json_text);
  std::string().swap(json_text);  // what was read from it holds all that is needed
  if (!read) return std::unexpected("Invalid prompt JSON: " + read.error());
  SaveArgs args = std::move(*read);
  const LibrarySnapshot snapshot = QS_TRY(load_cli_snapshot(connection));

  const Prompt* saved = nullptr;
  if (args.id) saved = QS_TRY(find_prompt(snapshot, *args.id));

  change::SavePrompt change;
  change.id = args.id;
  if (args.bank) {
    change.bank_id = QS_TRY(id_by_id_or_name<Bank>("bank", snapshot.banks, *args.bank));
  } else if (saved != nullptr) {
    change.bank_id = saved->bank_id;
  } else {
    return std::unexpected(std::string("A new prompt needs \"bank\" (a bank name or id)."));
  }

  if (args.text) {
    change.text = std::move(*args.text);
  } else if (saved != nullptr) {
    change.text = saved->text;
  } else {
    return std::unexpected(std::string("A new prompt needs \"text\"."));
  }

  if (args.type) {
    if (!is_blank(*args.type)) {
      change.prompt_type_id = QS_TRY(id_by_id_or_name<PromptType>("prompt type", snapshot.prompt_types, *args.type));
    }
  } else if (saved != nullptr) {
    change.prompt_type_id = saved->prompt_type_id;
  }

  if (args.blocks) {
    change.blocks = reuse_block_ids_by_key(std::move(*args.blocks), snapshot.shared_blocks, saved);
  } else if (saved != nullptr) {
    change.blocks = saved->blocks;
  }
  change.flagged = args.flagged.value_or(saved != nullptr && saved->flagged);
  if (args.name) {
    change.name = std::move(*args.name);
  } else if (saved != nullptr) {
    change.name = saved->name;
  }
  if (args.tags) {
    change.tag_names = std::move(*args.tags);
  } else if (saved != nullptr) {
    change.tag_names = tag_names_of(saved->tag_ids, cli_lookup_maps(snapshot).tags);
  }

  const std::optional<std::int64_t> prompt_id = QS_TRY(apply_cli_change(connection, std::move(change)));
  if (!prompt_id) return std::unexpected(std::string("The library did not return the saved prompt."));
  return *prompt_id;
}

}  // namespace qs
