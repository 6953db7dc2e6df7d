#!/usr/bin/env python3
"""Checks a client folder (by default the demo client) before it is imported.

    python3 demo/tools/check.py [FOLDER]

Prints one line per problem and exits with 1 when there is any, else prints a summary
and exits with 0. Standard library only, so a test can call it anywhere.

What it checks: every XML file is well-formed; client.json has what the importer reads;
every language has the same contents, each file holding the content its name says; every
parentId names an existing content that links to it; every content is reachable from the
start content; every button's target exists in every language; every picture and media
item referenced exists (and a crop lies inside its picture); element and attribute names
are the ones the app reads, in the right letter case; markup bodies are well-formed; the
string tables have every key the app reads; the settings are well-formed; sizes are within
bounds.
"""

import json
import os
import re
import struct
import sys
import wave
import xml.etree.ElementTree as ET
import zlib

# Keys the app reads from the string table (besides one WeatherCode_ per condition code).
REQUIRED_STRINGS = [
    "Dialog_Yes", "Dialog_No", "Dialog_OK", "Dialog_Retry", "Dialog_Exit", "Dialog_Update",
    "Error_RetryRequest", "Error_OldVersion", "Format_Date", "Label_Coupon_ValidFromTo",
    "Label_Coupon_ValidUntil", "Label_Coupon_ValidateQuestion", "Label_Quiz_ResultText",
    "Label_Facebook_PostSuccess", "Label_Facebook_PostFail", "Label_Twitter_PostSuccess",
    "Label_Twitter_PostFail", "Error_Newsletter_NoEmail", "Error_Newsletter_NoValidEmail",
    "Success_Newsletter_SignIn", "Success_Newsletter_SignOut", "Label_GPS_TurnOn",
    "Label_GPS_NotSupported", "Label_Map_AddressNotFound", "Label_Map_BingProblem",
]
PAGE_NAME = re.compile(r"^[A-Za-z0-9_-][A-Za-z0-9._-]{0,127}$")
PAGE_LINK = re.compile(r"\{PagesURL\}/([^\"'<>\s?#]*)")
WEATHER_CODES = [
    "chance_of_rain", "chance_of_snow", "chance_of_storm", "chance_of_tstorm", "cloudy", "dust",
    "flurries", "fog", "haze", "icy", "mist", "mostly_cloudy", "mostly_sunny", "partly_cloudy",
    "rain_snow", "rain", "showers", "sleet", "smoke", "snow", "storm", "sunny", "thunderstorm",
]
# Placeholders each text must carry.
PLACEHOLDERS = {"Label_Coupon_ValidFromTo": ["{0}", "{1}"], "Label_Coupon_ValidUntil": ["{0}"],
                "Label_Quiz_ResultText": ["{0}", "{1}"]}

COLOUR_SETTINGS = ["ViewBGColor", "TitleBGColor", "IconColor", "FontColor", "TitleFontColor",
                   "TitleButtonBGColor", "TitleButtonFontColor"]
FLAG_SETTINGS = ["IsMenuImageAnimationEnabled", "IsBackgroundMusicEnabled", "IsContactMapEnabled",
                 "IsRoutingEnabled", "IsFacebookEnabled", "IsTwitterEnabled", "IsEmailEnabled",
                 "IsNewsletterEnabled"]
# Supplied elsewhere: the service fills in its own image address, the deployment the map key.
FORBIDDEN_SETTINGS = ["ImageServiceURL", "BingKey"]

BUTTON = {"contentId", "label", "icon", "iconURL", "nonav", "paramKeys"}
TEXT_BUTTON = BUTTON | {"text", "info"}
IMAGE = {"id", "crop"}

