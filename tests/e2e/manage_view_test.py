"""The Manage view end to end: the prompt list with its ticks and bulk actions, and the shared
block editor, on libraries prepared and checked through the command line."""

import json
import time
import unittest

from harness import wait_for
from page_case import FOCUSED_BORDER, PageCase

# Where each part of an element shows its content: the left and right edges of its icon and
# text as far as the boxes around the text let them show, and for a text that is cut, the
# text-overflow of the box that cuts it ("" for a part that shows whole).
PARTS_SHOWN = """
return [...arguments[0].children].map(part => {
  const range = document.createRange();
  range.selectNodeContents(part);
  const content = range.getBoundingClientRect();
  const walker = document.createTreeWalker(part, NodeFilter.SHOW_TEXT);
  let text = walker.nextNode();
  while (text && !text.data.trim()) text = walker.nextNode();
  let [left, right, cut] = [content.left, content.right, ''];
  for (let box = text.parentElement; box; box = box.parentElement) {
    if (getComputedStyle(box).overflowX === 'visible') continue;
    const edges = box.getBoundingClientRect();
    if (edges.right < right - 0.5 && !cut) cut = getComputedStyle(box).textOverflow;
    [left, right] = [Math.max(left, edges.left), Math.min(right, edges.right)];
  }
  return [part.textContent, left, right, cut];
});
"""

# For each open shared block's head: on how many lines its "by N prompt(s)" stands.
COUNT_LINES = """
return [...document.querySelectorAll('.block-item[data-open] .block-shared')].map(head => {
  const walker = document.createTreeWalker(head, NodeFilter.SHOW_TEXT);
  const texts = [];
  for (let text = walker.nextNode(); text; text = walker.nextNode()) texts.push(text);
  const range = document.createRange();
  range.setStart(texts.find(t => t.data.includes('by')), 0);
  const last = texts.find(t => t.data.includes('prompt'));
  range.setEnd(last, last.data.length);
  // Boxes of one line may differ in their tops by a pixel or two (the count is in another font).
  const tops = [...range.getClientRects()].filter(r => r.width > 0).map(r => r.top).sort((a, b) => a - b);
  return tops.filter((top, i) => i === 0 || top - tops[i - 1] > 4).length;
});
"""

# The box that holds the element's text itself: how it lays the text out, whether the text is
# cut and with what, and its title.
TEXT_BOX = """
const walker = document.createTreeWalker(arguments[0], NodeFilter.SHOW_TEXT);
let text = walker.nextNode();
while (text && !text.data.trim()) text = walker.nextNode();
const box = text.parentElement;
const style = getComputedStyle(box);
return [style.display, box.scrollWidth > box.clientWidth, style.textOverflow, box.title];
"""


class ManageCase(PageCase):
    def save(self, **fields):
        return self.cli("save", json.dumps(fields))

    def prompts(self):
        return {row["label"]: row for row in self.cli("list")["prompts"]}

    def open_manage(self, shown):
        """Switches to Manage and shows all banks once the page has the prepared library (`shown`
        prompts)."""
        page = self.page
        page.click("button", "Manage")
        self.wait_class("main.workspace.mode-manage")
        self.wait_for_the_window_laid_out()
        wait_for(lambda: page.texts(".select-popover [role=option]")[:1] == [f"All banks{shown}"],
                 what="the prepared library")
        page.click("button", "Bank filter")
        page.click("option", f"All banks{shown}")
        wait_for(lambda: page.texts(".sidebar-tabs .tab-count")[:1] == [str(shown)], what=f"{shown} prompts listed")

    def wait_for_the_window_laid_out(self):
        """Waits until the window has taken the manage size and stays put, so that pointer clicks
        land where the page's elements are."""
        def geometry():
            return self.desktop.x11("xdotool", "getwindowgeometry", self.program.window_id())

        def settled():
            before = geometry()
            time.sleep(0.2)
            return self.page.run("return window.innerWidth") == 1360 and geometry() == before

        wait_for(settled, what="the window laid out for Manage")

    def save_lack(self):
        """What the editor says beside Save that the draft lacks (through Save's description), or
        None; and whether Save is disabled."""
        return self.page.run("const save = arguments[0], id = save.getAttribute('aria-describedby');"
                             "return [id && document.getElementById(id).textContent, save.disabled]",
                             self.page.find("button", "Save", within=".editor-footer"))

    def disabled(self, element):
        return self.page.run("return arguments[0].disabled", element)

    def bulk_heading(self):
        return self.page.texts(".bulk-bar-heading strong")

    def listed(self, text):
        """The entry of the sidebar's list whose text begins with `text`, once the list shows it."""
        return self.page.find_starting("button", text, within=".management-list")

    def open_listed(self, name):
        self.page.pointer_click(self.listed(name))

    def choose(self, menu, option):
        """Opens the menu by its trigger's name and chooses the option."""
        self.page.click("button", menu)
        self.page.click("option", option)


