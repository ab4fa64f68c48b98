"""A library holding a prompt of 40 MiB: the panel shows it, follows an agent's save beside it, and
copies it, and copies again right after. The copies are read back from the clipboard and the
library through `cli list`."""

import json
import os
import subprocess
import unittest

from harness import START_TIMEOUT, wait_for
from page_case import PROGRAM, PageCase

LARGE_BYTES = 40 * 1024 * 1024


def large_text():
    """40 MiB of numbered lines, so that a text cut short or put together wrongly shows."""
    lines, size, n = [], 0, 0
    while size < LARGE_BYTES:
        line = f'Line {n}: keep "each" step \\ short.\n'
        lines.append(line)
        size += len(line)
        n += 1
    return "".join(lines).rstrip("\n")


class LargePromptTest(PageCase):
    def copy_counts(self):
        return {row["label"]: row["copyCount"] for row in self.cli("list")["prompts"]}

    def clipboard(self):
        return self.desktop.x11("xclip", "-o", "-selection", "clipboard")

    def test_shown_followed_and_copied(self):
        os.makedirs(os.path.dirname(self.library), exist_ok=True)
        os.close(os.open(self.library, os.O_CREAT | os.O_EXCL | os.O_WRONLY, 0o600))
        text = large_text()
        subprocess.run([PROGRAM, "cli", "--library", self.library, "save", "-"], env=self.desktop.env, check=True,
                       input=json.dumps({"bank": "Personal", "name": "Large", "text": text}), text=True,
                       stdout=subprocess.DEVNULL, timeout=START_TIMEOUT)
        self.cli("save", json.dumps({"bank": "Personal", "name": "Small", "text": "A small prompt."}))
        page = self.start()
        page.wait_text(".use-footer span", "2 prompts")

        # An agent's save beside it shows.
        self.cli("save", json.dumps({"bank": "Personal", "name": "From the agent", "text": "Saved by an agent."}))
        page.wait_text(".use-footer span", "3 prompts")
        page.find("button", "Copy From the agent")

        page.click("button", "Copy Large")
        page.wait_text(".feedback-toast[role=status]", "Copied to clipboard")
        wait_for(lambda: self.copy_counts()["Large"] == 1, what="the copy of Large recorded")
        copied = self.clipboard()
        self.assertEqual(len(copied), len(text))
        self.assertTrue(copied == text, "the clipboard holds another text")

        # Once the copy's answer has been read the page takes the next copy.
        wait_for(lambda: page.attribute(page.find("button", "New prompt"), "disabled") is None,
                 what="the page done with the copy")
        page.click("button", "Copy Small")
        wait_for(lambda: self.copy_counts()["Small"] == 1, what="the copy of Small recorded")
        self.assertEqual(self.clipboard(), "A small prompt.")
        self.assertEqual(self.copy_counts(), {"Large": 1, "Small": 1, "From the agent": 0})


if __name__ == "__main__":
    unittest.main()
