#!/usr/bin/env python3
"""The demo client passes the folder check, and it keeps the conventions of the demo itself.

    python3 demo/tools/test_check.py

The rules every client folder must meet live in the service (`tavlo-service check`, which
check.py runs); tests/service/test_import_rules.py breaks copies of the demo against each of them.
What is checked here only suits the demo, which shows every screen in both languages and stays
small: every language has the same contents and strings, every string the app reads is there,
every content but the start content has a parent and is reachable through the parent's buttons, the settings leave what the service
and the deployment supply to them, the music is a small WAV, and the folder stays small. An
agency's client may well differ in any of these (a content missing in one language falls back to
the default one, the app has its own texts), so the importer does not refuse them.
"""

import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import wave
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True  # keep the client folder free of caches

TOOLS = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.dirname(TOOLS)

sys.path.insert(0, TOOLS)
from check import service_program  # noqa: E402


def app_keys():
    """Every key the app reads from the string table, as the service knows them from the app's own list."""
    program = service_program()
    if program is None:
        raise unittest.SkipTest("tavlo-service not built")
    out = subprocess.run([program, "strings", "--keys"], capture_output=True, text=True, check=True, timeout=60)
    return out.stdout.split()


# The service fills in its own image address, the deployment the map key.
LEFT_TO_OTHERS = ["ImageServiceURL", "BingKey"]
TARGETS = {"MenuButton", "TextMenuButton", "CouponListButton", "GeoListButton"}
MAX_FOLDER_BYTES = 5 * 1000 * 1000
MAX_MEDIA_BYTES = 2 * 1000 * 1000


def demo_conventions(folder):
    """The problems of a folder against the demo's own conventions (the folder has passed the check)."""
    problems = []
    with open(os.path.join(folder, "client.json"), encoding="utf-8") as f:
        client = json.load(f)
    codes = [lang["code"] for lang in client["languages"]]
    default, start = client["defaultLanguage"], client["startContentId"]

    contents = {}
    for code in codes:
        path = os.path.join(folder, "contents", code)
        contents[code] = {int(n[:-4]): ET.parse(os.path.join(path, n)).getroot() for n in os.listdir(path)}
    for code in codes:
        if set(contents[code]) != set(contents[default]):
            problems.append(f"contents/{code}: contents differ from the default language: "
                            f"{sorted(set(contents[default]) ^ set(contents[code]))}")
        pages = contents[code]
        links = {cid: {int(el.get("contentId")) for el in root.iter()
                       if el.tag in TARGETS and el.get("nonav", "").lower() != "true"}
                 for cid, root in pages.items()}
        for cid, root in pages.items():
            parent = root.get("parentId")
            if (cid == start) != (parent is None):
                problems.append(f"contents/{code}/{cid}.xml: only the start content goes without a parentId")
            elif cid != start and cid not in links.get(int(parent), set()):
                problems.append(f"contents/{code}/{cid}.xml: parent {parent} has no button that leads here")
        seen, todo = set(), [start]
        while todo:
            cid = todo.pop()
            if cid not in seen and cid in links:
                seen.add(cid)
                todo.extend(links[cid])
        problems += [f"contents/{code}/{cid}.xml: not reachable from the start content"
                     for cid in sorted(set(pages) - seen)]

    keys = {}
    for code in codes:
        table = {s.get("key"): s.get("value") for s in ET.parse(os.path.join(folder, "strings", code + ".xml")).getroot()}
        for key in app_keys():
            if not (table.get(key) or "").strip():
                problems.append(f'strings/{code}.xml: key "{key}" missing or empty')
        keys[code] = set(table)
        if keys[code] != keys[default]:
            problems.append(f"strings/{code}.xml: keys differ from {default}: {sorted(keys[code] ^ keys[default])}")

    # Each language reads its own news; a room costs on the hotel's pages what it costs in the app.
    for code in codes:
        for cid, root in contents[code].items():
            for rss in root.iter("RSS"):
                feed = os.path.join(folder, "feeds", rss.get("feed", ""))
                if os.path.isfile(feed):
                    language = (ET.parse(feed).getroot().findtext("channel/language") or "").split("-")[0]
                    if language != code:
                        problems.append(f"contents/{code}/{cid}.xml: its feed {rss.get('feed')} is in {language!r}")
    app_prices = {b.get("label"): b.get("info") for root in contents[default].values()
                  for b in root.iter("TextMenuButton") if "€" in (b.get("info") or "")}
    row = re.compile(r'<tr><td>([^<]+)</td><td class="price">([^<]+)</td></tr>')
    for name in sorted(os.listdir(os.path.join(folder, "pages"))):
        if name.endswith(".html"):
            with open(os.path.join(folder, "pages", name), encoding="utf-8") as f:
                page = {html.unescape(n): html.unescape(p) for n, p in row.findall(f.read())}
            if page and page != app_prices:
                problems.append(f"pages/{name}: prices {page} differ from the app's {app_prices}")

    settings = {s.get("key"): s.get("value") for s in ET.parse(os.path.join(folder, "settings.xml")).getroot()}
    problems += [f"settings.xml: {key} is supplied by the service or the deployment, not the client"
                 for key in LEFT_TO_OTHERS if key in settings]

    total = 0
    for base, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(base, name)
            total += os.path.getsize(path)
            if os.path.basename(base) == "media" and os.path.getsize(path) > MAX_MEDIA_BYTES:
                problems.append(f"media/{name}: more than {MAX_MEDIA_BYTES} bytes")
            if os.path.basename(base) == "media" and name.endswith(".wav"):
                with wave.open(path) as w:
                    if w.getnchannels() != 1 or w.getsampwidth() not in (1, 2) or w.getframerate() != 22050:
                        problems.append(f"media/{name}: should be 22050 Hz mono, 8 or 16 bit")
    if total > MAX_FOLDER_BYTES:
        problems.append(f".: {total} bytes, more than {MAX_FOLDER_BYTES}")
    return problems