class PromptListTest(ManageCase):
    def test_ticking_and_every_bulk_action(self):
        page = self.start()
        self.cli("bank-create", "Work")
        self.cli("bank-create", "Home")
        self.save(bank="Work", name="Alpha", text="First", tags=["été"])
        self.save(bank="Work", name="Beta", text="Second {{tone}}", flagged=True,
                  blocks=[{"key": "tone", "mode": "one", "options": [{"text": "warm"}]}])
        self.save(bank="Work", name="Gamma", text="Third", type="Code")
        self.save(bank="Home", name="Delta", text="Fourth")
        self.open_manage(4)
        self.assertEqual(page.texts(".select-all-meta"), ["4 prompts · Date added"])
        self.screenshot("manage-light")

        # Two ticks; a search hides one of them, and the bar counts only the shown one.
        page.click("checkbox", "Select Alpha")
        page.click("checkbox", "Select Beta")
        wait_for(lambda: self.bulk_heading() == ["2 selected"], what="two ticked")
        page.find("button", "Select all 4")
        page.fill("textbox", "Search prompts and tags", "alpha")
        wait_for(lambda: self.bulk_heading() == ["1 selected"], what="one ticked prompt shown")
        self.screenshot("manage-search-light")
        page.click("button", "Clear search")
        wait_for(lambda: self.bulk_heading() == ["2 selected"], what="both ticks back")

        # Move, type, tag (in another letter case, then a new tag) and untag.
        self.choose("Move selected prompts to bank", "Home")
        wait_for(lambda: {p["label"]: p["bank"] for p in self.cli("list")["prompts"]}
                 == {"Alpha": "Home", "Beta": "Home", "Gamma": "Work", "Delta": "Home"}, what="the move stored")
        self.choose("Set type of selected prompts", "Code")
        wait_for(lambda: self.prompts()["Beta"]["type"] == "Code", what="the type stored")
        self.assertEqual(self.prompts()["Alpha"]["type"], "Code")

        page.click("button", "Add a tag to selected prompts")
        popover = page.find("dialog", "Add a tag to selected prompts")
        wait_for(lambda: page.focused_name() == "Find or create a tag" or
                 page.run("return document.activeElement.placeholder") == "Find or create a tag",
                 what="the tag field focused")
        self.screenshot("manage-tag-popover-light")
        # Escape closes only the popover, and adds nothing.
        page.fill("textbox", "Find or create a tag", "urgent")
        page.key("Escape")
        page.wait_gone("dialog", "Add a tag to selected prompts")
        self.assertEqual(self.bulk_heading(), ["2 selected"])
        self.assertEqual(self.prompts()["Beta"]["tags"], [])
        page.click("button", "Add a tag to selected prompts")
        page.fill("textbox", "Find or create a tag", "ÉTÉ")
        self.assertEqual(page.texts(".add-tag-list button"), ["été1"])
        page.key("Return")
        page.wait_gone("dialog", "Add a tag to selected prompts")
        wait_for(lambda: self.prompts()["Beta"]["tags"] == ["été"], what="the listed tag added")
        self.assertEqual([tag["name"] for tag in self.cli("overview")["tags"]], ["été"])

        page.click("button", "Add a tag to selected prompts")
        page.fill("textbox", "Find or create a tag", " urgent ")
        page.click("button", "Create “urgent”new")
        wait_for(lambda: self.prompts()["Alpha"]["tags"] == ["urgent", "été"], what="the new tag added")
        self.assertEqual(self.prompts()["Gamma"]["tags"], [])

        # Escape in an open menu closes only the menu.
        page.click("button", "Remove a tag from selected prompts")
        page.find("listbox", "Remove a tag from selected prompts")
        self.assertEqual(page.texts("[role=listbox]:popover-open [role=option]"), ["urgent", "été"])
        page.key("Escape")
        page.wait_gone("listbox", "Remove a tag from selected prompts")
        self.assertEqual(self.bulk_heading(), ["2 selected"])
        self.choose("Remove a tag from selected prompts", "été")
        wait_for(lambda: self.prompts()["Alpha"]["tags"] == ["urgent"], what="the tag removed")
        self.assertEqual(self.prompts()["Beta"]["tags"], ["urgent"])

        # Select all, then only two of them go, after asking.
        page.click("checkbox", "Select all")
        wait_for(lambda: self.bulk_heading() == ["4 selected"], what="all ticked")
        self.assertTrue(page.absent("button", "Select all 4"))
        page.click("button", "Clear selection")
        page.wait_gone("toolbar", "Bulk actions")
        page.click("checkbox", "Select Gamma")
        page.click("checkbox", "Select Delta")
        page.click("button", "Delete")
        page.find("dialog", "Delete 2 prompts?")
        self.screenshot("manage-delete-light")
        page.click("button", "Delete", within="dialog")
        page.wait_gone("dialog")
        wait_for(lambda: sorted(self.prompts()) == ["Alpha", "Beta"], what="two prompts deleted")
        page.wait_gone("toolbar", "Bulk actions")

        page.click("button", "Use dark theme")
        self.wait_class(".app.theme-dark")
        page.click("checkbox", "Select Beta")
        self.screenshot("manage-dark")

        # A list of more than 250 rows keeps only the rows near its visible part in the document,
        # placed where the whole list would have them: scrolled to its end, the last row (the
        # oldest) shows and opens.
        for n in range(1, 301):
            self.save(bank="Work", name=f"Row {n:03}", text=f"Text {n}")
        wait_for(lambda: page.texts(".sidebar-tabs .tab-count")[:1] == ["302"], what="302 prompts listed")
        page.scroll_to_end(".management-list")
        wait_for(lambda: page.texts(".management-prompt-title span:first-child")[-3:] == ["Row 001", "Beta", "Alpha"],
                 what="the list's last rows shown")
        shown = page.row_spans(".management-prompt-item")
        self.assertLess(len(shown), 302)
        self.assertTrue(all(bottom <= next_top for (_, bottom), (next_top, _) in zip(shown, shown[1:])), shown)
        self.screenshot("manage-scrolled-dark")
        self.open_listed("Alpha")
        wait_for(lambda: page.texts(".editor-crumb") == ["HomeAlpha0 copies"], what="the last row open")

        # Narrowed to 100 rows while scrolled to the end, the list holds every row and shows rows
        # where it is scrolled to.
        page.fill("textbox", "Search prompts and tags", "row 1")
        wait_for(lambda: page.texts(".sidebar-tabs .tab-count")[:1] == ["100"], what="the rows narrowed")
        self.assertEqual(page.texts(".management-prompt-title span:first-child"), [f"Row {n}" for n in range(199, 99, -1)])
        wait_for(lambda: page.shows_rows(".management-list", ".management-prompt-item"), what="rows in the list's visible part")
        self.screenshot("manage-narrowed-scrolled-dark")

        # A bank name of 37 characters: the row's meta line cuts the bank with an ellipsis and keeps
        # the type and the block count whole, none over another.
        long_bank = "Quarterly planning and research notes"
        self.cli("bank-create", long_bank)
        prefix = "release notes for the quarterly planning and research cycle, "
        tags = [f"{prefix}draft", f"{prefix}final"] + [f"tag {n}" for n in range(17)]
        self.save(bank=long_bank, name="Long banked", text="Fifth {{tone}}", type="Code", tags=tags,
                  blocks=[{"key": "tone", "mode": "one", "options": [{"text": "warm"}]}])
        page.fill("textbox", "Search prompts and tags", "Long banked")
        wait_for(lambda: page.texts(".management-prompt-title span:first-child") == ["Long banked"], what="the row")
        meta = page.run("return document.querySelector('.management-prompt-meta')")
        parts = page.run(PARTS_SHOWN, meta)
        self.assertEqual([(text, cut) for text, _, _, cut in parts],
                         [(long_bank, "ellipsis"), ("Code", ""), ("1 block", "")])
        edges = [edge for _, left, right, _ in parts for edge in (left, right)]
        self.assertEqual(edges, sorted(edges), parts)
        self.screenshot("manage-long-bank-dark")

        # The bank filter cuts it with an ellipsis in a box of its own, in the menu and in its
        # trigger, and the title holds the whole name.
        page.click("button", "Bank filter")
        option = page.find("option", f"{long_bank}1")
        self.assertEqual(page.run(TEXT_BOX, option), ["block", True, "ellipsis", long_bank])
        self.screenshot("manage-long-bank-menu-dark")
        page.pointer_click(option)
        trigger = page.find("button", "Bank filter")
        wait_for(lambda: page.text(trigger) == long_bank, what="the long bank chosen")
        self.assertEqual(page.run(TEXT_BOX, trigger), ["block", True, "ellipsis", long_bank])
        value, chevron = page.run("return ['.select-value', '.select-chevron']"
                                  ".map(part => arguments[0].querySelector(part).getBoundingClientRect().right)", trigger)
        self.assertLess(value, chevron)

        # A bulk tag that the library refuses (it has 20 tags) brings the error bar, which moves
        # the bulk bar up: the Tag popover, still open, follows its trigger.
        page.click("checkbox", "Select Long banked")
        tag = page.find("button", "Add a tag to selected prompts")
        page.pointer_click(tag)
        page.fill("textbox", "Find or create a tag", "one more")
        placed = ("const [trigger, popover] = [arguments[0].getBoundingClientRect(), "
                  "document.querySelector('.add-tag-popover:popover-open').getBoundingClientRect()];"
                  "return [trigger.top - popover.bottom, popover.left - trigger.left]")
        self.assertEqual(page.run(placed, tag), [6, 0])
        top = page.run("return arguments[0].getBoundingClientRect().top", tag)
        page.key("Return")
        self.assertEqual(page.text(page.find("alert")), "Changes were not saved: A library can have up to 20 tags.")
        self.assertLess(page.run("return arguments[0].getBoundingClientRect().top", tag), top)
        wait_for(lambda: page.run(placed, tag) == [6, 0], what=f"the popover at its trigger ({page.run(placed, tag)})")
        self.screenshot("manage-tag-refused-dark")
        page.key("Escape")
        page.click("button", "Dismiss error")

        # Two tags that share a long beginning are told apart in the Untag menu by their titles.
        page.click("button", "Remove a tag from selected prompts")
        for name in tags[:2]:
            self.assertEqual(page.run(TEXT_BOX, page.find("option", name)), ["block", True, "ellipsis", name])
        self.screenshot("manage-untag-long-dark")
        page.key("Escape")

        page.click("button", "Use light theme")
        self.wait_class(".app.theme-light")
        self.screenshot("manage-long-bank-light")
        page.click("button", "Remove a tag from selected prompts")
        page.find("option", tags[0])
        self.screenshot("manage-untag-long-light")
        page.key("Escape")


