"""The prompt editor end to end: prompts written and changed in the panel, each flow checked in the
library through the command line."""

import subprocess
import unittest

from harness import wait_for
from manage_view_test import ManageCase
from page import HOLD_OUTSIDE_CHANGES, RELEASE_OUTSIDE_CHANGES
from page_case import FOCUSED_BORDER


class EditorCase(ManageCase):
    def get(self, prompt_id):
        return self.cli("get", str(prompt_id))

    def only_prompt(self):
        prompts = self.cli("list")["prompts"]
        self.assertEqual(len(prompts), 1)
        return self.get(prompts[0]["id"])

    def value(self, role, name):
        return self.page.run("return arguments[0].value", self.page.find(role, name))

    def wait_value(self, role, name, expected):
        wait_for(lambda: self.value(role, name) == expected, what=f"{expected!r} in the {role} {name!r}")

    def crumb(self):
        return self.page.texts(".editor-crumb")[0]

    def type_text(self, text):
        """Types at the end of the prompt text, as the keyboard does."""
        area = self.page.find("textbox", "Prompt text")
        self.page.run("arguments[0].focus(); arguments[0].setSelectionRange(1e9, 1e9)", area)
        self.page.driver.send_keys(area, text)

    def saved_toast(self):
        self.page.wait_text(".feedback-toast", "Prompt saved")

    def show_manage(self):
        self.page.click("button", "Manage")
        self.wait_class("main.workspace.mode-manage")
        self.wait_for_the_window_laid_out()


