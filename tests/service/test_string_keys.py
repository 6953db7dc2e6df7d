"""`tavlo-service check` warns about gaps in a client's string tables (a key one language has and
another lacks, a key the app reads that a table does not define) and still passes the folder; the
README's list of the app's keys is the one `tavlo-service strings` prints from the app's own table.

    python3 tests/service/test_string_keys.py          # the test
    python3 tests/service/test_string_keys.py --update # rewrites the README's list
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import service_harness as h
from test_import_rules import both, edit

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEMO = os.path.join(ROOT, "demo")
README = os.path.join(ROOT, "README.md")
BEGIN, END = "<!-- app-strings: tavlo-service strings -->\n", "<!-- /app-strings -->\n"


def strings_table():
    return subprocess.run([h.SERVICE, "strings"], capture_output=True, text=True, check=True, timeout=60).stdout


def readme_parts():
    with open(README, encoding="utf-8") as f:
        text = f.read()
    start, end = text.index(BEGIN) + len(BEGIN), text.index(END)
    return text[:start], text[start:end], text[end:]


# (what is changed in a copy of the demo, the warnings check must print)
CASES = [
    ("the demo", lambda root: None, []),
    ("an app key missing in one language",
     edit("strings/en.xml", '  <String key="Label_Quiz_Next" value="Next" />\n', ""),
     ['strings/en.xml: no "Label_Quiz_Next", which the app reads and strings/de.xml has '
      '(it shows its built-in text)']),
    ("an app key missing in both",
     both(edit("strings/de.xml", '  <String key="Dialog_Yes" value="Ja" />\n', ""),
          edit("strings/en.xml", '  <String key="Dialog_Yes" value="Yes" />\n', "")),
     ['strings/de.xml: no "Dialog_Yes", which the app reads (it shows its built-in text)',
      'strings/en.xml: no "Dialog_Yes", which the app reads (it shows its built-in text)']),
    ("a client's own key in one language only",
     edit("strings/de.xml", "</Strings>", '<String key="Label_House_Motto" value="Willkommen" /></Strings>'),
     ['strings/en.xml: no "Label_House_Motto", which strings/de.xml has']),
]


class StringKeysTest(unittest.TestCase):
    def test_check_warns_and_passes(self):
        for name, change, warnings in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                copy = os.path.join(tmp, "client")
                shutil.copytree(DEMO, copy, ignore=shutil.ignore_patterns("tools", "__pycache__"))
                change(copy)
                result = subprocess.run([h.SERVICE, "check", copy], capture_output=True, text=True, timeout=120)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                printed = [line[len("warning: "):] for line in result.stdout.splitlines()
                           if line.startswith("warning: ")]
                self.assertEqual(printed, warnings)

    def test_readme_lists_the_app_keys(self):
        _, listed, _ = readme_parts()
        self.assertEqual(listed, strings_table(),
                         "the README's list of string keys is stale: python3 tests/service/test_string_keys.py --update")


if __name__ == "__main__":
    if shutil.which(h.SERVICE) is None and not os.path.isfile(h.SERVICE):
        sys.exit(h.SKIP)
    if sys.argv[1:] == ["--update"]:
        head, _, tail = readme_parts()
        with open(README, "w", encoding="utf-8") as f:
            f.write(head + strings_table() + tail)
        sys.exit(0)
    unittest.main()