# Element name -> (attributes, child element names or None when its children are free).
# "active" is allowed on every child of a content.
SCHEMA = {
    "Content": ({"contentId", "parentId", "title", "icon", "image", "animationInterval",
                 "showFacebook", "showTwitter", "showEmail"}, None),
    "Text": ({"header", "isTLF", "isHTML", "link"}, set()),
    "Image": (IMAGE, set()),
    "MenuButton": (BUTTON, set()),
    "TextMenuButton": (TEXT_BUTTON, set()),
    "LinkButton": (TEXT_BUTTON | {"url"}, set()),
    "CouponListButton": (TEXT_BUTTON | {"used"}, set()),
    "CouponDetail": ({"from", "to"}, set()),
    "GeoListButton": ({"contentId", "label", "icon", "distance"}, set()),
    "PhoneNumber": (set(), set()),
    "EmailAddress": (set(), set()),
    "Contact": (set(), {"Address", "PhoneNumber", "Fax", "EmailAddress", "WebsiteUrl", "Text"}),
    "Gallery": (set(), {"Image"}),
    "WebcamGallery": (set(), {"Image"}),
    "Web": (set(), {"URL"}),
    "Quiz": ({"image", "introText", "introTextIsTLF"}, {"Question", "Image"}),
    "Question": ({"text", "image"}, {"Answer"}),
    "Answer": ({"correct"}, set()),
    "Sweepstake": (set(), {"InputTitle", "InputText", "Terms", "FinishTitle", "FinishText", "Answer"}),
    "Newsletter": (set(), set()),
    # A place instead of data: the service fills in the forecast.
    "Weather": ({"name", "latitude", "longitude"}, {"City", "Current", "Forecast"}),
    "City": (set(), {"Name"}),
    "Current": (set(), {"DayOfWeek", "Date", "Temp", "Condition", "Humidity", "WindSpeed",
                        "WindDirection", "Icon"}),
    "Forecast": (set(), {"DayOfWeek", "Date", "TempLow", "TempHigh", "Condition", "Icon"}),
    # A feed address instead of items: the service reads the feed.
    "RSS": ({"feed"}, {"RSSNews"}),
    "RSSNews": (set(), {"Title", "Image", "Description", "Link"}),
    "Map": (set(), {"Location"}),
    "Location": ({"lat", "long"}, set()),
    "MapButton": (set(), None),
    "CommunFeat": (set(), None),
    "Facebook": (set(), None),
    "Twitter": (set(), None),
    "TitleBar": (set(), set()),
}
CONTROLS = {"CommunFeat", "Contact", "CouponDetail", "CouponListButton", "EmailAddress", "Facebook",
            "Gallery", "GeoListButton", "Image", "LinkButton", "MapButton", "Map", "MenuButton",
            "Newsletter", "PhoneNumber", "Quiz", "RSS", "Sweepstake", "Text", "TextMenuButton",
            "TitleBar", "Twitter", "Weather", "WebcamGallery", "Web"}
# Elements whose text is a value; all other elements hold nothing but children.
LEAVES = {"Text", "Image", "PhoneNumber", "EmailAddress", "URL", "Answer", "Address", "Fax", "WebsiteUrl",
          "InputTitle", "InputText", "Terms", "FinishTitle", "FinishText", "Name", "DayOfWeek", "Date",
          "Temp", "Condition", "Humidity", "WindSpeed", "WindDirection", "Icon", "TempLow", "TempHigh",
          "Title", "Description", "Link"}
TARGETS = {"MenuButton", "TextMenuButton", "CouponListButton", "GeoListButton"}

MAX_FOLDER_BYTES = 5 * 1000 * 1000
MAX_MEDIA_BYTES = 2 * 1000 * 1000
MIN_MUSIC_SECONDS = 20  # the app waits for more than this much before it plays


