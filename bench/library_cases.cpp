#include "library_cases.h"

#include "library/apply_change.h"
#include "library/compose_draft.h"
#include "library/json_output.h"
#include "library/snapshot_read.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace qs {

namespace {

LibResult<CaseRun> prepare_read(Connection& connection, const std::string&, std::int64_t) {
  return CaseRun([&connection]() -> LibResult<std::size_t> {
    QS_TRY(read_library_in_transaction(connection));
    return 0;
  });
}

LibResult<CaseRun> prepare_write(Connection& connection, const std::string&, std::int64_t) {
  auto snapshot = std::make_shared<LibrarySnapshot>(QS_TRY(read_library_in_transaction(connection)));
  return CaseRun([snapshot]() -> LibResult<std::size_t> { return write_library_json(*snapshot).size(); });
}

// What the desktop does for the page's load: the snapshot read and written as its answer.
LibResult<CaseRun> prepare_read_and_write(Connection& connection, const std::string&, std::int64_t) {
  return CaseRun([&connection]() -> LibResult<std::size_t> {
    return write_library_json(QS_TRY(read_library_in_transaction(connection))).size();
  });
}

// What the sqlite3 shell takes to write the tables that the snapshot reads as JSON.
LibResult<CaseRun> prepare_shell_dump(Connection&, const std::string& path, std::int64_t) {
  std::string command =
      "sqlite3 -json '" + path +
      "' 'SELECT * FROM preferences; SELECT * FROM collapsed_groups; SELECT * FROM expanded_prompts;"
      " SELECT * FROM banks; SELECT * FROM tags; SELECT * FROM prompt_types; SELECT * FROM preference_prompt_types;"
      " SELECT * FROM prompts; SELECT * FROM blocks; SELECT * FROM block_options; SELECT * FROM block_choices;"
      " SELECT * FROM prompt_tags;' > /dev/null";
  return CaseRun([command = std::move(command)]() -> LibResult<std::size_t> {
    if (std::system(command.c_str()) != 0) return invalid("The sqlite3 shell failed.");
    return 0;
  });
}

// Copying a prompt, a different one each run: the write transaction with its arm, the fresh
// snapshot and the commit. The answer's JSON costs what WriteLibraryJson measures.
LibResult<CaseRun> prepare_record_copy(Connection& connection, const std::string&, std::int64_t prompts) {
  return CaseRun([&connection, prompts, prompt_id = std::int64_t{0}]() mutable -> LibResult<std::size_t> {
    prompt_id = prompt_id % prompts + 1;
    QS_TRY(apply_change(connection, change::RecordCopy{prompt_id}, FollowSelection::Yes));
    return 0;
  });
}

// The change's own part of a copy, without the snapshot that every change answers.
LibResult<CaseRun> prepare_record_copy_alone(Connection& connection, const std::string&, std::int64_t prompts) {
  return CaseRun([&connection, prompts, prompt_id = std::int64_t{0}]() mutable -> LibResult<std::size_t> {
    prompt_id = prompt_id % prompts + 1;
    Transaction transaction = QS_TRY(Transaction::begin(connection, Transaction::Kind::Immediate));
    QS_TRY(run_change(connection, change::RecordCopy{prompt_id}, FollowSelection::Yes));
    QS_TRY(transaction.commit());
    return 0;
  });
}

// The prompt editor's save of the prompt in the middle, its name changed each run: the merge with
// what the editor opened, the arm, the fresh snapshot and the commit.
LibResult<CaseRun> prepare_editor_save(Connection& connection, const std::string&, std::int64_t prompts) {
  const LibrarySnapshot snapshot = QS_TRY(read_library_in_transaction(connection));
  const auto found = std::ranges::find(snapshot.prompts, prompts / 2, &Prompt::id);
  if (found == snapshot.prompts.end()) return invalid("The generated library has no prompt in the middle.");
  const Prompt& prompt = *found;
  change::SavePrompt save{prompt.id,   prompt.bank_id, prompt.prompt_type_id, prompt.flagged,
                          prompt.name, prompt.text,    prompt.blocks,         {},
                          std::nullopt};
  OpenedPrompt opened{
      PromptVersion{prompt.bank_id, prompt.prompt_type_id, prompt.flagged, prompt.name, prompt.text, prompt.blocks, {}},
      prompt.created_at,
      {},
      prompt.tag_ids};
  for (const std::int64_t id : prompt.tag_ids) {
    const auto tag = std::ranges::find(snapshot.tags, id, &Tag::id);
    if (tag != snapshot.tags.end()) save.tag_names.push_back(tag->name);
  }
  opened.prompt->tag_names = save.tag_names;
  return CaseRun([&connection, save = std::move(save), opened = std::move(opened)]() mutable -> LibResult<std::size_t> {
    save.name = opened.prompt->name == "Edited" ? "Edited again" : "Edited";
    save.opened = opened;
    if (!QS_TRY(apply_change(connection, save, FollowSelection::Yes)).prompt_id)
      return invalid("The editor's save was not stored.");
    opened.prompt->name = save.name;
    return 0;
  });
}

// The editor's preview: a draft with two blocks of its own and markers of shared blocks.
LibResult<CaseRun> prepare_compose_draft(Connection& connection, const std::string&, std::int64_t) {
  return CaseRun([&connection]() -> LibResult<std::size_t> {
    static const std::string text =
        "Write a {{tone}} note for the {{persona}} reader.\n\n{{style}}\n\nKeep it {{length}} and {{draft}}.\n";
    static const std::vector<Block> blocks{
        {std::nullopt, "tone", BlockMode::One, false, {{11, "", "warm", false}, {12, "", "formal", false}}},
        {std::nullopt, "draft", BlockMode::Many, false, {{13, "", "short", false}, {14, "", "plain", false}}}};
    static const std::vector<std::int64_t> chosen{11, 13, 14, 1, 2};
    QS_TRY(compose_draft_text(connection, text, blocks, chosen));
    return 0;
  });
}

constexpr LibraryCase kCases[] = {
    {"ReadLibrary", BankSelection::None, prepare_read},
    {"WriteLibraryJson", BankSelection::None, prepare_write},
    {"ReadAndWriteLibrary", BankSelection::None, prepare_read_and_write},
    {"SqliteShellJsonDump", BankSelection::None, prepare_shell_dump},
    {"ApplyRecordCopy", BankSelection::None, prepare_record_copy},
    {"ApplyRecordCopyBankSelected", BankSelection::First, prepare_record_copy},
    {"RecordCopyWithoutRead", BankSelection::None, prepare_record_copy_alone},
    {"ComposeDraft", BankSelection::None, prepare_compose_draft},
    {"ApplyEditorSave", BankSelection::None, prepare_editor_save},
};

}  // namespace

std::span<const LibraryCase> library_cases() { return kCases; }

const LibraryCase* find_library_case(std::string_view name) {
  const auto found = std::ranges::find(kCases, name, &LibraryCase::name);
  return found != std::end(kCases) ? found : nullptr;
}

}  // namespace qs
