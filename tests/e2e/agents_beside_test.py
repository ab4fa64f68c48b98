"""A person in the panel while coding agents change the same library through the command line, on
generated libraries of 1,000 and 10,000 prompts: every action lands on the record the person saw,
a save takes only the fields the person changed, a deletion reaches only the prompts its question
counted, and a shared block keeps its key while other prompts name it. Each case reads the library
back through `cli get`."""

import json
import os
import subprocess
import threading
import time
import unittest

from harness import wait_for
from manage_view_test import ManageCase
from page import HOLD_OUTSIDE_CHANGES, RELEASE_OUTSIDE_CHANGES
from page_case import PROGRAM, SharedStartCase
from prompt_editor_test import EditorCase, OutsideChangesTest

GENERATE_LIBRARY = os.environ.get("QS_GENERATE_LIBRARY", "")
CHANGED = "This prompt was changed outside the editor since you opened it."
DELETED = "This prompt was deleted outside the editor since you opened it."
SAVE_OVER = "Save over the newer version?"
# How long the person reads the question before pressing "Save my version".
READING = 1.5
BANK_REACHES_MORE = "This bank now holds prompts you were not asked about."
TAG_REACHES_MORE = "This tag is now on prompts you were not asked about."
RENAMED_ELSEWHERE = ("Other prompts use this shared block by its name, so rename it in the shared block editor, "
                     "which changes their markers too.")


def bank_detail(count):
    return f"This permanently deletes the bank and {count} saved prompt{'' if count == 1 else 's'}. " \
        "Other banks are preserved."


def tag_detail(count):
    return f"This removes the tag from {count} prompt{'' if count == 1 else 's'}. The prompts are preserved."


class BusyAgent:
    """Saves the prompt's text through the command line every `period` seconds, each time anew,
    until stopped; notes when each save was done."""

    def __init__(self, case, prompt_id, period=2.5):
        self.case, self.prompt_id, self.period = case, prompt_id, period
        self.saves = []  # (the time the save answered, the text)
        self.stopped = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)

    def run(self):
        count = 0
        while not self.stopped.wait(self.period):
            count += 1
            text = f"The agent's text {count}"
            self.case.cli("save", json.dumps({"id": self.prompt_id, "text": text}))
            self.saves.append((time.monotonic(), text))

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stopped.set()
        self.thread.join()