class Checker:
    def __init__(self, folder):
        self.folder = folder
        self.problems = []

    def fail(self, where, message):
        self.problems.append(f"{where}: {message}")

    def parse(self, path):
        try:
            return ET.parse(path).getroot()
        except (ET.ParseError, OSError) as e:
            self.fail(os.path.relpath(path, self.folder), f"not well-formed XML ({e})")
            return None

    # ------------------------------------------------------------ files

    def client(self):
        path = os.path.join(self.folder, "client.json")
        try:
            with open(path, encoding="utf-8") as f:
                c = json.load(f)
        except (OSError, ValueError) as e:
            self.fail("client.json", f"unreadable ({e})")
            return None
        for key, kind in (("appId", int), ("name", str), ("defaultLanguage", str), ("minimumBuild", int),
                          ("startContentId", int), ("languages", list)):
            if not isinstance(c.get(key), kind):
                self.fail("client.json", f'"{key}" missing or not a {kind.__name__}')
        codes = [lang.get("code") for lang in c.get("languages", []) if isinstance(lang, dict)]
        ids = [lang.get("id") for lang in c.get("languages", []) if isinstance(lang, dict)]
        if len(set(codes)) != len(codes) or len(set(ids)) != len(ids) or not codes:
            self.fail("client.json", "languages need distinct ids and codes")
        if c.get("defaultLanguage") not in codes:
            self.fail("client.json", "defaultLanguage is not one of the languages")
        c["codes"] = codes
        return c

    def media_files(self, sub, exts):
        found = {}
        folder = os.path.join(self.folder, sub)
        for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
            stem, ext = os.path.splitext(name)
            if ext.lower().lstrip(".") not in exts or not stem.isdigit():
                self.fail(f"{sub}/{name}", "file name must be <id>." + "|".join(exts))
                continue
            if stem in found:
                self.fail(f"{sub}/{name}", "two files for one id")
            found[stem] = os.path.join(folder, name)
        return found

    # ------------------------------------------------------------ references

    def image_ref(self, where, text, images):
        """An image reference: the id alone or id,x,y,width,height."""
        parts = text.split(",")
        if len(parts) not in (1, 5) or not all(re.fullmatch(r"-?\d+(\.\d+)?", p) for p in parts):
            self.fail(where, f'"{text}" is not an image reference')
            return
        ident = parts[0]
        if ident not in images:
            self.fail(where, f"picture {ident} does not exist")
            return
        if len(parts) == 5:
            x, y, w, h = (float(p) for p in parts[1:])
            size = picture_size(images[ident])
            if w <= 0 or h <= 0 or x < 0 or y < 0 or (size and (x + w > size[0] or y + h > size[1])):
                self.fail(where, f"crop {','.join(parts[1:])} lies outside picture {ident} {size}")

    def contents(self, codes, images):
        """Reads contents/<code>/*.xml; returns {code: {id: element}}."""
        result = {}
        for code in codes:
            folder = os.path.join(self.folder, "contents", code)
            found = {}
            for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
                where = f"contents/{code}/{name}"
                if not re.fullmatch(r"\d+\.xml", name):
                    self.fail(where, "file name must be <contentId>.xml")
                    continue
                root = self.parse(os.path.join(folder, name))
                if root is None:
                    continue
                if root.tag != "Content":
                    self.fail(where, f"root is {root.tag}, not Content")
                if root.get("contentId") != name[:-4]:
                    self.fail(where, f'contentId "{root.get("contentId")}" differs from the file name')
                self.content_element(where, root, images)
                found[int(name[:-4])] = root
            if not found:
                self.fail(f"contents/{code}", "no contents")
            result[code] = found
        return result

    def content_element(self, where, root, images):
        if not (root.get("title") or "").strip():
            self.fail(where, "content without title")
        for attr in ("icon",):
            if root.get(attr) is not None:
                self.image_ref(f"{where} {attr}", root.get(attr), images)
        if root.get("image") is not None:
            for part in root.get("image").split(";"):
                self.image_ref(f"{where} image", part, images)
        if root.get("animationInterval") is not None and not root.get("animationInterval").isdigit():
            self.fail(where, "animationInterval must be a number of milliseconds")
        for flag in ("showFacebook", "showTwitter", "showEmail"):
            if root.get(flag) not in (None, "true", "false"):
                self.fail(where, f'{flag} should read "true" or "false"')
        for child in root:
            if child.tag not in CONTROLS:
                self.fail(where, f"<{child.tag}> is no element the app shows")
            active = child.get("active")
            if active is not None and active not in ("true", "false"):
                self.fail(where, f'<{child.tag} active="{active}"> only skips with exactly "false"')
            self.element(where, child, images, top=True)

    def element(self, where, el, images, top=False):
        rule = SCHEMA.get(el.tag)
        if rule is None:
            if el.tag not in LEAVES and el.tag != "URL":
                self.fail(where, f"unknown element <{el.tag}>")
            rule = (set(), set())
        attrs, children = rule
        allowed = attrs | ({"active"} if top or el.tag == "Image" else set())
        for a in el.attrib:
            if a not in allowed:
                self.fail(where, f'<{el.tag}> has no attribute "{a}"')
        if el.tag in LEAVES and len(el):
            self.fail(where, f"<{el.tag}> holds elements; only its text is read")
        if el.tag not in LEAVES and (el.text or "").strip():
            self.fail(where, f"<{el.tag}> holds text that nothing reads")
        for c in el:
            if children is not None and c.tag not in children:
                self.fail(where, f"<{el.tag}> has no child <{c.tag}>")
            if el.tag == "MapButton" and c.tag not in CONTROLS:
                self.fail(where, f"<MapButton> child <{c.tag}> is no element the app shows")
            self.element(where, c, images, top=el.tag == "MapButton")
        # values
        if el.tag in ("MenuButton", "TextMenuButton", "CouponListButton", "GeoListButton", "LinkButton"):
            if el.get("icon"):
                self.image_ref(f"{where} <{el.tag} icon>", el.get("icon"), images)
            if el.get("nonav") not in (None, "true", "false"):
                self.fail(where, f'<{el.tag} nonav> should read "true" or "false"')
        if el.tag == "Image" and el.get("id") is not None:
            ref = el.get("id") + ("," + el.get("crop") if el.get("crop") else "")
            self.image_ref(f"{where} <Image>", ref, images)
        if el.tag == "Image" and el.get("id") is None and not (el.text or "").strip():
            self.fail(where, "<Image> with neither id nor address")
        if el.tag in ("Quiz", "Question") and el.get("image"):
            self.image_ref(f"{where} <{el.tag} image>", el.get("image"), images)
        if el.tag == "Text":
            if el.get("isTLF", "").lower() == "true":
                self.markup(where, el.text or "")
            if not (el.get("header") or (el.text or "").strip() or el.get("link")):
                self.fail(where, "<Text> that shows nothing")
        if el.tag == "Quiz":
            if el.get("introTextIsTLF", "").lower() == "true":
                self.markup(where, el.get("introText") or "")
            for q in el.findall("Question"):
                answers = q.findall("Answer")
                if len(answers) != 4:
                    self.fail(where, f'question "{q.get("text")}" needs exactly four answers')
        if el.tag == "CouponDetail":
            for a in ("from", "to"):
                if el.get(a) is not None and not re.search(r"\d{4}-\d{2}-\d{2}", el.get(a)):
                    self.fail(where, f"<CouponDetail {a}> holds no date YYYY-MM-DD")
            if el.get("to") is None and el.get("from") is None:
                self.fail(where, '<CouponDetail> needs "from" or "to"')
        if el.tag == "Location":
            for a, limit in (("lat", 90), ("long", 180)):
                try:
                    if abs(float(el.get(a))) > limit:
                        raise ValueError
                except (TypeError, ValueError):
                    self.fail(where, f"<Location {a}> must be degrees, decimal with a point")
        if el.tag == "Web" and el.find("URL") is None:
            self.fail(where, "<Web> without <URL>")

    def markup(self, where, body):
        try:
            ET.fromstring(body)
        except ET.ParseError as e:
            self.fail(where, f"text-layout markup is not well-formed ({e})")

    # ------------------------------------------------------------ structure

    def structure(self, client, contents):
        codes = client["codes"]
        start = client.get("startContentId")
        base = contents.get(client.get("defaultLanguage"), {})
        for code in codes:
            if set(contents[code]) != set(base):
                missing = sorted(set(base) ^ set(contents[code]))
                self.fail(f"contents/{code}", f"contents differ from the default language: {missing}")
        # Shared with the importer: a content missing in a language falls back to the default one,
        # so the start content must be there, and a button's target somewhere.
        default = client.get("defaultLanguage")
        if start not in base:
            self.fail("client.json", f"start content {start} missing in {default}")
        for code in codes:
            pages = contents[code]
            if start not in pages:
                continue
            links = {}
            for cid, root in pages.items():
                where = f"contents/{code}/{cid}.xml"
                targets = set()
                for el in root.iter():
                    if el.tag in TARGETS and el.get("nonav", "").lower() != "true":
                        target = el.get("contentId")
                        if target is None or not target.isdigit():
                            self.fail(where, f"<{el.tag} {el.get('label')!r}> has no target contentId")
                            continue
                        if not any(int(target) in contents[other] for other in codes):
                            self.fail(where, f"target {target} does not exist in any language")
                        targets.add(int(target))
                links[cid] = targets
                parent = root.get("parentId")
                if cid == start:
                    if parent is not None:
                        self.fail(where, "the start content has a parentId")
                elif parent is None or not parent.isdigit():
                    self.fail(where, "parentId missing")
                elif int(parent) not in pages:
                    self.fail(where, f"parentId {parent} does not exist")
                elif cid not in links.get(int(parent), set()) and not self.links(pages[int(parent)], cid):
                    self.fail(where, f"parent {parent} has no button that leads here")
            seen, todo = set(), [start]
            while todo:
                cid = todo.pop()
                if cid in seen or cid not in links:
                    continue
                seen.add(cid)
                todo.extend(links[cid])
            for cid in sorted(set(pages) - seen):
                self.fail(f"contents/{code}/{cid}.xml", "not reachable from the start content")

    @staticmethod
    def links(root, cid):
        return any(el.tag in TARGETS and el.get("contentId") == str(cid) for el in root.iter())

    # ------------------------------------------------------------ tables

    def strings(self, codes):
        keys = {}
        for code in codes:
            where = f"strings/{code}.xml"
            root = self.parse(os.path.join(self.folder, "strings", code + ".xml"))
            if root is None:
                continue
            table = {}
            for s in root:
                if s.tag != "String" or s.get("key") is None or s.get("value") is None:
                    self.fail(where, f"<{s.tag}> needs key and value")
                    continue
                if s.get("key") in table:
                    self.fail(where, f'key "{s.get("key")}" twice')
                table[s.get("key")] = s.get("value")
            for key in REQUIRED_STRINGS + ["WeatherCode_" + c for c in WEATHER_CODES]:
                if not (table.get(key) or "").strip():
                    self.fail(where, f'key "{key}" missing or empty')
            for key, marks in PLACEHOLDERS.items():
                for m in marks:
                    if key in table and m not in table[key]:
                        self.fail(where, f'"{key}" lacks {m}')
            pattern = table.get("Format_Date", "")
            runs = re.findall(r"Y+|M+|D+", pattern)
            if (not re.fullmatch(r"[YMD./\- ]+", pattern) or sorted(r[0] for r in runs) != ["D", "M", "Y"]
                    or not set(runs) <= {"YYYY", "YY", "MM", "M", "DD", "D"}):
                self.fail(where, f'Format_Date "{pattern}" should be digits only: Y, M, D and separators')
            keys[code] = set(table)
        for code in codes[1:]:
            if code in keys and codes[0] in keys and keys[code] != keys[codes[0]]:
                self.fail(f"strings/{code}.xml", f"keys differ from {codes[0]}: "
                                                 f"{sorted(keys[code] ^ keys[codes[0]])}")

    def settings(self, images, media):
        where = "settings.xml"
        root = self.parse(os.path.join(self.folder, "settings.xml"))
        if root is None:
            return
        table = {}
        for s in root:
            if s.tag != "Setting" or s.get("key") is None or s.get("value") is None:
                self.fail(where, f"<{s.tag}> needs key and value")
                continue
            if s.get("key") in table:
                self.fail(where, f'key "{s.get("key")}" twice')
            table[s.get("key")] = s.get("value")
        for key in COLOUR_SETTINGS:
            if key in table and not re.fullmatch(r"0x[0-9A-Fa-f]{6}", table[key]):
                self.fail(where, f'{key} "{table[key]}" is not a colour 0xRRGGBB')
        for key in FLAG_SETTINGS:
            if key in table and table[key] not in ("true", "false"):
                self.fail(where, f'{key} should read "true" or "false"')
        for key in FORBIDDEN_SETTINGS:
            if key in table:
                self.fail(where, f"{key} is supplied by the service or the deployment, not the client")
        for key in ("ViewBGImage", "FacebookIcon"):
            if table.get(key):
                self.image_ref(f"{where} {key}", table[key], images)
        sound = table.get("BackgroundSoundId", "-1")
        if sound != "-1":
            if sound not in media:
                self.fail(where, f"BackgroundSoundId {sound} has no file in media/")
            elif media[sound].endswith(".wav"):
                self.music(media[sound])
        if not table.get("ContentCacheTime", "0").isdigit():
            self.fail(where, "ContentCacheTime must be whole seconds")

    def music(self, path):
        where = os.path.relpath(path, self.folder)
        try:
            with wave.open(path) as w:
                seconds = w.getnframes() / w.getframerate()
                if w.getnchannels() != 1 or w.getsampwidth() not in (1, 2) or w.getframerate() != 22050:
                    self.fail(where, "should be 22050 Hz mono, 8 or 16 bit")
                if seconds <= MIN_MUSIC_SECONDS:
                    self.fail(where, f"{seconds:.1f} s: the app never starts music of {MIN_MUSIC_SECONDS} s or less")
        except (wave.Error, OSError, EOFError) as e:
            self.fail(where, f"unreadable WAV ({e})")

    def pages(self, contents):
        """pages/: plain names and no links (the service imports nothing else), and every page a
        content names through {PagesURL} exists."""
        root = os.path.join(self.folder, "pages")
        found = set()
        for base, dirs, files in os.walk(root):
            for name in dirs + files:
                path = os.path.join(base, name)
                where = os.path.relpath(path, self.folder)
                if os.path.islink(path):
                    self.fail(where, "links are not imported")
                elif not PAGE_NAME.match(name):
                    self.fail(where, "page names hold letters, digits, '.', '_' and '-' only")
                elif name in files:
                    found.add(os.path.relpath(path, root).replace(os.sep, "/"))
        for code, pages in contents.items():
            for cid, content in pages.items():
                for page in PAGE_LINK.findall(ET.tostring(content, encoding="unicode")):
                    wanted = page + "index.html" if page == "" or page.endswith("/") else page
                    if wanted not in found:
                        self.fail(f"contents/{code}/{cid}.xml", f"page {page or '/'} is not in pages/")

    def sizes(self, media):
        total = 0
        for base, _, files in os.walk(self.folder):
            total += sum(os.path.getsize(os.path.join(base, f)) for f in files)
        if total > MAX_FOLDER_BYTES:
            self.fail(".", f"{total} bytes, more than {MAX_FOLDER_BYTES}")
        for ident, path in media.items():
            if os.path.getsize(path) > MAX_MEDIA_BYTES:
                self.fail(os.path.relpath(path, self.folder), f"more than {MAX_MEDIA_BYTES} bytes")
        return total

    def run(self):
        client = self.client()
        images = self.media_files("images", ("png", "jpg"))
        media = self.media_files("media", ("wav", "ogg", "mp3"))
        for ident in set(images) & set(media):
            self.fail("media", f"id {ident} is used by a picture and a media item")
        for ident, path in images.items():
            if not picture_decodes(path):
                self.fail(os.path.relpath(path, self.folder), "cannot be decoded as a picture")
        for ident, path in media.items():
            kind = os.path.splitext(path)[1].lower().lstrip(".")
            if not sound_decodes(path, kind):
                self.fail(os.path.relpath(path, self.folder), f"cannot be decoded as {kind.upper()} sound")
        if client is None:
            return 0, 0, 0
        contents = self.contents(client["codes"], images)
        self.structure(client, contents)
        self.strings(client["codes"])
        self.settings(images, media)
        self.pages(contents)
        total = self.sizes(media)
        return len(contents.get(client["defaultLanguage"], {})), len(images), total