class WritingTest(EditorCase):
    def test_a_prompt_written_changed_shared_and_deleted(self):
        page = self.start()
        self.show_manage()
        page.click("button", "New prompt", within=".management-detail-empty")
        page.find("textbox", "Prompt text")
        self.assertEqual(self.crumb(), "PersonalNew prompt")
        self.assertEqual(page.focused_name(), "Prompt text")
        self.assertEqual(self.save_lack(), ["Enter some prompt text before saving.", True])

        # A marker without a block gives a new, open block; options and a tag, then Save.
        page.fill("textbox", "Name", "Reply")
        self.type_text("Write in a {{tone}} voice.")
        page.find("button", "Close tone")
        self.assertEqual(page.texts(".template-backdrop mark"), ["{{tone}}"])
        self.assertEqual(self.save_lack(), [None, False])
        # With the keys: Add option puts the focus in the new option's text, where the spaces of
        # what is typed next go.
        page.tab_to("Add option")
        page.key("space")
        wait_for(lambda: page.focused_name() == "Option 1 text", what="the new option's text focused")
        self.assertEqual(self.save_lack(), ["Enter some text for every block option.", True])
        self.screenshot("editor-option-lacking-light")
        page.key(*"warm", "space", *"and", "space", *"kind")
        self.wait_value("textbox", "Option 1 text", "warm and kind")
        self.assertEqual(page.find_all("textbox", "Option 2 text"), [])
        self.assertEqual(self.save_lack(), [None, False])
        page.click("button", "Add option")
        page.fill("textbox", "Option 2 text", "dry")
        for name in ("Name", "Prompt text", "Block name", "Option 1 name", "Option 2 text"):
            self.assertEqual(page.focused_border("textbox", name), FOCUSED_BORDER["light"], name)
        self.screenshot("editor-option-focused-light")
        page.fill("combobox", "Add tag", "mail")
        page.key("Return")
        page.find("button", "Remove tag mail")
        self.assertEqual(self.crumb(), "PersonalNew promptUnsaved changes")
        self.screenshot("editor-typed-light")
        page.click("button", "Save")
        self.saved_toast()
        saved = self.only_prompt()
        self.assertEqual((saved["name"], saved["text"], saved["tags"]), ("Reply", "Write in a {{tone}} voice.", ["mail"]))
        self.assertEqual([(b["key"], b["mode"], [o["text"] for o in b["options"]]) for b in saved["blocks"]],
                         [("tone", "one", ["warm and kind", "dry"])])
        wait_for(lambda: self.crumb() == "PersonalReply0 copies", what="the prompt shown as saved")

        # Opened again from the list, it shows no unsaved mark.
        page.click("button", "Cancel")
        page.find("heading", "No prompt open")
        self.open_listed("Reply")
        self.wait_value("textbox", "Name", "Reply")
        self.assertEqual(self.crumb(), "PersonalReply0 copies")

        # Renaming the block rewrites its marker; switching it to fixed keeps its first text.
        page.click("button", "toneOneOption 1 · Option 2")
        page.fill("textbox", "Block name", "voice")
        page.key("Return")
        self.wait_value("textbox", "Prompt text", "Write in a {{voice}} voice.")
        page.click("button", "Fixed", within=".block-item")
        self.wait_value("textbox", "Block text", "warm and kind")
        page.click("button", "Save")
        wait_for(lambda: self.only_prompt()["text"] == "Write in a {{voice}} voice.", what="the rename stored")
        self.assertEqual([(b["key"], b["mode"], [o["text"] for o in b["options"]]) for b in self.only_prompt()["blocks"]],
                         [("voice", "fixed", ["warm and kind"])])

        # A new block, made fixed and shared, goes to the library's shared blocks.
        self.type_text(" {{sign}}")
        page.click("button", "Close voice")
        page.find("button", "Close sign")
        page.click("button", "Fixed", within=".block-item[data-open]")
        self.assertEqual(self.save_lack(), ["Enter some text for every fixed block.", True])
        page.fill("textbox", "Block text", "Best, Ann")
        page.click("button", "Share")
        page.find("button", "Close sign")
        self.assertEqual(page.texts(".block-item[data-open] .block-shared"), ["sign. Editing it here changes it everywhere."])
        page.click("button", "Save")
        wait_for(lambda: [b["key"] for b in self.cli("overview")["sharedBlocks"]] == ["sign"], what="the block shared")
        saved = self.only_prompt()
        self.assertEqual([b["key"] for b in saved["blocks"]], ["voice"])
        self.assertEqual([(b["key"], [o["text"] for o in b["options"]]) for b in saved["sharedBlocksUsed"]],
                         [("sign", ["Best, Ann"])])

        # The preview composes the draft as copying would.
        page.click("tab", "Preview")
        page.wait_text(".compose-preview", "Write in a warm and kind voice. Best, Ann")
        self.screenshot("editor-preview-light")
        self.type_text("!")
        page.wait_text(".compose-preview", "Write in a warm and kind voice. Best, Ann!")

        # Insert block puts a new block's marker at the cursor; closing with it unsaved asks first.
        page.click("tab", "Blocks2")
        area = page.find("textbox", "Prompt text")
        page.run("arguments[0].focus(); arguments[0].setSelectionRange(6, 6)", area)
        page.click("button", "Insert a block at the cursor")
        page.click("option", "New block")
        self.wait_value("textbox", "Prompt text", "Write {{block}}in a {{voice}} voice. {{sign}}!")
        wait_for(lambda: page.run("return document.activeElement.selectionStart") == 15, what="the caret after the marker")
        page.find("button", "Close block")
        page.click("button", "Cancel")
        page.find("dialog", "Discard prompt changes?")
        self.screenshot("editor-discard-light")
        page.click("button", "Cancel", within="dialog")
        page.wait_gone("dialog")
        self.assertIn("Unsaved changes", self.crumb())
        page.click("button", "Cancel")
        page.click("button", "Discard changes")
        page.find("heading", "No prompt open")
        self.assertEqual(self.only_prompt()["text"], "Write in a {{voice}} voice. {{sign}}")

        # Deleting from the editor asks, deletes the prompt and keeps the shared block.
        self.open_listed("Reply")
        page.click("button", "Delete", within=".editor-footer")
        page.find("dialog", "Delete “Reply”?")
        page.click("button", "Delete", within="dialog")
        page.find("heading", "No prompt open")
        self.assertEqual(self.cli("list")["prompts"], [])
        self.assertEqual([b["key"] for b in self.cli("overview")["sharedBlocks"]], ["sign"])


