#include "agent_skill/skill_template.h"

namespace qs {

namespace {

constexpr std::string_view kTemplate = R"md(---
name: {{NAME}}
description: Read and manage the user's local {{APP}} prompt library (prompts, composition options, banks, types, tags, flags) through its command line. Use when the user asks to find, add, edit, organise or delete saved prompts in quillstacks.
---

# {{APP}} prompt library

{{APP}} is a private desktop app that stores reusable prompts in a local SQLite library.
Manage it only through the command below. It applies the same rules as the app, and the
open app refreshes within about a second. Never open or edit the SQLite file yourself.

```
{{COMMAND}} <command>
```

Output is one line of JSON. Errors go to stderr with exit code 1. The app does not need
to be running. In Windows PowerShell start the line with `& `.

## Data model

- A bank is a named collection. Every prompt belongs to exactly one bank.
- A prompt has an optional name (when it is empty, the app shows the first line of its text),
  a text, an optional type, a flag, tags and blocks. The text is a template: each marker of
  the form `{{key}}` is filled from the block with that key when the prompt is copied.
- A block has a `key`, a `mode` and ordered `options`; each option has a `name`, a `text` and
  a `flagged` mark. The modes:
  - `one`: the owner chooses at most one option.
  - `many`: any combination, joined by a space inline, or one per line when the marker
    stands alone on its line.
  - `fixed`: exactly one option, whose text is always inserted.
- A block belongs to its prompt, or is shared (`"shared": true`): a shared block lives in the
  library, and any prompt uses it by writing its marker. Shared keys are unique, and a
  prompt's own block cannot take a shared key.
- A marker with nothing chosen is removed together with the space or empty line it leaves.
- `get` shows `composed` (the exact text that copying gives now) and `chosenOptionIds`. The
  owner chooses options in the app; the command line does not change choices.
- The flag is a plain on/off star whose meaning is the owner's. Do not set or clear flags
  unless asked.
- A type is an optional category with a name and an icon; a library has up to 10 types.
- Tags are free labels shared by the whole library: at most 20, names unique ignoring case,
  created by naming them on a prompt and deleted automatically when no prompt uses them.

Text is stored exactly, leading and trailing white space and line breaks included. Do not
trim, re-wrap or tidy a prompt unless asked.

## Commands

| Command | Result |
| --- | --- |
| `overview` | `banks`, `types`, `tags` with ids and counts, and `sharedBlocks`. Run this first. |
| `list [--bank B] [--type T] [--search S] [--flagged]` | prompts without their text: id, label, bank, type, flagged, tags, block count |
| `get ID` | the full prompt: text, its blocks, the shared blocks it uses, `composed`, tags |
| `save JSON` or `save -` | create or update a prompt, returns it in full |
| `delete-prompt ID --yes` | delete a prompt |
| `bank-create NAME`, `bank-rename ID NAME` | manage banks |
| `bank-delete ID --yes` | delete a bank **and every prompt in it** |
| `tag-rename ID NAME`, `tag-delete ID --yes` | rename a tag, or remove it from every prompt |
| `type-create NAME ICON`, `type-update ID NAME ICON` | manage types |

B and T accept an id or a name (case-insensitive). `--search S` finds S, ignoring case, in
names, texts, composed texts and tag names; `list` always covers the whole library.

### Saving

`save` takes one JSON object. To create a prompt, give `bank` and `text`. To update one, give
`id` and only the fields to change: every field left out keeps its saved value.

```json
{
  "id": 1,
  "bank": "Personal",
  "name": "Explain code",
  "text": "Explain what this code does in {{length}}.",
  "type": "Code",
  "flagged": false,
  "tags": ["code", "review"],
  "blocks": [{"key": "length", "mode": "one", "options": [
    {"name": "Short", "text": "two sentences"}]}]
}
```

- `tags` and `blocks` replace the whole list: to add one, `get` the prompt first and send the
  old entries too. Every marker in the text needs a block in the request or a shared block,
  and every block sent must occur in the text as its marker.
- Send each option again with the `id` that `get` showed: an option sent without `id` is new,
  and the owner's choice of the old one is lost. A block sent without `id` reuses the
  prompt's block (or, marked shared, the shared block) with the same key.
- A shared block is edited by sending it, with `"shared": true`, in a prompt that uses it;
  the change applies to every prompt that uses it.
- `type` is a type name or id; an empty string removes the type.
- Send text with several lines or many quotation marks on standard input, where the shell
  cannot alter it (quote the word of a here-document: `<<'EOF'`):
  `echo '<json>' | {{COMMAND}} save -` (use a here-document in POSIX shells).

### Type icons

`file-text` (General), `code-2`, `video`, `image`, `chef-hat`, `book-open`, `pen-line`,
`briefcase`, `graduation-cap`, `lightbulb`, `palette`, `camera`, `music`, `gamepad-2`,
`heart-pulse`, `dumbbell`, `plane`, `megaphone`, `wrench`, `sparkles`.

## Rules

1. **Ask the owner before anything destructive.** `delete-prompt`, `bank-delete` and
   `tag-delete` refuse to run without `--yes`; only add it after the owner has agreed to
   that specific deletion. Deleting a bank deletes all of its prompts and cannot be undone.
2. Before changing existing prompts in bulk, `list` them and tell the owner what will change.
3. Prefer updating a prompt over creating a near-duplicate; `list --search` first.
4. Stay inside what was asked. Do not rename tags, reorganise banks or flag prompts on your
   own initiative.
5. If a command fails, read the message and fix the input. Do not work around the CLI by
   touching the database file.
)md";

}  // namespace

std::string_view skill_template() { return kTemplate; }

}  // namespace qs