def picture_size(path):
    """(width, height) of a PNG or JPEG file, read from its header; None when it is neither."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR":
        return struct.unpack(">II", data[16:24])
    if data[:2] == b"\xff\xd8":
        i = 2
        while i + 9 < len(data):
            if data[i] != 0xFF:
                return None
            marker = data[i + 1]
            length = struct.unpack(">H", data[i + 2:i + 4])[0]
            if marker in (0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF):
                h, w = struct.unpack(">HH", data[i + 5:i + 9])
                return w, h
            i += 2 + length
    return None


def picture_decodes(path):
    """Whether a PNG or JPEG file is whole: PNG chunks with good checksums and image data that
    inflates to the picture's size; JPEG segments up to the scan and the end marker."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] == b"\x89PNG\r\n\x1a\n":
        pos, idat, header = 8, b"", None
        while pos + 12 <= len(data):
            length, kind = struct.unpack(">I4s", data[pos:pos + 8])
            body = data[pos + 8:pos + 8 + length]
            if len(body) != length or zlib.crc32(kind + body) != struct.unpack(">I", data[pos + 8 + length:pos + 12 + length] or b"\0\0\0\0")[0]:
                return False
            if kind == b"IHDR":
                header = struct.unpack(">IIBBBBB", body)
            elif kind == b"IDAT":
                idat += body
            elif kind == b"IEND":
                break
            pos += 12 + length
        else:
            return False
        if header is None:
            return False
        width, height, depth, colour, _, _, interlace = header
        channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(colour)
        try:
            raw = zlib.decompress(idat)
        except zlib.error:
            return False
        if channels is None:
            return False
        return interlace != 0 or len(raw) == height * (1 + (width * channels * depth + 7) // 8)
    if data[:2] == b"\xff\xd8":
        i = 2
        while i + 4 <= len(data):
            if data[i] != 0xFF:
                return False
            marker = data[i + 1]
            length = struct.unpack(">H", data[i + 2:i + 4])[0]
            if marker == 0xDA:  # the scan: the picture data runs to the end marker
                return data.rstrip(b"\0")[-2:] == b"\xff\xd9" and picture_size(path) is not None
            i += 2 + length
    return False


def sound_decodes(path, kind):
    """Whether a sound file holds playable time in its format: a WAV header with samples, Ogg pages
    of Vorbis or Opus with a granule position, MPEG audio frames (after an ID3 tag)."""
    with open(path, "rb") as f:
        data = f.read()
    if kind == "wav":
        try:
            with wave.open(path) as w:
                return w.getnframes() > 0 and w.getframerate() > 0
        except (wave.Error, OSError, EOFError):
            return False
    if kind == "ogg":
        pos, codec, granule = 0, False, 0
        while pos + 27 <= len(data) and data[pos:pos + 4] == b"OggS":
            segments = data[pos + 26]
            table = data[pos + 27:pos + 27 + segments]
            body = data[pos + 27 + segments:pos + 27 + segments + sum(table)]
            if len(table) != segments or len(body) != sum(table):
                break
            codec = codec or body.startswith(b"\x01vorbis") or body.startswith(b"OpusHead")
            granule = max(granule, struct.unpack("<q", data[pos + 6:pos + 14])[0])
            pos += 27 + segments + len(body)
        return codec and granule > 0
    if kind == "mp3":
        pos = 0
        if data[:3] == b"ID3" and len(data) >= 10:
            pos = 10 + ((data[6] & 0x7F) << 21 | (data[7] & 0x7F) << 14 | (data[8] & 0x7F) << 7 | (data[9] & 0x7F))
            if data[5] & 0x10:
                pos += 10
        while pos + 4 <= len(data):
            h = struct.unpack(">I", data[pos:pos + 4])[0]
            version, layer = (h >> 19) & 3, (h >> 17) & 3
            bitrate, rate = (h >> 12) & 15, (h >> 10) & 3
            if (h & 0xFFE00000) == 0xFFE00000 and version != 1 and layer and bitrate not in (0, 15) and rate != 3:
                return True
            pos += 1
        return False
    return False


def main():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else here
    checker = Checker(folder)
    count, images, total = checker.run()
    for p in checker.problems:
        print(p)
    if checker.problems:
        print(f"{len(checker.problems)} problem(s) in {folder}")
        return 1
    print(f"ok: {count} contents per language, {images} pictures, {total} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
