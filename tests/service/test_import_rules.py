"""The importer refuses a broken client folder, naming the file and, inside XML, the line and
column; demo/tools/check.py refuses the same folder with the same words. serve and export want a
database that exists; export --app wants a client that was imported."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import service_harness as h

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEMO = os.path.join(ROOT, "demo")
CHECK = os.path.join(DEMO, "tools", "check.py")


def edit(rel, old, new):
    def change(root):
        path = os.path.join(root, rel)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        assert old in text, (rel, old)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(old, new, 1))
    return change


def truncate(rel, size):
    def change(root):
        with open(os.path.join(root, rel), "r+b") as f:
            f.truncate(size)
    return change


def both(*changes):
    def change(root):
        for c in changes:
            c(root)
    return change


class ImportRulesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="tavlo-rules-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def broken_copy(self, change):
        folder = tempfile.mkdtemp(dir=self.tmp)
        shutil.rmtree(folder)
        shutil.copytree(DEMO, folder, ignore=shutil.ignore_patterns("tools"))
        change(folder)
        return folder

    def test_importer_and_check_refuse_alike(self):
        # (case, change, the file named, "line:column" expected in the importer's message, words)
        table = [
            ("start content missing", edit("client.json", '"startContentId": 1', '"startContentId": 999'),
             "client.json", True, "start content 999 missing in de"),
            ("contentId is not the file name", edit("contents/de/10.xml", 'contentId="10"', 'contentId="11"'),
             "contents/de/10.xml", True, 'contentId "11" differs from the file name'),
            ("menu target in no language",
             both(edit("contents/de/1.xml", 'contentId="20"', 'contentId="777"'),
                  edit("contents/en/1.xml", 'contentId="20"', 'contentId="777"')),
             "contents/de/1.xml", True, "target 777 does not exist in any language"),
            ("picture cut short", truncate("images/1201.png", 300), "images/1201.png", False,
             "cannot be decoded as a picture"),
            ("sound cut short", truncate("media/2001.wav", 30), "media/2001.wav", False,
             "cannot be decoded as WAV sound"),
        ]
        for case, change, where, positioned, words in table:
            with self.subTest(case):
                folder = self.broken_copy(change)
                db = os.path.join(self.tmp, case.replace(" ", "-") + ".db")
                imported = h.run_cli("import", folder, "--db", db, check=False)
                self.assertEqual(imported.returncode, 1, imported.stderr)
                self.assertIn(words, imported.stderr)
                located = re.escape(os.path.join(folder, where)) + (r":\d+:\d+: " if positioned else ": ")
                self.assertRegex(imported.stderr, located)
                checked = subprocess.run([sys.executable, CHECK, folder], capture_output=True, text=True,
                                         timeout=60)
                self.assertEqual(checked.returncode, 1, checked.stdout)
                self.assertTrue(any(line.startswith(where) and words in line
                                    for line in checked.stdout.splitlines()), checked.stdout)

    def test_demo_passes_both(self):
        db = os.path.join(self.tmp, "demo.db")
        self.assertEqual(h.run_cli("import", DEMO, "--db", db, check=False).returncode, 0)
        self.assertEqual(subprocess.run([sys.executable, CHECK, DEMO], capture_output=True).returncode, 0)

    def test_missing_database_is_not_created(self):
        missing = os.path.join(self.tmp, "nothing-here", "none.db")
        for args in (["serve", "--listen", "127.0.0.1:0"], ["export", "newsletter"]):
            with self.subTest(args[0]):
                result = h.run_cli(*args, "--db", missing, check=False)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("does not exist", result.stderr)
                self.assertFalse(os.path.exists(missing))

    def test_export_of_an_unknown_app(self):
        db = os.path.join(self.tmp, "export.db")
        h.run_cli("import", h.FIXTURE, "--db", db)
        result = h.run_cli("export", "newsletter", "--app", "999", "--db", db, check=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn("no client with app id 999", result.stderr)
        self.assertEqual(h.run_cli("export", "newsletter", "--app", "245", "--db", db).returncode, 0)


if __name__ == "__main__":
    unittest.main()
