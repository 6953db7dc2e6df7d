"""The importer refuses a broken client folder, naming the file and, inside XML or JSON, the line
and column; demo/tools/check.py (through `tavlo-service check`) refuses the same folder with the
same line, and neither writes anything. serve and export want a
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


def rename(rel, new):
    def change(root):
        os.rename(os.path.join(root, rel), os.path.join(root, new))
    return change


def remove(rel):
    return lambda root: os.remove(os.path.join(root, rel))


def shorten_wav(rel, seconds):
    def change(root):
        import wave
        path = os.path.join(root, rel)
        with wave.open(path) as w:
            params, frames = w.getparams(), w.readframes(int(seconds * w.getframerate()))
        with wave.open(path, "wb") as w:
            w.setparams(params)
            w.writeframes(frames)
    return change


def link(rel, target):
    """rel becomes a symbolic link to target: a path as given, or one made by target(root) (which may
    put a file outside the folder, next to it)."""
    def change(root):
        path = os.path.join(root, rel)
        to = target(root) if callable(target) else target
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        elif os.path.lexists(path):
            os.remove(path)
        os.symlink(to, path)
    return change


def outside_copy(rel):
    """A copy of the folder's rel next to the folder, its path relative to rel's place."""
    def make(root):
        copy = os.path.join(os.path.dirname(root), os.path.basename(root) + "-" + rel.replace("/", "-"))
        source = os.path.join(root, rel)
        if os.path.isdir(source):
            shutil.copytree(source, copy)
        else:
            shutil.copyfile(source, copy)
        return os.path.relpath(copy, os.path.dirname(source))
    return make


def nested(depth):
    """Map buttons inside each other, making a content that nests depth elements deep."""
    return "<MapButton>" * (depth - 1) + "</MapButton>" * (depth - 1)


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
        # (case, change, the file named, "line:column" expected, words)
        table = [
            # client.json
            ("start content missing", edit("client.json", '"startContentId": 1', '"startContentId": 999'),
             "client.json", True, "start content 999 missing in de"),
            ("client.json not JSON", edit("client.json", '"name"', "name"), "client.json", True,
             "not a JSON object"),
            ("default language not offered", edit("client.json", '"defaultLanguage": "de"', '"defaultLanguage": "fr"'),
             "client.json", True, 'defaultLanguage "fr" is not among the languages'),
            ("one code for two languages", edit("client.json", '"code": "en"', '"code": "de"'),
             "client.json", True, "languages need distinct ids and codes"),
            # pictures and media
            ("picture cut short", truncate("images/1201.png", 300), "images/1201.png", False,
             "cannot be decoded as a picture"),
            ("sound cut short", truncate("media/2001.wav", 30), "media/2001.wav", False,
             "cannot be decoded as WAV sound"),
            ("picture not named by its id", rename("images/1201.png", "images/logo.png"), "images/logo.png", False,
             "file name must be <id>.jpeg|jpg|png"),
            ("one id for a picture and a sound", rename("media/2001.wav", "media/1201.wav"), "media/1201.wav",
             False, "id 1201 is used twice"),
            ("missing picture", remove("images/1404.jpg"), "contents/de/30.xml", True,
             "picture 1404 does not exist"),
            ("crop outside the picture", edit("contents/de/10.xml", 'crop="0,40,640,320"', 'crop="0,40,640,500"'),
             "contents/de/10.xml", True, "crop 0,40,640,500 lies outside picture"),
            # contents and how they link
            ("malformed content", edit("contents/en/20.xml", "</Content>", "</Contnt>"), "contents/en/20.xml",
             True, "not well-formed XML"),
            ("contentId is not the file name", edit("contents/de/10.xml", 'contentId="10"', 'contentId="11"'),
             "contents/de/10.xml", True, 'contentId "11" differs from the file name'),
            ("menu target in no language",
             both(edit("contents/de/1.xml", 'contentId="20"', 'contentId="777"'),
                  edit("contents/en/1.xml", 'contentId="20"', 'contentId="777"')),
             "contents/de/1.xml", True, "target 777 does not exist in any language"),
            ("parent that does not exist", edit("contents/de/31.xml", 'parentId="30"', 'parentId="39"'),
             "contents/de/31.xml", True, "parentId 39 does not exist"),
            ("link to a missing page", edit("contents/de/91.xml", "index.html", "start.html"),
             "contents/de/91.xml", True, "page start.html is not in pages/"),
            ("page with a blank in its name", rename("pages/impressum.html", "pages/im pressum.html"),
             "pages/im pressum.html", False, "page names may hold letters"),
            # the elements the app reads
            ("attribute in the wrong letter case", edit("contents/de/20.xml", 'contentId="21"', 'contentID="21"'),
             "contents/de/20.xml", True, 'has no attribute "contentID"'),
            ("element the app does not know", edit("contents/en/65.xml", "<Newsletter />", "<NewsLetter />"),
             "contents/en/65.xml", True, "<NewsLetter> is no element the app shows"),
            ("active that does not skip", edit("contents/de/75.xml", 'active="false"', 'active="False"'),
             "contents/de/75.xml", True, 'only skips with exactly "false"'),
            ("broken text-layout markup", edit("contents/de/23.xml", "</flow>", "</flo>"), "contents/de/23.xml",
             True, "text-layout markup is not well-formed"),
            # nesting: refused whole, at the element past the limit (64 deep passes, see below)
            ("content nested 65 deep", edit("contents/de/80.xml", "</Content>", nested(65) + "</Content>"),
             "contents/de/80.xml", True, "elements nested more than 64 deep"),
            ("content nested 20,000 deep", edit("contents/de/80.xml", "</Content>", nested(20000) + "</Content>"),
             "contents/de/80.xml", True, "elements nested more than 64 deep"),
            ("text-layout markup nested 65 deep",
             edit("contents/de/23.xml", "</flow>", "<span>" * 64 + "</span>" * 64 + "</flow>"),
             "contents/de/23.xml", True, "text-layout markup nested more than 64 deep"),
            ("quiz question with three answers", edit("contents/de/61.xml", "<Answer>Tulpe</Answer>", ""),
             "contents/de/61.xml", True, "needs exactly four answers"),
            ("coupon date in another form", edit("contents/de/52.xml", 'to="2027-06-30"', 'to="30.06.2027"'),
             "contents/de/52.xml", True, "<CouponDetail to> holds no date YYYY-MM-DD"),
            ("place with a decimal comma", edit("contents/de/80.xml", 'lat="47.458"', 'lat="47,458"'),
             "contents/de/80.xml", True, "<Location lat> must be degrees"),
            # strings and settings
            ("date format with names", edit("strings/de.xml", 'value="DD.MM.YYYY"', 'value="D. MMMM YYYY"'),
             "strings/de.xml", True, 'Format_Date "D. MMMM YYYY" should be digits only'),
            ("text without its placeholder", edit("strings/en.xml", "of {1} questions", "of all questions"),
             "strings/en.xml", True, '"Label_Quiz_ResultText" lacks {1}'),
            ("string key twice", edit("strings/en.xml", 'key="Dialog_No"', 'key="Dialog_Yes"'), "strings/en.xml",
             True, 'key "Dialog_Yes" twice'),
            ("colour in the wrong form", edit("settings.xml", 'value="0x2F3B35"', 'value="#2F3B35"'),
             "settings.xml", True, 'ViewBGColor "#2F3B35" is not a colour 0xRRGGBB'),
            ("colour past 32 bits", edit("settings.xml", 'value="0x2F3B35"', 'value="4294967296"'),
             "settings.xml", True, 'ViewBGColor "4294967296" is not a colour'),
            ("hexadecimal colour past 32 bits", edit("settings.xml", 'value="0x2F3B35"', 'value="0x100000000"'),
             "settings.xml", True, 'ViewBGColor "0x100000000" is not a colour'),
            ("music without a file", edit("settings.xml", 'key="BackgroundSoundId" value="2001"',
                                          'key="BackgroundSoundId" value="2009"'),
             "settings.xml", True, "BackgroundSoundId 2009 has no file in media/"),
            # files from elsewhere: every link is refused, wherever it leads
            ("feed linked to a file of the machine", link("feeds/passwd.xml", "/etc/passwd"), "feeds/passwd.xml",
             False, "links are not allowed in feeds/"),
            ("feed linked out of the folder through ..", link("feeds/news.xml", outside_copy("feeds/news.xml")),
             "feeds/news.xml", False, "links are not allowed in feeds/"),
            ("map folder linked out of the folder", link("maps/road/up", lambda root: os.path.dirname(root)),
             "maps/road/up", False, "links are not allowed in maps/"),
            ("map tile linked to a picture of the folder", link("maps/road/9.png", "../../images/1002.png"),
             "maps/road/9.png", False, "links are not allowed in maps/"),
            ("page linked out of the folder", link("pages/impressum.html", outside_copy("pages/impressum.html")),
             "pages/impressum.html", False, "links are not allowed in pages/"),
            ("picture linked out of the folder", link("images/1002.png", outside_copy("images/1002.png")),
             "images/1002.png", False, "links are not allowed in images/"),
            ("feeds folder linked out of the folder", link("feeds", outside_copy("feeds")), "feeds", False,
             "links are not allowed in the client folder"),
            ("contents linked out of the folder", link("contents/en", outside_copy("contents/en")), "contents/en",
             False, "links are not allowed in contents/"),
            ("music too short to start",
             both(edit("settings.xml", 'key="IsBackgroundMusicEnabled" value="false"',
                       'key="IsBackgroundMusicEnabled" value="true"'), shorten_wav("media/2001.wav", 20.0)),
             "media/2001.wav", False, "20.0 s: the app never starts music of 20 s or less"),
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
                line = next(line for line in imported.stderr.splitlines() if words in line)
                self.assertIn(line, checked.stdout.splitlines())
                self.assertFalse(os.path.exists(db) and h.run_cli("export", "newsletter", "--app", "245",
                                                                  "--db", db, check=False).returncode == 0)

    def test_what_the_app_reads_passes_with_its_warnings(self):
        # (case, change, None or (the file named, words of the warning)); import and check both pass,
        # and each warning names the file, line and column.
        long_text = "Blick über das Tal. " * 20
        table = [
            ("flag in capitals", edit("settings.xml", 'key="IsRoutingEnabled" value="true"',
                                      'key="IsRoutingEnabled" value="TRUE"'), None),
            ("content flag capitalised", edit("contents/de/10.xml", 'showTwitter="true"', 'showTwitter="True"'), None),
            ("colour in decimal", edit("settings.xml", 'value="0x2F3B35"', 'value="3095349"'), None),
            ("colour with blanks", edit("settings.xml", 'value="0x2F3B35"', 'value=" 0x2F3B35 "'), None),
            ("colour at the 32-bit limit", edit("settings.xml", 'value="0x2F3B35"', 'value="4294967295"'), None),
            ("empty cache time", edit("settings.xml", 'key="ContentCacheTime" value="300"',
                                      'key="ContentCacheTime" value=""'), None),
            ("empty page", lambda root: open(os.path.join(root, "pages", "leer.html"), "w").close(), None),
            ("empty feed", lambda root: open(os.path.join(root, "feeds", "leer.xml"), "w").close(), None),
            ("text with a header and a link", edit("contents/de/10.xml", '<Text header="Seit 1928 in Familienhand"',
                                                   '<Text header="Seit 1928 in Familienhand" link="www.example.org"'),
             ("contents/de/10.xml", "with a header or text and a link: the link is not shown")),
            ("several title images below the main menu",
             edit("contents/de/31.xml", 'icon="1203"', 'icon="1203" image="1201;1202"'),
             ("contents/de/31.xml", "a title image of several pictures is shown only on the main menu")),
            ("long text before a gallery", edit("contents/de/41.xml", "<Gallery>", f"<Text>{long_text}</Text><Gallery>"),
             ("contents/de/41.xml", "<Text> of 399 characters before the <Gallery> that ends the content")),
            ("link button with a scheme the app refuses",
             edit("contents/de/90.xml", 'url="mailto:info@', 'url="ftp://info@'),
             ("contents/de/90.xml", '<LinkButton url> "ftp://info@hotel-glimmerhorn.example.org" cannot be opened')),
            ("link in formatted text with a scheme the app refuses",
             edit("contents/de/10.xml", "<p><i>Wir freuen", '<p><a href="javascript:alert(1)">x</a><i>Wir freuen'),
             ("contents/de/10.xml", 'link "javascript:alert(1)" cannot be opened on a device (scheme javascript')),
        ]
        for case, change, warned in table:
            with self.subTest(case):
                folder = self.broken_copy(change)
                db = os.path.join(self.tmp, case.replace(" ", "-") + ".db")
                imported = h.run_cli("import", folder, "--db", db, check=False)
                self.assertEqual(imported.returncode, 0, imported.stderr)
                checked = subprocess.run([sys.executable, CHECK, folder], capture_output=True, text=True,
                                         timeout=60)
                self.assertEqual(checked.returncode, 0, checked.stdout)
                warnings = [line for line in imported.stderr.splitlines() if ": warning: " in line]
                if warned is None:
                    self.assertEqual(warnings, [])
                    continue
                where, words = warned
                self.assertEqual(len(warnings), 1, warnings)
                self.assertIn(words, warnings[0])
                self.assertRegex(warnings[0], re.escape(os.path.join(folder, where)) + r":\d+:\d+: warning: ")
                self.assertIn(warnings[0], checked.stdout.splitlines())

    def test_nesting_at_the_limit_passes(self):
        folder = self.broken_copy(both(
            edit("contents/de/80.xml", "</Content>", nested(64) + "</Content>"),
            edit("contents/de/23.xml", "</flow>", "<span>" * 63 + "</span>" * 63 + "</flow>")))
        checked = h.run_cli("check", folder, check=False)
        self.assertEqual(checked.returncode, 0, checked.stderr)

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