class SharedBlocksTest(ManageCase):
    def shared(self):
        return {block["key"]: block for block in self.cli("overview")["sharedBlocks"]}

    def test_the_shared_block_editor(self):
        page = self.start()
        self.cli("bank-create", "Work")
        tone = {"key": "tone", "mode": "one", "shared": True,
                "options": [{"text": "warm"}, {"text": "dry"}, {"text": "odd"}]}
        voice = {"key": "voice", "mode": "one", "options": [{"text": "calm"}]}
        first = self.save(bank="Work", name="Letter", text="Write {{tone}} in {{voice}}", blocks=[tone, voice])
        self.open_manage(1)
        page.click("tab", "Shared blocks1")
        page.pointer_click(self.listed("toneOne"))
        self.screenshot("shared-block-light")
        for name in ("Block name", "Option 1 name", "Option 1 text"):
            self.assertEqual(page.focused_border("textbox", name), FOCUSED_BORDER["light"], name)

        # Delete is not offered while a prompt uses the block.
        delete = page.find("button", "Delete")
        self.assertTrue(self.disabled(delete))
        self.assertEqual(page.attribute(delete, "title"), "Remove its marker from every prompt that uses it first")

        # A rename that a user's own block refuses leaves everything as it was.
        page.fill("textbox", "Block name", "voice")
        page.click("button", "Save")
        alert = page.find("alert")
        self.assertEqual(page.text(alert), "Changes were not saved: A prompt using this block has its own block "
                         "with the new name.")
        self.assertEqual(self.cli("get", str(first["id"]))["text"], "Write {{tone}} in {{voice}}")
        self.assertIn("tone", self.shared())

        # A rename rewrites the user's markers.
        page.fill("textbox", "Block name", "mood")
        wait_for(lambda: page.texts(".shared-block-fields .side-hint")[:1]
                 == ["Saving renames {{tone}} to {{mood}} in 1 prompt."], what="the rename hint")
        self.screenshot("shared-block-rename-light")
        page.click("button", "Save")
        wait_for(lambda: "mood" in self.shared(), what="the rename stored")
        self.assertEqual(self.cli("get", str(first["id"]))["text"], "Write {{mood}} in {{voice}}")

        # Dragging the first option below the last puts it last.
        grip = page.find("button", "Move option 1: drag, or use the arrow keys")
        last = page.find("button", "Move option 3: drag, or use the arrow keys")
        page.pointer_drag(grip, last, below=30)
        wait_for(lambda: [area for area in page.run(
            "return [...document.querySelectorAll('.option-text')].map(e => e.value)")] == ["dry", "odd", "warm"],
            what="the option moved")
        page.click("button", "Save")
        wait_for(lambda: [o["text"] for o in self.shared()["mood"]["options"]] == ["dry", "odd", "warm"],
                 what="the order stored")

        # A new fixed block without users can be deleted. Until its name and text are there, the
        # editor says what it lacks beside the disabled Save.
        page.click("button", "New shared block")
        self.assertEqual(self.save_lack(), ["Block names need 1 to 40 characters without braces.", True])
        page.fill("textbox", "Block name", " sign-off ")
        self.assertEqual(self.save_lack(), [None, False])
        page.click("button", "Fixed")
        self.assertEqual(self.save_lack(), ["Enter some text for every fixed block.", True])
        self.screenshot("shared-block-lacking-light")
        page.fill("textbox", "Block text", "Thanks")
        self.assertEqual(self.save_lack(), [None, False])
        page.click("button", "Save")
        wait_for(lambda: "sign-off" in self.shared(), what="the new block stored")
        self.assertEqual(self.shared()["sign-off"]["mode"], "fixed")
        page.click("button", "Use dark theme")
        self.wait_class(".app.theme-dark")
        self.screenshot("shared-block-dark")
        page.click("button", "Delete")
        page.find("dialog", "Delete “sign-off”?")
        page.click("button", "Delete", within="dialog")
        wait_for(lambda: "sign-off" not in self.shared(), what="the block deleted")

        # Users whose names share a long beginning: each pill cuts its name with an ellipsis in a
        # box of its own, and the title holds the whole name.
        prefix = "A letter to the planning group about the research notes of this quarter and the next, " * 2
        users = [f"{prefix}first", f"{prefix}second"]
        for name in users:
            self.save(bank="Work", name=name, text="Also {{mood}}")
        page.pointer_click(self.listed("moodOne"))
        wait_for(lambda: len(page.find_all("button", None, within=".block-users")) == 3, what="three users")
        pills = page.run("return document.querySelector('.block-users')")
        for name in users:
            pill = page.run("return [...arguments[0].children].find(e => e.textContent === arguments[1])", pills, name)
            self.assertEqual(page.run(TEXT_BOX, pill), ["block", True, "ellipsis", name])
            self.assertLessEqual(*page.run("return [...arguments].map(e => e.getBoundingClientRect().right)",
                                           pill, pills))
        self.screenshot("shared-block-long-users-dark")
        page.click("button", "Use light theme")
        self.wait_class(".app.theme-light")
        self.screenshot("shared-block-long-users-light")

        # A user opens in the prompt editor.
        page.click("button", "Letter")
        page.find("tab", "Prompts3")
        row = self.listed("Letter")
        wait_for(lambda: page.attribute(row, "aria-pressed") == "true", what="the user open")

        # An open shared block's head keeps "by 1 prompt" on one line, whatever the length of the
        # block's name.
        keys = [(f"{n}-" + "shared-" * 6)[:n] for n in range(24, 41)]
        self.save(bank="Work", name="Many names", text=" ".join(f"{{{{{key}}}}}" for key in keys),
                  blocks=[{"key": key, "mode": "one", "shared": True, "options": [{"text": "x"}]} for key in keys])
        wait_for(lambda: page.find_all("button", "Many names", within=".management-list", exact=False),
                 what="the prompt listed")
        self.open_listed("Many names")
        wait_for(lambda: len(page.run("return document.querySelectorAll('.editor-side .block-toggle')")) == len(keys),
                 what="the blocks listed")

        def open_one_more():
            """Opens the first closed block with the keyboard (the pointer waits long for each
            toggle low in the scrolled side panel) and waits for it to open, so that a slow page
            never gets a second press that closes it again; whether none was closed."""
            closed = page.run("return document.querySelector('.editor-side .block-toggle[aria-expanded=false]')")
            if closed:
                page.run("arguments[0].focus()", closed)
                page.key("Return")
                wait_for(lambda: page.run("return arguments[0].getAttribute('aria-expanded')", closed) == "true",
                         what="the block open")
            return closed is None

        while not open_one_more():
            pass
        self.assertEqual(len(page.texts(".block-item[data-open] .block-shared")), len(keys))
        lines = page.run(COUNT_LINES)
        self.assertEqual(lines, [1] * len(keys))
        self.screenshot("editor-shared-heads-light")
        page.click("button", "Use dark theme")
        self.wait_class(".app.theme-dark")
        self.screenshot("editor-shared-heads-dark")


if __name__ == "__main__":
    unittest.main()