class RefusalAndLayoutTest(EditorCase):
    def fields_width(self):
        return self.page.run("return document.querySelector('.editor-fields').getBoundingClientRect().width")

    def two_columns(self):
        return self.page.run("return getComputedStyle(document.querySelector('.editor-body')).display") == "grid"

    def set_fields_width(self, width):
        """Sizes the window so that the editor's fields are `width` page pixels wide."""
        window = self.program.window_id()
        for _ in range(3):
            missing = width - self.fields_width()
            if missing == 0:
                return
            inner = self.page.run("return [window.innerWidth, window.innerHeight]")
            self.desktop.x11("xdotool", "windowsize", "--sync", window, str(round(inner[0] + missing)), str(inner[1]))
            wait_for(lambda: self.page.run("return window.innerWidth") == round(inner[0] + missing),
                     what="the window resized")
        self.assertEqual(self.fields_width(), width)

    def test_from_use_a_refused_save_and_the_two_column_switch(self):
        page = self.start()
        tags = [f"t{n}" for n in range(1, 20)]
        self.save(bank="Personal", name="Other", text="Other", tags=["t20"])
        saved = self.save(bank="Personal", name="Tagged", text="Uses {{length}}", tags=tags,
                          blocks=[{"key": "length", "mode": "one", "options": [{"name": "Short", "text": "Be brief."}]}])

        # Edit in the Use view opens the prompt in Manage.
        page.click("button", "Edit Tagged")
        self.wait_class("main.workspace.mode-manage")
        self.wait_for_the_window_laid_out()
        self.wait_value("textbox", "Name", "Tagged")

        # A library of 20 tags refuses a 21st: the draft stays, unsaved, with the library's text.
        page.fill("combobox", "Add tag", "t21")
        page.key("comma")
        page.find("button", "Remove tag t21")
        page.click("button", "Save")
        alert = page.find("alert")
        self.assertEqual(page.text(alert), "Changes were not saved: A library can have up to 20 tags.")
        self.assertIn("Unsaved changes", self.crumb())
        page.find("button", "Remove tag t21")
        self.assertEqual(sorted(self.get(saved["id"])["tags"]), sorted(tags))

        # From Use, another prompt is not opened over the unsaved draft.
        page.click("button", "Use")
        page.click("button", "Edit Other")
        self.wait_class("main.workspace.mode-manage")
        page.wait_text("[role=alert]", "Finish or cancel your unsaved prompt before opening another.")
        self.wait_value("textbox", "Name", "Tagged")
        page.click("button", "Remove tag t21")
        wait_for(lambda: "Unsaved changes" not in self.crumb(), what="the draft as saved again")
        page.click("button", "Dismiss error")

        # New in the Use view starts a prompt in Manage, in the bank shown.
        self.wait_for_the_window_laid_out()
        page.click("button", "Use")
        self.wait_class("main.workspace.mode-use")
        page.click("button", "New prompt")
        self.wait_class("main.workspace.mode-manage")
        self.wait_for_the_window_laid_out()
        wait_for(lambda: self.crumb() == "PersonalNew prompt", what="a new prompt open")
        self.type_text("Started in Use")
        page.click("button", "Save")
        self.saved_toast()
        self.assertEqual(sorted(row["label"] for row in self.cli("list")["prompts"]), ["Other", "Started in Use", "Tagged"])
        self.open_listed("Tagged")
        self.wait_value("textbox", "Name", "Tagged")

        # Two columns from 900 px of field width, one below, in both themes.
        page.click("button", "lengthOneShort")
        self.set_fields_width(900)
        self.assertTrue(self.two_columns())
        self.screenshot("editor-900-light")
        self.set_fields_width(899)
        self.assertFalse(self.two_columns())
        self.screenshot("editor-899-light")
        page.click("button", "Use dark theme")
        self.wait_class(".app.theme-dark")
        self.assertEqual(page.focused_border("textbox", "Option 1 text"), FOCUSED_BORDER["dark"])
        self.screenshot("editor-option-focused-dark")
        page.click("button", "Add option")
        wait_for(lambda: page.focused_name() == "Option 2 text", what="the new option's text focused")
        self.assertEqual(self.save_lack(), ["Enter some text for every block option.", True])
        self.screenshot("editor-option-lacking-dark")
        page.click("button", "Remove option 2")
        wait_for(lambda: self.save_lack() == [None, False], what="the draft complete again")
        page.fill("combobox", "Add tag", "t2")
        self.assertEqual(page.texts(".tag-suggestions [role=option]"), ["t20"])
        self.screenshot("editor-899-dark")
        page.key("Escape")
        self.set_fields_width(900)
        self.assertTrue(self.two_columns())
        page.click("tab", "Preview")
        page.wait_text(".compose-preview", "Uses")
        self.screenshot("editor-900-dark")

        # A long text scrolls with its marks: both layers keep the same gutter and offset.
        area = page.find("textbox", "Prompt text")
        same_width = "const b = document.querySelector('.template-backdrop'); return b.clientWidth === arguments[0].clientWidth"
        self.assertTrue(page.run(same_width, area))

        def paste_scrolled_to_the_end(text, holds, what):
            """Pastes the text over the field's, as a whole, scrolls to its end and waits until the
            backdrop `holds` (a script over the backdrop b and the text area t)."""
            page.run("arguments[0].focus(); arguments[0].select(); document.execCommand('insertText', false, arguments[1])",
                     area, text)
            page.run("arguments[0].scrollTop = 1e6", area)
            wait_for(lambda: page.run(f"const b = document.querySelector('.template-backdrop'), t = arguments[0]; return {holds}",
                                      area), what=what)

        paste_scrolled_to_the_end(" ".join(f"Line {n} with {{{{length}}}}" for n in range(60)),
                                  "b.scrollTop === t.scrollTop && b.scrollTop > 0 && b.clientWidth === t.clientWidth",
                                  "the backdrop scrolled with the text")
        self.screenshot("editor-scrolled-dark")
        # Many more lines than the backdrop draws in one box: both layers stay as tall.
        paste_scrolled_to_the_end("\n".join(f"Line {n} with {{{{length}}}}" for n in range(150)),
                                  "b.scrollHeight === t.scrollHeight && b.scrollTop === t.scrollTop && b.scrollTop > 0",
                                  "the backdrop as tall as the text")