class AgentsCase(SharedStartCase):
    """The cases on one start of the program; each begins on a copy of the generated library."""

    PROMPTS = 0

    save = ManageCase.save
    wait_for_the_window_laid_out = ManageCase.wait_for_the_window_laid_out
    listed = ManageCase.listed
    open_listed = ManageCase.open_listed
    bulk_heading = ManageCase.bulk_heading
    get = EditorCase.get
    value = EditorCase.value
    wait_value = EditorCase.wait_value
    crumb = EditorCase.crumb
    saved_toast = EditorCase.saved_toast
    asked_fields = OutsideChangesTest.asked_fields
    wait_asked = OutsideChangesTest.wait_asked
    choose_starting = OutsideChangesTest.choose_starting

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.generated = os.path.join(cls.desktop.root, f"generated-{cls.PROMPTS}.sqlite3")
        subprocess.run([GENERATE_LIBRARY, cls.generated, str(cls.PROMPTS)], check=True, timeout=300)

    def setUp(self):
        super().setUp()
        self.use_library(self.generated)
        page = self.page
        if not page.run("return !!document.querySelector('main.workspace.mode-manage')"):
            page.click("button", "Manage")
        self.wait_class("main.workspace.mode-manage")
        self.wait_for_the_window_laid_out()
        wait_for(lambda: page.texts(".sidebar-tabs .tab-count")[:1] == [str(self.PROMPTS)],
                 what=f"{self.PROMPTS} prompts listed")

    def screenshot(self, name):
        super().screenshot(f"agents-{self.PROMPTS}-{name}")

    def agent_save(self, **fields):
        return self.save(bank="Personal", **fields)

    def made_again(self, gone, **fields):
        """Deletes the agent's prompt `gone` and saves a new one, which SQLite gives its id."""
        self.cli("delete-prompt", str(gone["id"]), "--yes")
        made = self.agent_save(**fields)
        self.assertEqual(made["id"], gone["id"])
        return made

    def wait_listed(self, name):
        wait_for(lambda: self.page.find_all("button", name, within=".management-list", exact=False),
                 what=f"{name!r} listed")

    def ticked(self, name):
        return self.page.run("return arguments[0].checked", self.page.find("checkbox", f"Select {name}"))

    def error(self):
        alerts = self.page.find_all("alert")
        return self.page.text(alerts[0]) if alerts else ""

    def cli_refusal(self, *args):
        """What the command line answers on standard error to a command that it refuses."""
        done = subprocess.run([PROGRAM, "cli", "--library", self.library, *args], env=self.desktop.env,
                              capture_output=True, text=True, timeout=60)
        self.assertEqual((done.returncode, done.stdout), (1, ""))
        return done.stderr.strip()

    def wait_asked_again(self, title, detail, refusal):
        """Delete was refused: the question is asked again with the new figures, saying why."""
        self.page.find("dialog", title)
        wait_for(lambda: (self.page.texts("dialog[open] p"), self.error())
                 == ([detail], f"Changes were not saved: {refusal}"), what=f"asked again: {detail!r}")

    def bank_id(self, name):
        return {bank["name"]: bank["id"] for bank in self.cli("overview")["banks"]}.get(name)

    def tags(self):
        return {tag["name"]: tag for tag in self.cli("overview")["tags"]}

    def test_ticks_and_bulk_actions_stay_on_the_prompt_ticked(self):
        page = self.page
        # A tick goes with its prompt: the prompt made under its id is not ticked.
        a = self.agent_save(name="Agent draft A", text="First draft")
        self.wait_listed("Agent draft A")
        page.click("checkbox", "Select Agent draft A")
        wait_for(lambda: self.bulk_heading() == ["1 selected"], what="A ticked")
        b = self.made_again(a, name="Agent final B", text="Final")
        self.wait_listed("Agent final B")
        wait_for(lambda: not self.bulk_heading(), what="the tick gone")
        self.assertFalse(self.ticked("Agent final B"))

        # Delete's question is open when the agent makes a prompt under the ticked one's id:
        # confirmed, it deletes nothing.
        c = self.agent_save(name="Agent draft C", text="Draft")
        self.wait_listed("Agent draft C")
        page.click("checkbox", "Select Agent draft C")
        page.click("button", "Delete", within=".bulk-bar")
        page.find("dialog", "Delete 1 prompt?")
        d = self.made_again(c, name="Agent final D", text="Final")
        self.wait_listed("Agent final D")
        page.click("button", "Delete", within="dialog")
        wait_for(lambda: self.error() == "Changes were not saved: A selected prompt no longer exists. Reload the library.",
                 what="the deletion refused")
        self.assertEqual(self.get(d["id"])["name"], "Agent final D")
        self.assertEqual(self.get(b["id"])["name"], "Agent final B")
        page.click("button", "Cancel", within="dialog")
        page.wait_gone("dialog")
        wait_for(lambda: not self.bulk_heading(), what="the tick gone")

        # The bulk Move while the page has not heard of the new prompt yet: it stays where it is.
        e = self.agent_save(name="Agent draft E", text="Draft")
        self.wait_listed("Agent draft E")
        page.click("checkbox", "Select Agent draft E")
        page.run(HOLD_OUTSIDE_CHANGES)
        f = self.made_again(e, name="Agent final F", text="Final")
        wait_for(lambda: page.run("return window.__heldOutside.held.length") > 0, what="the watcher's event held")
        self.choose_starting("Move selected prompts to bank", "Work")
        wait_for(lambda: self.error() == "Changes were not saved: A selected prompt no longer exists. Reload the library.",
                 what="the move refused")
        page.run(RELEASE_OUTSIDE_CHANGES)
        self.assertEqual(self.get(f["id"])["bank"], "Personal")
        self.wait_listed("Agent final F")
        wait_for(lambda: not self.bulk_heading(), what="the tick gone")

    def test_an_editor_of_a_prompt_made_again(self):
        page = self.page
        # With unsaved work: Save offers to save it as a new prompt, and the agent's stays.
        g = self.agent_save(name="Agent draft G", text="Draft")
        self.open_listed("Agent draft G")
        self.wait_value("textbox", "Name", "Agent draft G")
        page.fill("textbox", "Name", "Mine")
        h = self.made_again(g, name="Agent final H", text="Final")
        self.wait_listed("Agent final H")
        self.assertEqual(self.value("textbox", "Name"), "Mine")
        page.click("button", "Save")
        page.find("dialog", "Save as a new prompt?")
        self.assertEqual(page.texts("dialog[open] p"), [DELETED])
        page.click("button", "Save as new prompt", within="dialog")
        self.saved_toast()
        self.assertEqual((self.get(h["id"])["name"], self.get(h["id"])["text"]), ("Agent final H", "Final"))
        mine = [row for row in self.cli("list", "--bank", "Personal")["prompts"] if row["label"] == "Mine"]
        self.assertEqual(len(mine), 1)
        self.assertEqual(self.get(mine[0]["id"])["text"], "Draft")
        self.assertNotEqual(mine[0]["id"], h["id"])

        # A clean editor closes as for a deletion.
        i = self.agent_save(name="Agent draft I", text="Draft")
        self.open_listed("Agent draft I")
        self.wait_value("textbox", "Name", "Agent draft I")
        j = self.made_again(i, name="Agent final J", text="Final")
        page.wait_text(".feedback-toast", "This prompt was deleted outside the editor.")
        page.find("heading", "No prompt open")
        self.assertEqual(self.get(j["id"])["name"], "Agent final J")

    def test_a_save_takes_only_the_fields_the_person_changed(self):
        page = self.page
        k = self.agent_save(name="Letter", text="Dear {{who}}", tags=["client"],
                            blocks=[{"key": "who", "mode": "one", "options": [{"text": "you"}]}])
        self.open_listed("Letter")
        self.wait_value("textbox", "Name", "Letter")

        # Only the name typed: the agent's text, tag and options stay, nothing is asked.
        page.fill("textbox", "Name", "My letter")
        self.save(id=k["id"], text="Dear {{who}}, from the agent", tags=["client", "weekly"],
                  blocks=[{"key": "who", "mode": "many", "options": [{"text": "you"}, {"text": "all"}]}])
        wait_for(lambda: self.get(k["id"])["text"] == "Dear {{who}}, from the agent", what="the agent's save")
        page.click("button", "Save")
        self.saved_toast()
        stored = self.get(k["id"])
        self.assertEqual((stored["name"], stored["text"], stored["tags"]),
                         ("My letter", "Dear {{who}}, from the agent", ["client", "weekly"]))
        self.assertEqual((stored["blocks"][0]["mode"], [o["text"] for o in stored["blocks"][0]["options"]]),
                         ("many", ["you", "all"]))

        # Both changed the name, the text and the flag: the question lists each, the stored value
        # beside the person's, in both themes.
        self.wait_value("textbox", "Prompt text", "Dear {{who}}, from the agent")
        page.fill("textbox", "Name", "Mine")
        page.fill("textbox", "Prompt text", "Hello {{who}}")
        page.click("button", "Flag prompt")
        self.save(id=k["id"], name="The agent's letter", text="Hi {{who}}", flagged=True)
        wait_for(lambda: self.get(k["id"])["name"] == "The agent's letter", what="the agent's save")
        page.click("button", "Save")
        page.find("dialog", SAVE_OVER)
        self.question_in_both_themes("question", ("Name", "The agent's letter", "Mine"),
                                     ("Prompt text", "Hi {{who}}", "Hello {{who}}"))
        page.click("button", "Save my version", within="dialog")
        self.saved_toast()
        stored = self.get(k["id"])
        self.assertEqual((stored["name"], stored["text"], stored["flagged"]), ("Mine", "Hello {{who}}", True))
        page.click("button", "Use light theme")
        self.wait_class(".app.theme-light")

    def test_save_my_version_out_of_the_filter_asks_again(self):
        page = self.page
        self.choose_starting("Bank filter", "Personal")
        m = self.agent_save(name="Moved", text="First text")
        self.open_listed("Moved")
        self.wait_value("textbox", "Name", "Moved")
        page.fill("textbox", "Prompt text", "My text")
        self.save(id=m["id"], bank="Work", text="The agent's text")
        wait_for(lambda: page.absent("button", "Moved", within=".management-list"), what="the prompt moved away")
        page.click("button", "Save")
        page.find("dialog", SAVE_OVER)
        self.wait_asked(("Prompt text", "The agent's text", "My text"))
        self.save(id=m["id"], text="The agent's second text")
        page.click("button", "Save my version", within="dialog")
        self.wait_asked(("Prompt text", "The agent's second text", "My text"))
        self.assertEqual(self.get(m["id"])["text"], "The agent's second text")
        page.click("button", "Save my version", within="dialog")
        self.saved_toast()
        self.assertEqual((self.get(m["id"])["bank"], self.get(m["id"])["text"]), ("Work", "My text"))
        self.choose_starting("Bank filter", "All banks")

    def test_a_clean_editor_shows_what_is_stored(self):
        page = self.page
        n = self.agent_save(name="Notes", text="The first text")
        self.open_listed("Notes")
        self.wait_value("textbox", "Name", "Notes")
        page.driver.send_keys(page.find("textbox", "Name"), "x")
        self.wait_value("textbox", "Name", "Notesx")
        self.save(id=n["id"], text="The agent's text")
        wait_for(lambda: self.get(n["id"])["text"] == "The agent's text", what="the agent's save")
        page.key("BackSpace")
        self.wait_value("textbox", "Name", "Notes")
        # Clean again, it shows the agent's text within the watcher's second and the reload.
        self.wait_value("textbox", "Prompt text", "The agent's text")
        self.assertNotIn("Unsaved changes", self.crumb())

    def question_in_both_themes(self, name, *asked):
        """Screenshots of the open question over `asked` in the light theme, then in the dark one,
        which stays."""
        page = self.page
        self.wait_asked(*asked)
        self.screenshot(f"{name}-light")
        page.click("button", "Keep editing", within="dialog")
        page.wait_gone("dialog")
        page.click("button", "Use dark theme")
        self.wait_class(".app.theme-dark")
        page.click("button", "Save")
        self.wait_asked(*asked)
        self.screenshot(f"{name}-dark")

    def open_block(self, key):
        """Opens the block in the editor's side panel, unless it is open."""
        if self.page.absent("group", f"How {key} is chosen"):
            self.page.pointer_click(self.page.find_starting("button", key, within=".block-item"))
        self.page.find("group", f"How {key} is chosen")

    def test_a_block_the_agent_replaced_or_deleted_is_one_question(self):
        """The agent replaces the person's block in one save, so that SQLite gives the new block and
        its options the old ones' ids, or deletes it: one question names the text and the block,
        and one "Save my version" stores the person's block with the text that names it."""
        page = self.page
        tone = {"key": "tone", "mode": "one", "options": [{"text": "formal"}, {"text": "casual"}]}
        manner = {"key": "manner", "mode": "one", "options": [{"text": "polite"}, {"text": "blunt"}]}
        cases = [
            # (the prompt's name, the person's edit, the agent's blocks, its text, the block as the person's)
            ("Solo mode", lambda: page.click("button", "Any", within=".block-item"), [manner], "Hi {{manner}}",
             ("many", ["formal", "casual"], [False, False]), "Any\nformal\ncasual"),
            ("Solo flag", lambda: page.click("button", "Flag option 2"), [manner], "Hi {{manner}}",
             ("one", ["formal", "casual"], [False, True]), "One\nformal\ncasual"),
            ("Solo option", lambda: page.fill("textbox", "Option 1 text", "stiff"), [manner], "Hi {{manner}}",
             ("one", ["stiff", "casual"], [False, False]), "One\nstiff\ncasual"),
            ("Solo deleted", lambda: page.fill("textbox", "Option 1 text", "stiff"), [], "Hi there",
             ("one", ["stiff", "casual"], [False, False]), "One\nstiff\ncasual"),
        ]
        for name, edit, blocks, text, mine, shown in cases:
            with self.subTest(name):
                solo = self.agent_save(name=name, text="Hi {{tone}}", blocks=[tone])
                self.open_listed(name)
                self.wait_value("textbox", "Name", name)
                self.open_block("tone")
                edit()
                wait_for(lambda: "Unsaved changes" in self.crumb(), what="the edit unsaved")
                # The page hears of the agent's save once the person's is stored: at 10,000 prompts
                # a reload in flight keeps the question's buttons busy for seconds.
                page.run(HOLD_OUTSIDE_CHANGES)
                try:
                    self.save_over_the_replaced_block(name, solo, text, blocks, shown)
                finally:
                    page.run(RELEASE_OUTSIDE_CHANGES)
                stored = self.get(solo["id"])
                self.assertEqual(stored["text"], "Hi {{tone}}")
                self.assertEqual([(b["key"], b["mode"], [o["text"] for o in b["options"]],
                                   [o["flagged"] for o in b["options"]]) for b in stored["blocks"]],
                                 [("tone", *mine)])

    def save_over_the_replaced_block(self, name, solo, text, blocks, shown):
        """The agent replaces or deletes the block; Save asks once, and "Save my version" stores."""
        page = self.page
        replaced = self.save(id=solo["id"], text=text, blocks=blocks)
        if blocks:
            # The agent's block under the id of the person's.
            self.assertEqual(replaced["blocks"][0]["id"], solo["blocks"][0]["id"])
        asked = (("Prompt text", text, "Hi {{tone}}"), ("Block {{tone}}", "No block", shown))
        page.click("button", "Save")
        page.find("dialog", SAVE_OVER)
        if name == "Solo mode":
            self.question_in_both_themes("block-replaced", *asked)
        else:
            self.wait_asked(*asked)
        page.click("button", "Save my version", within="dialog")
        self.saved_toast()
        page.wait_gone("dialog")
        if name == "Solo mode":
            page.click("button", "Use light theme")
            self.wait_class(".app.theme-light")

    def test_a_tag_the_agent_renamed(self):
        """The person removes one tag and keeps another; the agent renames both: the removed one
        stays removed, the kept one stays under its new name."""
        page = self.page
        tagged = self.agent_save(name="Tagged", text="Tagged text", tags=["urgent", "draft"])
        self.open_listed("Tagged")
        self.wait_value("textbox", "Name", "Tagged")
        page.click("button", "Remove tag urgent")
        wait_for(lambda: page.absent("button", "Remove tag urgent"), what="the chip removed")
        ids = {tag["name"]: tag["id"] for tag in self.cli("overview")["tags"]}
        # As above, the page hears of the renames once the person's save is stored.
        page.run(HOLD_OUTSIDE_CHANGES)
        try:
            self.cli("tag-rename", str(ids["urgent"]), "asap")
            self.cli("tag-rename", str(ids["draft"]), "sketch")
            page.click("button", "Save")
            self.saved_toast()
        finally:
            page.run(RELEASE_OUTSIDE_CHANGES)
        self.assertEqual(self.get(tagged["id"])["tags"], ["sketch"])

    def test_a_choice_of_an_option_the_agent_replaced(self):
        """In the Use view the person chooses an option of a block that an agent has just replaced
        in one save, its options under the old ones' ids: the choice is refused, and the agent's
        option stays unchosen."""
        page = self.page
        named = lambda *names: [{"name": n, "text": n.lower()} for n in names]
        chooser = self.agent_save(name="Chooser", text="Hi {{tone}}",
                                  blocks=[{"key": "tone", "mode": "one", "options": named("Formal", "Casual")}])
        page.click("button", "Use")
        self.wait_class("main.workspace.mode-use")
        page.fill("textbox", "Search prompts and tags", "Chooser")
        page.click("button", "Show the 1 choice of Chooser")
        page.find("radio", "Formal")
        # The page has not heard of the agent's save when the person chooses.
        page.run(HOLD_OUTSIDE_CHANGES)
        try:
            replaced = self.save(id=chooser["id"], text="Hi {{manner}}",
                                 blocks=[{"key": "manner", "mode": "one", "options": named("Polite", "Blunt")}])
            self.assertEqual([o["id"] for o in replaced["blocks"][0]["options"]],
                             [o["id"] for o in chooser["blocks"][0]["options"]])
            page.click("radio", "Formal")
            wait_for(lambda: self.error() == "Changes were not saved: This item no longer exists. Reload the library.",
                     what="the choice refused")
        finally:
            page.run(RELEASE_OUTSIDE_CHANGES)
        self.assertEqual(self.get(chooser["id"])["chosenOptionIds"], [])
        page.click("button", "Clear search")

    def test_a_bank_deletion_reaches_only_the_prompts_it_counted(self):
        page = self.page
        self.cli("bank-create", "Scratch")
        scratch = self.bank_id("Scratch")
        first = self.save(bank="Scratch", name="Scratch note", text="First")
        self.choose_starting("Bank filter", "Scratch")
        self.wait_listed("Scratch note")
        page.click("button", "Application menu")
        page.click("button", "Delete bank…")
        page.find("dialog", "Delete “Scratch”?")
        self.assertEqual(page.texts("dialog[open] p"), [bank_detail(1)])

        # An agent saves a prompt into the bank: Delete deletes nothing and asks again, counting it.
        second = self.save(bank="Scratch", name="Agent's note", text="Second")
        page.click("button", "Delete", within="dialog")
        self.wait_asked_again("Delete “Scratch”?", bank_detail(2), BANK_REACHES_MORE)
        self.screenshot("bank-asked-again-light")
        self.assertEqual([self.get(p["id"])["bank"] for p in (first, second)], ["Scratch", "Scratch"])

        # The agent deletes the bank and makes it again, which takes its id, with a prompt in it.
        self.cli("bank-delete", str(scratch), "--yes")
        self.cli("bank-create", "Scratch")
        self.assertEqual(self.bank_id("Scratch"), scratch)
        third = self.save(bank="Scratch", name="Agent's new note", text="Third")
        page.click("button", "Delete", within="dialog")
        self.wait_asked_again("Delete “Scratch”?", bank_detail(1), BANK_REACHES_MORE)
        self.assertEqual(self.get(third["id"])["bank"], "Scratch")

        # Asked about what the bank holds now, Delete deletes it.
        page.click("button", "Delete", within="dialog")
        page.wait_gone("dialog")
        self.assertIsNone(self.bank_id("Scratch"))
        self.assertNotIn(third["id"], [row["id"] for row in self.cli("list")["prompts"]])

    def test_a_tag_deletion_reaches_only_the_prompts_it_counted(self):
        page = self.page
        page.click("button", "Use dark theme")
        self.wait_class(".app.theme-dark")
        tags = self.tags()
        page.click("button", "Application menu")
        page.click("button", "Manage tags…")
        page.find("dialog", "Manage tags")

        # The newest tag made again under its id, on an agent's prompt: Delete asks again, and
        # Cancel leaves it there.
        favorite = tags["favorite"]["id"]
        page.click("button", "Delete favorite")
        page.find("dialog", "Delete “favorite”?")
        self.cli("tag-delete", str(favorite), "--yes")
        mine = self.agent_save(name="Agent's favorite", text="Mine", tags=["favorite"])
        self.assertEqual(self.tags()["favorite"]["id"], favorite)
        page.click("button", "Delete", within="dialog")
        self.wait_asked_again("Delete “favorite”?", tag_detail(1), TAG_REACHES_MORE)
        page.click("button", "Cancel", within="dialog")
        page.find("dialog", "Manage tags")
        self.assertEqual(self.get(mine["id"])["tags"], ["favorite"])

        # An agent tags another prompt: Delete leaves the tag on it and asks again, counting it.
        page.click("button", "Delete archive")
        page.find("dialog", "Delete “archive”?")
        count = tags["archive"]["promptCount"]
        self.assertEqual(page.texts("dialog[open] p"), [tag_detail(count)])
        tagged = self.agent_save(name="Agent's archive", text="Kept", tags=["archive"])
        page.click("button", "Delete", within="dialog")
        self.wait_asked_again("Delete “archive”?", tag_detail(count + 1), TAG_REACHES_MORE)
        self.screenshot("tag-asked-again-dark")
        self.assertEqual(self.get(tagged["id"])["tags"], ["archive"])
        page.click("button", "Delete", within="dialog")
        page.find("dialog", "Manage tags")
        wait_for(lambda: page.absent("button", "Delete archive"), what="the tag gone from the list")
        self.assertEqual(self.get(tagged["id"])["tags"], [])
        self.assertNotIn("archive", self.tags())
        page.click("button", "Done")
        page.wait_gone("dialog")
        page.click("button", "Use light theme")
        self.wait_class(".app.theme-light")

    def test_a_shared_block_keeps_its_key_while_other_prompts_name_it(self):
        page = self.page
        sig = {"key": "sig", "mode": "fixed", "shared": True, "options": [{"text": "Ann"}]}
        a = self.agent_save(name="Mail A", text="Hello {{sig}}", blocks=[sig])
        b = self.agent_save(name="Mail B", text="Bye {{sig}}")
        block = self.get(a["id"])["sharedBlocksUsed"][0]
        self.open_listed("Mail B")
        self.wait_value("textbox", "Name", "Mail B")

        # An agent saves A with the block under another key: refused, A and B as they were.
        renamed = {**block, "key": "sign-off"}
        self.assertEqual(self.cli_refusal("save", json.dumps({"id": a["id"], "text": "Hello {{sign-off}}",
                                                               "blocks": [renamed]})),
                         f"error: {RENAMED_ELSEWHERE}")
        self.assertEqual((self.get(a["id"])["text"], self.get(b["id"])["composed"]), ("Hello {{sig}}", "Bye Ann"))

        # The person's editor of B saves; B keeps composing with the block.
        page.fill("textbox", "Name", "Mail B to all")
        page.click("button", "Save")
        self.saved_toast()
        stored = self.get(b["id"])
        self.assertEqual((stored["name"], stored["text"], stored["composed"]), ("Mail B to all", "Bye {{sig}}",
                                                                                 "Bye Ann"))

        # The shared block editor renames it with the markers of both.
        page.pointer_click(page.find_starting("tab", "Shared blocks"))
        page.pointer_click(self.listed("sigFixed"))
        page.fill("textbox", "Block name", "sign-off")
        wait_for(lambda: page.texts(".shared-block-fields .side-hint")[:1]
                 == ["Saving renames {{sig}} to {{sign-off}} in 2 prompts."], what="the rename hint")
        page.click("button", "Save")
        wait_for(lambda: self.get(b["id"])["text"] == "Bye {{sign-off}}", what="the rename stored")
        self.assertEqual((self.get(a["id"])["text"], self.get(b["id"])["composed"]), ("Hello {{sign-off}}", "Bye Ann"))

    def test_a_busy_agent(self):
        """An agent saves the text every 2.5 s; the person changes it too and reads each question
        for 1.5 s: "Save my version" lands within two presses in at least 9 of 10 tries."""
        page = self.page
        prompt = self.agent_save(name="Busy", text="The agent's text 0")
        self.open_listed("Busy")
        self.wait_value("textbox", "Name", "Busy")
        presses = []
        with BusyAgent(self, prompt["id"]) as agent:
            for attempt in range(10):
                saves = len(agent.saves)
                page.fill("textbox", "Prompt text", f"My text {attempt}")
                # Saved after the agent's next save, Save asks.
                wait_for(lambda: len(agent.saves) > saves, timeout=10, what="the agent's next save")
                page.click("button", "Save")
                page.find("dialog", SAVE_OVER)
                for press in range(1, 6):
                    time.sleep(READING)
                    shown = self.asked_fields()
                    page.click("button", "Save my version", within="dialog")
                    # Stored, the question closes; asked again, it shows the newer stored text.
                    wait_for(lambda: page.absent("dialog") or
                             (self.asked_fields() != shown and not page.absent("button", "Save my version",
                                                                                within="dialog")),
                             timeout=15, what="the save stored, or asked again")
                    if page.absent("dialog"):
                        break
                presses.append(press)
                self.saved_toast()
                wait_for(lambda: "Unsaved changes" not in self.crumb(), what="the prompt open as saved")
        print(f"{self.PROMPTS} prompts: presses of Save my version until stored: {presses}")
        self.assertGreaterEqual(sum(1 for count in presses if count <= 2), 9, presses)


class AgentsAt1000Test(AgentsCase):
    PROMPTS = 1000


class AgentsAt10000Test(AgentsCase):
    PROMPTS = 10000


if __name__ == "__main__":
    unittest.main()
