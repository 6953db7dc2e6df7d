#!/usr/bin/env python3
"""The folder check passes the demo client and catches each kind of fault in a broken copy.

    python3 demo/tools/test_check.py
"""

import importlib.util
import sys
import os
import re
import shutil
import tempfile
import unittest

sys.dont_write_bytecode = True  # keep the client folder free of caches

TOOLS = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.dirname(TOOLS)

found = importlib.util.spec_from_file_location("check", os.path.join(TOOLS, "check.py"))
check = importlib.util.module_from_spec(found)
found.loader.exec_module(check)


def edit(path, old, new):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    assert old in text, (path, old)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new, 1))


# (name, how the copy is broken, text the report must contain)
FAULTS = [
    ("link to a missing page", lambda d: edit(f"{d}/contents/de/91.xml", "index.html", "start.html"),
     "page start.html is not in pages/"),
    ("page with a blank in its name", lambda d: os.rename(f"{d}/pages/impressum.html", f"{d}/pages/im pressum.html"),
     "page names hold letters"),
    ("malformed content", lambda d: edit(f"{d}/contents/en/20.xml", "</Content>", "</Contnt>"),
     "contents/en/20.xml: not well-formed"),
    ("missing picture", lambda d: os.remove(f"{d}/images/1404.jpg"), "picture 1404 does not exist"),
    ("crop outside the picture", lambda d: edit(f"{d}/contents/de/10.xml", 'crop="0,40,640,320"',
                                                'crop="0,40,640,500"'), "crop 0,40,640,500 lies outside"),
    # A content missing in one language falls back to the default one: no dead link, but the
    # languages differ.
    ("target missing in one language", lambda d: os.remove(f"{d}/contents/en/53.xml"),
     "contents differ from the default language: [53]"),
    ("target missing in every language",
     lambda d: [os.remove(f"{d}/contents/{code}/53.xml") for code in ("de", "en")],
     "target 53 does not exist in any language"),
    ("parent that does not exist", lambda d: edit(f"{d}/contents/de/31.xml", 'parentId="30"', 'parentId="39"'),
     "parentId 39 does not exist"),
    ("parent that does not link here", lambda d: edit(f"{d}/contents/de/31.xml", 'parentId="30"',
                                                      'parentId="20"'), "parent 20 has no button"),
    ("unreachable content", lambda d: edit(f"{d}/contents/de/1.xml", 'contentId="65"', 'contentId="10"'),
     "contents/de/65.xml: not reachable"),
    ("attribute in the wrong letter case", lambda d: edit(f"{d}/contents/de/20.xml", 'contentId="21"',
                                                          'contentID="21"'), 'has no attribute "contentID"'),
    ("element the app does not know", lambda d: edit(f"{d}/contents/en/65.xml", "<Newsletter />",
                                                     "<NewsLetter />"), "<NewsLetter> is no element"),
    ("active that does not skip", lambda d: edit(f"{d}/contents/de/75.xml", 'active="false"', 'active="False"'),
     'only skips with exactly "false"'),
    ("broken text-layout markup", lambda d: edit(f"{d}/contents/de/23.xml", "</flow>", "</flo>"),
     "text-layout markup is not well-formed"),
    ("missing string key", lambda d: edit(f"{d}/strings/en.xml", 'key="Label_Quiz_ResultText"',
                                          'key="Label_Quiz_Result"'), 'key "Label_Quiz_ResultText" missing'),
    ("missing weather text", lambda d: edit(f"{d}/strings/de.xml", 'key="WeatherCode_sleet"',
                                            'key="WeatherCode_Sleet"'), "WeatherCode_sleet"),
    ("date format with names", lambda d: edit(f"{d}/strings/de.xml", 'value="DD.MM.YYYY"', 'value="D. MMMM YYYY"'),
     "Format_Date"),
    ("image address left in the settings", lambda d: edit(f"{d}/settings.xml", "</Settings>",
                                                          '<Setting key="ImageServiceURL" value="x"/></Settings>'),
     "ImageServiceURL is supplied"),
    ("colour in the wrong form", lambda d: edit(f"{d}/settings.xml", 'value="0x2F3B35"', 'value="#2F3B35"'),
     "ViewBGColor"),
    ("music too short to start", lambda d: shorten_wav(f"{d}/media/2001.wav", 20.0),
     "the app never starts music"),
]


def shorten_wav(path, seconds):
    import wave
    with wave.open(path) as w:
        params, frames = w.getparams(), w.readframes(int(seconds * w.getframerate()))
    with wave.open(path, "wb") as w:
        w.setparams(params)
        w.writeframes(frames)


class CheckTest(unittest.TestCase):
    def test_demo_passes(self):
        checker = check.Checker(DEMO)
        checker.run()
        self.assertEqual(checker.problems, [])

    def test_faults_are_reported(self):
        for name, breaks, expected in FAULTS:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                copy = os.path.join(tmp, "client")
                shutil.copytree(DEMO, copy, ignore=shutil.ignore_patterns("tools", "__pycache__"))
                breaks(copy)
                checker = check.Checker(copy)
                checker.run()
                report = "\n".join(checker.problems)
                self.assertRegex(report, re.escape(expected))


if __name__ == "__main__":
    unittest.main()