def edit(path, old, new):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    assert old in text, (path, old)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new, 1))


# (name, how the copy is broken, text the report must contain); each copy still passes the check.
FAULTS = [
    ("content missing in one language", lambda d: os.remove(f"{d}/contents/en/53.xml"),
     "contents differ from the default language: [53]"),
    ("parent that does not link here", lambda d: edit(f"{d}/contents/de/31.xml", 'parentId="30"',
                                                      'parentId="20"'), "parent 20 has no button"),
    ("unreachable content", lambda d: edit(f"{d}/contents/de/1.xml", 'contentId="65"', 'contentId="10"'),
     "contents/de/65.xml: not reachable"),
    ("missing string key", lambda d: edit(f"{d}/strings/en.xml", 'key="Label_Quiz_ResultText"',
                                          'key="Label_Quiz_Result"'), 'key "Label_Quiz_ResultText" missing'),
    ("missing weather text", lambda d: edit(f"{d}/strings/de.xml", 'key="WeatherCode_sleet"',
                                            'key="WeatherCode_Sleet"'), "WeatherCode_sleet"),
    ("English news from the German feed", lambda d: edit(f"{d}/contents/en/75.xml", 'feed="news-en.xml"',
                                                         'feed="news.xml"'),
     "contents/en/75.xml: its feed news.xml is in 'de'"),
    ("a price on the hotel's pages that the app does not show",
     lambda d: edit(f"{d}/pages/zimmer.html", "ab € 129", "ab € 148"), "pages/zimmer.html: prices"),
    ("image address left in the settings", lambda d: edit(f"{d}/settings.xml", "</Settings>",
                                                          '<Setting key="ImageServiceURL" value="x"/></Settings>'),
     "ImageServiceURL is supplied"),
]


def run_check(folder):
    return subprocess.run([sys.executable, os.path.join(TOOLS, "check.py"), folder], capture_output=True,
                          text=True, timeout=120)


class CheckTest(unittest.TestCase):
    def test_demo_passes(self):
        result = run_check(DEMO)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # Both languages carry every text: no screen falls back to the app's own.
        self.assertNotIn("warning:", result.stdout)
        self.assertEqual(demo_conventions(DEMO), [])

    def test_conventions_catch_their_faults(self):
        for name, breaks, expected in FAULTS:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                copy = os.path.join(tmp, "client")
                shutil.copytree(DEMO, copy, ignore=shutil.ignore_patterns("tools", "__pycache__"))
                breaks(copy)
                # Not a fault of a client folder: the check passes it, only the demo refuses it.
                self.assertEqual(run_check(copy).returncode, 0, name)
                self.assertRegex("\n".join(demo_conventions(copy)), re.escape(expected))


if __name__ == "__main__":
    unittest.main()
