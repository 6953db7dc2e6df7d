"""`tavlo-service check` tells every problem of a folder in one pass, one line per fault, with the
name meant when a name is misspelt; what imports but is not read (unknown attributes on <Content>,
setting and string keys the app does not read) comes as warnings, apart from the problems, and
--strict refuses a folder with warnings."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import service_harness as h
from test_import_rules import both, edit

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEMO = os.path.join(ROOT, "demo")

# (case, change, problems, warnings): each a list of (file, words); every line check prints must be
# one of them, in this order.
CASES = [
    ("the demo", lambda root: None, [], []),
    ("broken client.json does not hide content faults",
     both(edit("client.json", '"name"', "name"),
          edit("contents/en/65.xml", "<Newsletter />", "<NewsLetter />")),
     [("client.json", "not a JSON object"),
      ("contents/en/65.xml", "<NewsLetter> is no element the app shows; did you mean <Newsletter>?")], []),
    ("broken picture does not hide content faults",
     both(lambda root: open(os.path.join(root, "images", "1201.png"), "r+b").truncate(300),
          edit("contents/de/20.xml", 'contentId="21"', 'contentID="21"')),
     [("images/1201.png", "cannot be decoded as a picture"),
      ("contents/de/20.xml", '<TextMenuButton> has no attribute "contentID"; did you mean "contentId"?')], []),
    ("misspelt control with children is one line",
     both(edit("contents/de/41.xml", "<Gallery>", "<Galery>"), edit("contents/de/41.xml", "</Gallery>", "</Galery>")),
     [("contents/de/41.xml", "<Galery> is no element the app shows; did you mean <Gallery>?")], []),
    ("misspelt child",
     edit("contents/de/80.xml", "<Location ", "<Locaton "),
     [("contents/de/80.xml", "<Map> has no child <Locaton>; did you mean <Location>?")], []),
    ("unknown attribute on Content",
     edit("contents/de/10.xml", "<Content ", '<Content titel="Hotel" '), [],
     [("contents/de/10.xml", '<Content> has no attribute "titel", the app ignores it; did you mean "title"?')]),
    ("misspelt setting key",
     edit("settings.xml", 'key="FontColor"', 'key="FontColour"'), [],
     [("settings.xml", '"FontColour" is no setting the app reads; did you mean "FontColor"?')]),
    ("setting key near none",
     edit("settings.xml", "</Settings>", '<Setting key="LobbyMood" value="calm" /></Settings>'), [],
     [("settings.xml", '"LobbyMood" is no setting the app reads')]),
    ("misspelt string key is one warning, not a gap as well",
     edit("strings/de.xml", 'key="Dialog_Yes"', 'key="Dialog_Yess"'), [],
     [("strings/de.xml", '"Dialog_Yess" is no string key the app reads; did you mean "Dialog_Yes"?')]),
]


def lines(text, folder):
    """(file relative to the folder, the rest) of every line that names a file of the folder."""
    out = []
    for line in text.splitlines():
        if line.startswith(folder + os.sep):
            rel, _, rest = line[len(folder) + 1:].partition(": ")
            out.append((re.sub(r":\d+:\d+$", "", rel), rest))
    return out


class CheckReportTest(unittest.TestCase):
    def test_everything_at_once(self):
        for case, change, problems, warnings in CASES:
            with self.subTest(case), tempfile.TemporaryDirectory() as tmp:
                folder = os.path.join(tmp, "client")
                shutil.copytree(DEMO, folder, ignore=shutil.ignore_patterns("tools", "__pycache__"))
                change(folder)
                result = subprocess.run([h.SERVICE, "check", folder], capture_output=True, text=True, timeout=120)
                self.assertEqual(result.returncode, 1 if problems else 0, result.stderr)
                printed = lines(result.stderr, folder)
                told = [(f, w[len("warning: "):]) for f, w in printed if w.startswith("warning: ")]
                faults = [(f, w) for f, w in printed if not w.startswith("warning: ")]
                self.assertEqual(len(faults), len(problems), faults)
                self.assertEqual(len(told), len(warnings), told)
                for (f, text), (file, words) in zip(faults + told, problems + warnings):
                    self.assertEqual(f, file)
                    self.assertIn(words, text)
                # The warnings come after the problems.
                self.assertEqual(printed, faults + [(f, "warning: " + w) for f, w in told])
                self.assertNotIn("\nwarning: ", "\n" + result.stdout)
                strict = subprocess.run([h.SERVICE, "check", "--strict", folder], capture_output=True, text=True,
                                        timeout=120)
                self.assertEqual(strict.returncode, 1 if problems or warnings else 0, strict.stderr)


if __name__ == "__main__":
    if shutil.which(h.SERVICE) is None and not os.path.isfile(h.SERVICE):
        sys.exit(h.SKIP)
    unittest.main()