class OutsideChangesTest(EditorCase):
    """An agent changes the open prompt or shared block through the command line."""

    SAVE_OVER = "Save over the newer version?"

    def ask_on_save(self, detail):
        """Presses Save; the question it asks first."""
        self.page.click("button", "Save")
        dialog = self.page.find("dialog", self.SAVE_OVER)
        self.assertEqual(self.page.texts("dialog[open] p"), [detail])
        return dialog

    def asked_fields(self):
        """The question's fields: each one's label, stored value and the person's."""
        return self.page.run("""return [...document.querySelectorAll('dialog[open] .conflict-field')].map(row =>
          [row.querySelector('dt').textContent, ...[...row.querySelectorAll('pre')].map(pre => pre.textContent)]);""")

    def wait_asked(self, *fields):
        wait_for(lambda: self.asked_fields() == list(map(list, fields)), what=f"the question over {fields}")

    def test_an_agents_save_is_shown_and_never_undone_unasked(self):
        page = self.start()
        who = {"key": "who", "mode": "one", "options": [{"text": "my friend"}, {"text": "everyone"}]}
        saved = self.save(bank="Personal", name="Reply", text="Hello {{who}}", tags=["mail"], blocks=[who])
        self.show_manage()
        wait_for(lambda: page.find_all("button", "Reply", within=".management-list", exact=False), what="the prompt listed")
        self.open_listed("Reply")
        self.wait_value("textbox", "Name", "Reply")

        # Without unsaved work the editor shows what the agent stored.
        self.save(id=saved["id"], name="Answer", text="Hi {{who}}, from the agent", tags=["agent"])
        self.wait_value("textbox", "Name", "Answer")
        self.wait_value("textbox", "Prompt text", "Hi {{who}}, from the agent")
        page.find("button", "Remove tag agent")
        self.assertEqual(self.crumb(), "PersonalAnswer0 copies")

        # With unsaved work the editor keeps it. The name changed on both sides: Save asks over
        # it, the stored value beside the typed one, and Keep editing keeps the draft.
        page.click("button", "Flag prompt")
        page.fill("textbox", "Name", "Mine")
        self.save(id=saved["id"], name="Agent two", text="Second {{who}}")
        wait_for(lambda: page.find_all("button", "Agent two", within=".management-list", exact=False),
                 what="the second save listed")
        self.assertEqual(self.value("textbox", "Name"), "Mine")
        self.assertIn("Unsaved changes", self.crumb())
        self.ask_on_save("This prompt was changed outside the editor since you opened it.")
        self.wait_asked(("Name", "Agent two", "Mine"))
        self.screenshot("editor-save-over-light")
        page.click("button", "Keep editing", within="dialog")
        page.wait_gone("dialog")
        self.assertEqual(self.value("textbox", "Name"), "Mine")
        self.assertEqual(self.get(saved["id"])["name"], "Agent two")

        # Save my version takes the typed name and the flag; the agent's text, which only the
        # agent changed, stays.
        page.click("button", "Use dark theme")
        self.wait_class(".app.theme-dark")
        self.ask_on_save("This prompt was changed outside the editor since you opened it.")
        self.wait_asked(("Name", "Agent two", "Mine"))
        self.screenshot("editor-save-over-dark")
        page.click("button", "Save my version", within="dialog")
        self.saved_toast()
        stored = self.get(saved["id"])
        self.assertEqual((stored["name"], stored["text"], stored["tags"], stored["flagged"]),
                         ("Mine", "Second {{who}}", ["agent"], True))
        self.assertEqual([o["text"] for o in stored["blocks"][0]["options"]], ["my friend", "everyone"])

        # The shared block editor follows the agent's changes too, and asks the same way.
        tone = {"key": "tone", "mode": "one", "shared": True, "options": [{"text": "warm"}]}
        user = self.save(bank="Personal", name="Letter", text="Write {{tone}}", blocks=[tone])
        page.click("tab", "Shared blocks1")
        page.pointer_click(self.listed("toneOne"))
        self.wait_value("textbox", "Option 1 text", "warm")
        self.save(id=user["id"], blocks=[{**tone, "mode": "many", "options": [{"text": "warm"}, {"text": "cold"}]}])
        self.wait_value("textbox", "Option 2 text", "cold")
        self.assertEqual(page.attribute(page.find("button", "Any"), "aria-pressed"), "true")
        page.fill("textbox", "Option 1 text", "mild")
        self.save(id=user["id"], blocks=[{**tone, "mode": "fixed", "options": [{"text": "agent's"}]}])
        # The page has the agent's version once the list shows it; the editor keeps the draft.
        wait_for(lambda: page.find_all("button", "toneFixed", within=".management-list", exact=False),
                 what="the agent's block listed")
        self.assertEqual(self.value("textbox", "Option 1 text"), "mild")
        # Both changed the options. Only the agent changed the mode, but its fixed block holds one
        # text: asked over both, and saved with the person's.
        self.ask_on_save("This block was changed outside the editor since you opened it.")
        self.wait_asked(("Options of {{tone}}", "agent's", "mild\ncold"), ("How tone is chosen", "Fixed", "Any"))
        page.click("button", "Save my version", within="dialog")
        page.wait_text(".feedback-toast", "Block saved")
        block = self.cli("overview")["sharedBlocks"][0]
        self.assertEqual((block["mode"], [o["text"] for o in block["options"]]), ("many", ["mild", "cold"]))

    def wait_unlisted(self, name):
        wait_for(lambda: not self.page.find_all("button", name, within=".management-list", exact=False),
                 what=f"{name!r} gone from the list")

    def choose_starting(self, menu, text):
        """Opens the menu and chooses its option whose text begins with `text` (the rest is a count)."""
        self.page.click("button", menu)
        self.page.pointer_click(self.page.find_starting("option", text))

    def save_over(self, detail):
        """Presses Save, which asks, and saves over the stored values it shows."""
        self.ask_on_save(detail)
        self.page.click("button", "Save my version", within="dialog")
        self.saved_toast()
        self.page.wait_gone("dialog")

    def test_a_save_is_merged_with_what_the_editor_did_not_see(self):
        page = self.start()
        changed = "This prompt was changed outside the editor since you opened it."
        self.cli("bank-create", "Work")
        draft = self.save(bank="Personal", name="Draft", text="First text", type="Code")
        self.show_manage()
        self.open_listed("Draft")
        self.wait_value("textbox", "Name", "Draft")

        # The bank filter shows Personal; an agent moves the prompt to Work while a name is typed:
        # each side's change is kept, nothing is asked.
        page.fill("textbox", "Name", "Mine")
        self.save(id=draft["id"], bank="Work")
        self.wait_unlisted("Draft")
        page.click("button", "Save")
        self.saved_toast()
        self.assertEqual((self.get(draft["id"])["bank"], self.get(draft["id"])["name"]), ("Work", "Mine"))
        # The bank filter follows the saved prompt.
        wait_for(lambda: self.crumb() == "WorkMine0 copies", what="the prompt open as saved in Work")

        # Out of the filter, the question asks again over a newer save made while it is open.
        self.type_text(", mine")
        self.save(id=draft["id"], bank="Personal", text="The agent's text")
        self.wait_unlisted("Mine")
        self.ask_on_save(changed)
        self.wait_asked(("Prompt text", "The agent's text", "First text, mine"))
        self.save(id=draft["id"], text="The agent's second text")
        page.click("button", "Save my version", within="dialog")
        self.wait_asked(("Prompt text", "The agent's second text", "First text, mine"))
        self.assertEqual(self.get(draft["id"])["text"], "The agent's second text")
        page.click("button", "Save my version", within="dialog")
        self.saved_toast()
        self.assertEqual((self.get(draft["id"])["bank"], self.get(draft["id"])["text"]), ("Personal", "First text, mine"))
        wait_for(lambda: self.crumb() == "PersonalMine0 copies", what="the prompt open as saved in Personal")

        # An agent saves just before Save, before the page has heard of it: the library asks.
        page.run(HOLD_OUTSIDE_CHANGES)
        page.fill("textbox", "Name", "Fourth")
        self.save(id=draft["id"], name="The agent's name")
        wait_for(lambda: page.run("return window.__heldOutside.held.length") > 0, what="the watcher's event held")
        self.assertEqual(page.texts(".management-prompt-title span:first-child"), ["Mine"])
        self.ask_on_save(changed)
        self.wait_asked(("Name", "The agent's name", "Fourth"))
        page.click("button", "Keep editing", within="dialog")
        self.assertEqual(self.get(draft["id"])["name"], "The agent's name")
        # Nothing was stored, and the answer does not repeat the library: the list shows the
        # agent's save once the watcher tells of it.
        self.assertEqual(page.texts(".management-prompt-title span:first-child"), ["Mine"])
        page.run(RELEASE_OUTSIDE_CHANGES)
        wait_for(lambda: page.texts(".management-prompt-title span:first-child") == ["The agent's name"],
                 what="the agent's save listed")
        self.save_over(changed)
        self.assertEqual(self.get(draft["id"])["name"], "Fourth")

        # A shared block edited in the prompt editor while an agent stores a newer version of it.
        tone = {"key": "tone", "mode": "one", "shared": True, "options": [{"text": "warm"}]}
        self.save(bank="Personal", name="Letter", text="Write {{tone}}", blocks=[tone])
        other = self.save(bank="Personal", name="Note", text="Note {{tone}}")
        page.click("button", "Cancel")
        page.find("heading", "No prompt open")
        self.open_listed("Letter")
        self.wait_value("textbox", "Name", "Letter")
        if page.absent("button", "Close tone"):
            page.pointer_click(page.find("button", "tone", within=".editor-body", exact=False))
        page.fill("textbox", "Option 1 text", "mild")
        self.save(id=other["id"], name="Note by the agent", blocks=[{**tone, "options": [{"text": "the agent's"}]}])
        wait_for(lambda: page.find_all("button", "Note by the agent", within=".management-list", exact=False),
                 what="the agent's save shown")
        self.ask_on_save("This block was changed outside the editor since you opened it.")
        self.wait_asked(("Options of {{tone}}", "the agent's", "mild"))
        page.click("button", "Keep editing", within="dialog")
        self.assertEqual(self.shared_option_texts(), {"tone": ["the agent's"]})
        self.save_over("This block was changed outside the editor since you opened it.")
        self.assertEqual(self.shared_option_texts(), {"tone": ["mild"]})

    def shared_option_texts(self):
        return {b["key"]: [o["text"] for o in b["options"]] for b in self.cli("overview")["sharedBlocks"]}

    def delete_shared_block(self, key):
        """Deletes the shared block as another program that writes the file would."""
        subprocess.run(["sqlite3", self.library, f"PRAGMA foreign_keys=ON; DELETE FROM blocks WHERE key='{key}'"],
                       check=True, env=self.desktop.env)

    def ask_again_in_theme(self, title, theme):
        """Keeps editing, shows the theme and presses Save again, which asks the same."""
        self.page.click("button", "Keep editing", within="dialog")
        self.page.wait_gone("dialog")
        self.page.click("button", f"Use {theme} theme")
        self.wait_class(f".app.theme-{theme}")
        self.page.click("button", "Save")
        self.page.find("dialog", title)

    def test_what_was_deleted_outside_is_closed_or_saved_anew(self):
        page = self.start()
        gone = self.save(bank="Personal", name="Gone", text="Soon deleted")
        kept = self.save(bank="Personal", name="Kept", text="Typed over")
        self.show_manage()

        # Without unsaved changes the editor closes and says why.
        self.open_listed("Gone")
        self.wait_value("textbox", "Name", "Gone")
        self.cli("delete-prompt", str(gone["id"]), "--yes")
        page.wait_text(".feedback-toast", "This prompt was deleted outside the editor.")
        page.find("heading", "No prompt open")

        # With unsaved changes it stays; Save offers to save the draft as a new prompt.
        self.open_listed("Kept")
        self.wait_value("textbox", "Name", "Kept")
        page.fill("textbox", "Name", "Rescued")
        self.cli("delete-prompt", str(kept["id"]), "--yes")
        self.wait_unlisted("Kept")
        self.assertEqual(self.value("textbox", "Name"), "Rescued")
        page.click("button", "Save")
        page.find("dialog", "Save as a new prompt?")
        self.assertEqual(page.texts("dialog[open] p"), ["This prompt was deleted outside the editor since you opened it."])
        self.assertEqual(page.focused_name(), "Keep editing")
        self.screenshot("editor-save-as-new-light")
        self.ask_again_in_theme("Save as a new prompt?", "dark")
        self.screenshot("editor-save-as-new-dark")
        page.click("button", "Save as new prompt", within="dialog")
        self.saved_toast()
        rescued = self.only_prompt()
        self.assertEqual((rescued["name"], rescued["text"]), ("Rescued", "Typed over"))
        self.assertNotEqual(rescued["id"], kept["id"])
        wait_for(lambda: self.crumb() == "PersonalRescued0 copies", what="the new prompt open as saved")

        # The same for a shared block: closed without unsaved changes, saved anew with them.
        self.save(id=rescued["id"], text="With {{tone}} and {{mood}}",
                  blocks=[{"key": key, "mode": "one", "shared": True, "options": [{"text": "first"}]}
                          for key in ("tone", "mood")])
        page.click("tab", "Shared blocks2")
        page.pointer_click(self.listed("toneOne"))
        self.wait_value("textbox", "Option 1 text", "first")
        self.delete_shared_block("tone")
        page.wait_text(".feedback-toast", "This block was deleted outside the editor.")
        page.find("heading", "No shared block open")
        page.pointer_click(self.listed("moodOne"))
        self.wait_value("textbox", "Option 1 text", "first")
        page.fill("textbox", "Option 1 text", "mine")
        self.delete_shared_block("mood")
        self.wait_unlisted("mood")
        page.click("button", "Save")
        page.find("dialog", "Save as a new block?")
        self.assertEqual(page.texts("dialog[open] p"), ["This block was deleted outside the editor since you opened it."])
        self.screenshot("block-save-as-new-dark")
        self.ask_again_in_theme("Save as a new block?", "light")
        self.screenshot("block-save-as-new-light")
        page.click("button", "Save as new block", within="dialog")
        page.wait_text(".feedback-toast", "Block saved")
        self.assertEqual(self.shared_option_texts(), {"mood": ["mine"]})

        # A new prompt whose bank was deleted outside is refused with a sentence and stays.
        work = next(b for b in self.cli("bank-create", "Work")["banks"] if b["name"] == "Work")
        page.pointer_click(page.find_all("tab", "Prompts", exact=False)[0])
        page.click("button", "Cancel")
        page.find("heading", "No prompt open")
        self.choose_starting("Bank filter", "Work")
        page.click("button", "New prompt", within=".management-detail-empty")
        self.type_text("Written for Work")
        self.cli("bank-delete", str(work["id"]), "--yes")
        wait_for(lambda: self.crumb().startswith("No bank"), what="the bank gone from the page")
        page.click("button", "Save")
        self.assertEqual(page.text(page.find("alert")),
                         "Changes were not saved: The bank of this prompt no longer exists. Choose another bank.")
        self.assertEqual(self.value("textbox", "Prompt text"), "Written for Work")
        self.choose_starting("Bank", "Personal")
        page.click("button", "Save")
        self.saved_toast()
        self.assertIn("Written for Work", [row["label"] for row in self.cli("list")["prompts"]])


if __name__ == "__main__":
    unittest.main()
