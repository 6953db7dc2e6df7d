"""Batches against a running tavlo-service: each record kind, language choice, distances, coupons per
device, submissions and their refusals, and bad input answered cleanly with the database intact.
Runs against SQLite, or PostgreSQL with TAVLO_TEST_DB=postgres."""
import csv
import io
import json
import os
import shutil
import sqlite3
import tempfile
import time
import unittest

import service_harness as h
from service_harness import credentials

REFUSED = "Refused"


def kinds(records):
    return [(r.tag, r.get("RequestId")) for r in records]


def pairs(record):
    return {c.get("key"): c.get("value") for c in record}


def post(data_xml, request_id=2, content_id=8):
    return (f'<AppClientDataPostRequest ContentId="{content_id}" RequestId="{request_id}">'
            f'<Data>{data_xml}</Data></AppClientDataPostRequest>')


def sweepstake(first="Erika", last="Mustermann", street="Hauptstr. 1", zip_="10115", city="Berlin",
               email="erika@example.de", answer=None):
    from xml.sax.saxutils import escape as e
    parts = [("FirstName", first), ("LastName", last), ("Street", street), ("ZIP", zip_), ("City", city),
             ("Email", email)]
    if answer is not None:
        parts.append(("Answer", answer))
    return "<Sweepstake>" + "".join(f"<{k}>{e(v)}</{k}>" for k, v in parts if v is not None) + "</Sweepstake>"


class BatchTest(h.ServiceTestCase):
    def batch(self, *records, device="device-1", version="1.2.4825 - 11.09.2012"):
        return self.svc.batch("<Data>" + credentials(device, version=version) + "".join(records) + "</Data>")

    def content(self, request='<ContentViewRequest RequestId="2"/>', device="device-1"):
        answer = self.batch(request, device=device)
        self.assertEqual(kinds(answer), [("ContentViewResponse", "2")])
        return answer[0].find("Content")

    def export(self, kind):
        out = h.run_cli("export", kind, "--app", "245", "--db", self.db).stdout
        return list(csv.DictReader(io.StringIO(out)))

    def test_startup_batch(self):
        answer = self.svc.batch(h.STARTUP_BATCH.format(device="start-1", languages="de-AT;en"))
        self.assertEqual(kinds(answer), [("SelectedLanguageResponse", "2"), ("SettingsResponse", "3"),
                                         ("StringTableResponse", "4"), ("ContentViewResponse", "5")])
        self.assertEqual(answer[0].get("SelectedLanguageId"), "1")
        settings = pairs(answer[1])
        self.assertEqual(settings["ViewBGColor"], "0x6B6663")
        # "auto" becomes this service's own image address, as the client reached it.
        self.assertEqual(settings["ImageServiceURL"], self.svc.base + "/Image.ashx")
        # The app sends no mail: the mail server's password stays here; its user name does not matter.
        self.assertEqual(settings["NewsletterConfigUser"], "mailer")
        self.assertNotIn("NewsletterConfigPassword", settings)
        self.assertEqual(answer[2].get("LoadedLanguageId"), "1")
        self.assertEqual(pairs(answer[2])["Dialog_Yes"], "Ja")
        start = answer[3].find("Content")
        self.assertEqual(start.get("contentId"), "1")
        self.assertEqual(start.find("Text").text, "Hallo & willkommen")
        if h.storage_kind() == "sqlite":  # the device is on record a moment later
            deadline = time.monotonic() + 5
            while True:
                with sqlite3.connect(self.db) as db:
                    rows = db.execute("SELECT os, first_seen <= last_seen FROM devices WHERE identifier = 'start-1'").fetchall()
                if rows or time.monotonic() > deadline:
                    break
                time.sleep(0.02)
            self.assertEqual(rows, [("Linux", 1)])

    @unittest.skipUnless(h.storage_kind() == "sqlite", "reads the SQLite file")
    def test_sightings_written_when_stopped(self):
        # Sightings are written off the request path; a service told to stop writes the ones it holds.
        svc = h.Service(self.db)
        try:
            for i in range(30):
                svc.batch(h.STARTUP_BATCH.format(device=f"stopping-{i}", languages="de"))
        finally:
            self.assertEqual(svc.stop(), 0)
        with sqlite3.connect(self.db) as db:
            count = db.execute("SELECT COUNT(*) FROM devices WHERE identifier LIKE 'stopping-%'").fetchone()[0]
        self.assertEqual(count, 30)

    def test_language_choice(self):
        table = [  # preferred list, chosen id
            ("de-AT;en", "1"), ("en-GB;de", "2"), ("fr;en", "2"), ("EN", "2"), ("fr;it", "1"), ("", "1"),
        ]
        for preferred, chosen in table:
            with self.subTest(preferred=preferred):
                answer = self.batch(f'<ConfigureLanguageRequest AppId="245" PreferredLanguages="{preferred}" RequestId="2"/>',
                                    '<AppStringTableRequest AppId="245" RequestId="3"/>',
                                    '<ContentViewRequest RequestId="4"/>')
                self.assertEqual(answer[0].get("SelectedLanguageId"), chosen)
                self.assertEqual(answer[1].get("LoadedLanguageId"), chosen)
                title = answer[2].find("Content/Text").get("header")
                self.assertEqual(title, {"1": "Willkommen", "2": "Welcome"}[chosen])

    def test_explicit_language_and_fallback(self):
        answer = self.batch('<ConfigureLanguageRequest AppId="245" PreferredLanguages="en" RequestId="2"/>',
                            '<AppStringTableRequest AppId="245" LanguageId="1" RequestId="3"/>',
                            # content 2 exists only in German
                            '<ContentViewRequest ContentId="2" LanguageId="2" RequestId="4"/>')
        self.assertEqual(answer[1].get("LoadedLanguageId"), "1")
        self.assertEqual(answer[2].find("Content").get("title"), "Nur deutsch")

    def test_gps_distances(self):
        # Known great-circle distances (km) from the device to Berlin (content 3) and Munich (content 4);
        # the list shows the nearest first, a target without a location last.
        table = [
            ("Berlin", 52.520008, 13.404954, 0.0, 504.3, ["3", "4", "7"]),
            ("Munich", 48.137154, 11.576124, 504.3, 0.0, ["4", "3", "7"]),
            ("Hamburg", 53.551086, 9.993682, 255.2, 612.1, ["3", "4", "7"]),
            ("New York", 40.712776, -74.005974, 6385.0, 6488.2, ["3", "4", "7"]),
            ("Sydney", -33.868820, 151.209290, 16094.5, 16328.8, ["3", "4", "7"]),
        ]
        for name, lat, lon, to_berlin, to_munich, order in table:
            with self.subTest(device_at=name):
                content = self.content(f'<ContentViewRequest RequestId="2"><GPS lat="{lat}" long="{lon}"/></ContentViewRequest>')
                listed = content.findall("GeoListButton")
                buttons = {b.get("contentId"): b for b in listed}
                self.assertAlmostEqual(float(buttons["3"].get("distance")), to_berlin, delta=0.5)
                self.assertAlmostEqual(float(buttons["4"].get("distance")), to_munich, delta=0.5)
                # A target without a location gets none, and a stored one is dropped.
                self.assertIsNone(buttons["7"].get("distance"))
                self.assertEqual([b.get("contentId") for b in listed], order)

    def test_own_distance_without_position(self):
        # Without a usable position the content's own distances go out as written, in its order.
        for request in ['<ContentViewRequest RequestId="2"/>',
                        '<ContentViewRequest RequestId="2"><GPS lat="abc" long="13"/></ContentViewRequest>',
                        '<ContentViewRequest RequestId="2"><GPS lat="95" long="13"/></ContentViewRequest>']:
            with self.subTest(request=request):
                content = self.content(request)
                self.assertEqual([(b.get("contentId"), b.get("distance")) for b in content.findall("GeoListButton")],
                                 [("3", "99"), ("4", None), ("7", "5")])

    def test_coupons_are_used_per_device(self):
        # The stored content marks coupon 5 used; that means nothing for a device that has not used it.
        def used(device):
            return {b.get("contentId"): b.get("used") for b in self.content(device=device).findall("CouponListButton")}

        self.assertEqual(used("coupon-a"), {"5": None, "6": None})
        answer = self.batch(post('<UsedCoupon ContentId="5"/>', content_id=1), device="coupon-a")
        self.assertEqual(kinds(answer), [("SuccessResponse", "2")])
        # Once only: the second redemption by the same device (the app's next request) is refused and
        # stores nothing; a coupon that is in no coupon list of the client is refused too.
        for data, reason in [('<UsedCoupon ContentId="5"/>', "AlreadyUsed"), ('<UsedCoupon ContentId="7"/>', "UnknownCoupon")]:
            with self.subTest(data):
                answer = self.batch(post(data, request_id=3, content_id=1), device="coupon-a")
                self.assertEqual(kinds(answer), [("SettingsResponse", "3")])
                self.assertEqual(pairs(answer[0]), {REFUSED: reason})
        self.assertEqual(used("coupon-a"), {"5": "true", "6": None})
        self.assertEqual(used("coupon-b"), {"5": None, "6": None})
        rows = [r for r in self.export("coupons") if r["device"] == "coupon-a"]
        self.assertEqual([(r["coupon_id"], r["content_id"]) for r in rows], [("5", "1")])

    def test_kept_start_answer_shared_but_coupons_per_device(self):
        # Start-up batches that differ only in the device id are answered from one kept answer; the
        # start content lists coupons, and whether one is used stays each device's own, whichever way
        # the envelope writes the id and whichever device came first.
        from xml.sax.saxutils import escape

        def answer_text(device, quote):
            batch = h.STARTUP_BATCH.format(device=device, languages="de")
            text = escape(batch, {'"': "&quot;"} if quote == "&quot;" else {})
            body = ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">'
                    '<soap:Body><ProcessXmlRequest xmlns="http://tempuri.org/"><xmlRequest>' + text +
                    '</xmlRequest></ProcessXmlRequest></soap:Body></soap:Envelope>').encode()
            status, _, raw = self.svc.soap(body)
            self.assertEqual(status, 200)
            return h.ET.fromstring(raw).find(".//{http://tempuri.org/}ProcessXmlRequestResult").text

        def used(device, quote):
            start = h.ET.fromstring(answer_text(device, quote)).find("ContentViewResponse/Content")
            return {b.get("contentId"): b.get("used") for b in start.findall("CouponListButton")}

        def use(device, coupon):
            answer = self.batch(post(f'<UsedCoupon ContentId="{coupon}"/>', content_id=1), device=device)
            self.assertEqual(kinds(answer), [("SuccessResponse", "2")])

        none = {"5": None, "6": None}
        for quote in ['"', "&quot;"]:
            with self.subTest(quote=quote):
                d = lambda name: f"share-{len(quote)}-{name}"
                use(d("early"), "5")  # used before any answer is kept
                self.assertEqual(used(d("early"), quote), {"5": "true", "6": None})
                first = answer_text(d("a"), quote)
                for _ in range(3):
                    self.assertEqual(answer_text(d("b"), quote), first)
                use(d("late"), "6")  # used while an answer is kept for every device
                for device, expected in [("late", {"5": None, "6": "true"}), ("early", {"5": "true", "6": None}),
                                         ("c", none), ("a", none), ("late", {"5": None, "6": "true"})]:
                    self.assertEqual(used(d(device), quote), expected, device)
                self.assertEqual(answer_text(d("new"), quote), first)

    def test_submissions(self):
        table = [  # name, data element, accepted
            ("sweepstake", sweepstake(), True),
            ("sweepstake with answer", sweepstake(answer="42"), True),
            ("newsletter signin", '<Newsletter type="signin"><Email>max@example.com</Email></Newsletter>', True),
            ("newsletter signout", '<Newsletter type="signout"><Email>max@example.com</Email></Newsletter>', True),
            ("sweepstake long top-level part", sweepstake(first="Tom", email="tom@alpen.travel"), True),
            ("newsletter blank left by autocomplete", '<Newsletter type="signin"><Email>ina@example.online </Email></Newsletter>', True),
            ("newsletter same address again, other case", '<Newsletter type="signin"><Email>Ina@Example.ONLINE</Email></Newsletter>', True),
            ("sweepstake without city", sweepstake(city=None), False),
            ("sweepstake empty name", sweepstake(first=""), False),
            ("sweepstake bad e-mail", sweepstake(email="erika@example"), False),
            ("sweepstake empty answer", sweepstake(answer=""), False),
            ("newsletter bad type", '<Newsletter type="maybe"><Email>max@example.com</Email></Newsletter>', False),
            ("newsletter blank in address", '<Newsletter type="signin"><Email> max@example.com</Email></Newsletter>', False),
            ("coupon without id", '<UsedCoupon ContentId="abc"/>', False),
            ("another form", '<Survey q="1"/>', False),
            ("no data", '', False),
        ]
        for name, data, accepted in table:
            with self.subTest(name):
                answer = self.batch(post(data), device="forms-1")
                self.assertEqual(len(answer), 1)
                self.assertEqual(answer[0].get("RequestId"), "2")
                if accepted:
                    self.assertEqual(answer[0].tag, "SuccessResponse")
                else:
                    # A refusal is neither success nor error (the app takes an error for a broken connection).
                    self.assertEqual(answer[0].tag, "SettingsResponse")
                    self.assertIn(REFUSED, pairs(answer[0]))
        entries = [r for r in self.export("sweepstake") if r["device"] == "forms-1"]
        self.assertEqual([(r["first_name"], r["answer"], r["content_id"], r["email"]) for r in entries],
                         [("Erika", "", "8", "erika@example.de"), ("Erika", "42", "8", "erika@example.de"),
                          ("Tom", "", "8", "tom@alpen.travel")])
        self.assertTrue(all(r["created_at"] for r in entries))
        # One row per address, the last request's; blanks at the end are not stored.
        letters = [(r["action"], r["email"]) for r in self.export("newsletter") if r["device"] == "forms-1"]
        self.assertEqual(letters, [("signout", "max@example.com"), ("signin", "Ina@Example.ONLINE")])

    def test_repeated_batch_is_stored_once(self):
        # The same batch again (an HTTP layer resending it after a lost answer) is answered as the
        # first was and stores nothing; the app's next request with the same data is a new one.
        table = [  # form, data, content id, export, answer to the next request
            ("sweepstake", sweepstake(first="Rita"), 8, "sweepstake", "SuccessResponse"),
            ("coupon", '<UsedCoupon ContentId="6"/>', 1, "coupons", "SettingsResponse"),
            ("newsletter", '<Newsletter type="signin"><Email>rita@example.com</Email></Newsletter>', 8, "newsletter",
             "SuccessResponse"),
        ]
        for form, data, content_id, kind, next_answer in table:
            with self.subTest(form):
                device = "repeat-" + form
                first = self.batch(post(data, content_id=content_id), '<ContentViewRequest RequestId="3"/>',
                                   device=device)
                again = self.batch(post(data, content_id=content_id), '<ContentViewRequest RequestId="3"/>',
                                   device=device)
                self.assertEqual(kinds(first), [("SuccessResponse", "2"), ("ContentViewResponse", "3")])
                self.assertEqual(kinds(again), kinds(first))
                self.assertEqual(len([r for r in self.export(kind) if r["device"] == device]), 1)
                later = self.batch(post(data, request_id=4, content_id=content_id), device=device)
                self.assertEqual(kinds(later), [(next_answer, "4")])
        rows = [r for r in self.export("sweepstake") if r["device"] == "repeat-sweepstake"]
        self.assertEqual(len(rows), 2)  # the repeat stored nothing, the next entry is stored
        # A device without an identifier may be any guest: its repeats are stored each time.
        for _ in range(2):
            self.assertEqual(kinds(self.batch(post(sweepstake(first="Nobody")), device="")), [("SuccessResponse", "2")])
        self.assertEqual(len([r for r in self.export("sweepstake") if r["first_name"] == "Nobody"]), 2)

    def test_settings_post_is_refused(self):
        answer = self.batch('<AppSettingsPostRequest AppId="245" RequestId="2"><Setting key="ViewBGColor" value="0x0"/>'
                            '</AppSettingsPostRequest><AppSettingsRequest AppId="245" RequestId="3"/>')
        self.assertEqual(kinds(answer), [("SettingsResponse", "2"), ("SettingsResponse", "3")])
        self.assertIn(REFUSED, pairs(answer[0]))
        self.assertEqual(pairs(answer[1])["ViewBGColor"], "0x6B6663")

    def test_errors(self):
        table = [  # name, batch text, expected (kind, RequestId, Code) list
            ("unknown app", "<Data>" + credentials(app=999) + '<ContentViewRequest RequestId="2"/></Data>',
             [("ErrorResponse", None, "UnknownApp")]),
            ("old version", "<Data>" + credentials(version="1.2.4824 - 10.09.2012") +
             '<ContentViewRequest RequestId="2"/></Data>',
             [("ErrorResponse", None, "OldVersion"), ("ContentViewResponse", "2", None)]),
            ("unreadable version", "<Data>" + credentials(version="beta") + "</Data>",
             [("ErrorResponse", None, "OldVersion")]),
            ("no credentials", '<Data><ContentViewRequest RequestId="2"/></Data>',
             [("ErrorResponse", None, "MissingCredentials")]),
            ("not well-formed", "<Data><DeviceCredentials", [("ErrorResponse", None, "MalformedBatch")]),
            ("empty", "", [("ErrorResponse", None, "MalformedBatch")]),
            ("unknown record", "<Data>" + credentials() + '<FooRequest RequestId="2"/><SuccessResponse RequestId="3"/>'
             '<ContentViewRequest RequestId="4"/></Data>',
             [("ErrorResponse", "2", "UnknownRequest"), ("ErrorResponse", "3", "UnknownRequest"),
              ("ContentViewResponse", "4", None)]),
            ("unknown content", "<Data>" + credentials() + '<ContentViewRequest ContentId="404" RequestId="2"/>'
             '<ContentViewRequest ContentId="x" RequestId="3"/></Data>',
             [("ErrorResponse", "2", "UnknownContent"), ("ErrorResponse", "3", "UnknownContent")]),
            ("another app's settings", "<Data>" + credentials() + '<AppSettingsRequest AppId="1" RequestId="2"/></Data>',
             [("ErrorResponse", "2", "WrongApp")]),
            # Language ids no int holds are not asked for: the client's default language answers.
            ("language id no number", "<Data>" + credentials() + '<AppStringTableRequest LanguageId="" RequestId="2"/>'
             '<ContentViewRequest LanguageId="1e10" RequestId="3"/><AppStringTableRequest LanguageId="-1e300" RequestId="4"/>'
             "</Data>",
             [("StringTableResponse", "2", None), ("ContentViewResponse", "3", None), ("StringTableResponse", "4", None)]),
            ("longest RequestId", "<Data>" + credentials() + '<ContentViewRequest RequestId="' + "0" * 19 + '2"/></Data>',
             [("ContentViewResponse", "2", None)]),
            ("RequestId too long", "<Data>" + credentials() + '<ContentViewRequest RequestId="' + "1" * 21 + '"/></Data>',
             [("ErrorResponse", None, "MalformedBatch")]),
            ("RequestId no number", "<Data>" + credentials() + '<ContentViewRequest RequestId="2x"/></Data>',
             [("ErrorResponse", None, "MalformedBatch")]),
            ("64 records", "<Data>" + credentials() + '<ContentViewRequest RequestId="2"/>' * 63 + "</Data>",
             [("ContentViewResponse", "2", None)] * 63),
            ("65 records", "<Data>" + credentials() + '<ContentViewRequest RequestId="2"/>' * 64 + "</Data>",
             [("ErrorResponse", None, "MalformedBatch")]),
        ]
        for name, text, expected in table:
            with self.subTest(name):
                answer = self.svc.batch(text)
                self.assertEqual([(r.tag, r.get("RequestId"), r.get("Code")) for r in answer], expected)

    def test_bad_envelopes(self):
        big = h.envelope("<Data>" + credentials() + "<X a='" + "x" * (1024 * 1024) + "'/></Data>")
        table = [  # name, body, extra headers, HTTP status
            ("not XML", b"hello", {}, 500),
            ("truncated", h.envelope("<Data/>")[:-20], {}, 500),
            ("SOAP 1.2 envelope", h.envelope("<Data/>").replace(b"http://schemas.xmlsoap.org/soap/envelope/",
                                                               b"http://www.w3.org/2003/05/soap-envelope"), {}, 500),
            ("other operation", h.envelope("<Data/>").replace(b"ProcessXmlRequest", b"DeleteEverything"), {}, 500),
            ("other SOAPAction", h.envelope("<Data/>"), {"SOAPAction": '"http://tempuri.org/Other"'}, 500),
            ("over 1 MiB", big, {}, 413),
        ]
        for name, body, headers, status in table:
            with self.subTest(name):
                got, _, answer = self.svc.soap(body, headers)
                self.assertEqual(got, status)
                self.assertTrue(h.is_fault(answer), answer[:200])
        # Still serving.
        self.assertEqual(kinds(self.batch('<ContentViewRequest RequestId="2"/>')), [("ContentViewResponse", "2")])

    def test_import_while_serving_is_seen(self):
        batch = '<AppSettingsRequest AppId="245" RequestId="2"/>'
        self.assertEqual(pairs(self.batch(batch)[0])["ViewBGColor"], "0x6B6663")
        changed = os.path.join(self.tmp, "changed")
        shutil.copytree(h.FIXTURE, changed)
        path = os.path.join(changed, "settings.xml")
        with open(path) as f:
            text = f.read()
        with open(path, "w") as f:
            f.write(text.replace("0x6B6663", "0x123456"))
        try:
            h.run_cli("import", changed, "--db", self.db)
            deadline = time.time() + 5
            while pairs(self.batch(batch)[0])["ViewBGColor"] != "0x123456" and time.time() < deadline:
                time.sleep(0.05)
            self.assertEqual(pairs(self.batch(batch)[0])["ViewBGColor"], "0x123456")
        finally:
            h.run_cli("import", h.FIXTURE, "--db", self.db)
            deadline = time.time() + 5
            while pairs(self.batch(batch)[0])["ViewBGColor"] != "0x6B6663" and time.time() < deadline:
                time.sleep(0.05)

    def test_broken_folder_is_not_imported(self):
        def write(rel, text):
            def change(root):
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w") as f:
                    f.write(text)
            return change

        def edit_client(**fields):
            def change(root):
                with open(os.path.join(root, "client.json")) as f:
                    client = json.load(f)
                client.update(fields)
                with open(os.path.join(root, "client.json"), "w") as f:
                    json.dump(client, f)
            return change

        table = [
            ("no client.json", lambda root: os.remove(os.path.join(root, "client.json"))),
            ("client.json not JSON", write("client.json", "{appId: 245")),
            ("language code with a path", edit_client(languages=[{"id": 1, "code": "../de", "name": "x"}])),
            ("default language missing", edit_client(defaultLanguage="fr")),
            ("content not well-formed", write("contents/de/1.xml", "<Content contentId='1'>")),
            ("content not named by its id", write("contents/de/start.xml", "<Content/>")),
            ("picture not named by its id", write("images/logo.png", "x")),
            ("unknown media type", write("media/21.exe", "x")),
        ]
        for name, change in table:
            with self.subTest(name):
                broken = tempfile.mkdtemp(dir=self.tmp)
                shutil.rmtree(broken)
                shutil.copytree(h.FIXTURE, broken)
                change(broken)
                result = h.run_cli("import", broken, "--db", self.db, check=False)
                self.assertEqual(result.returncode, 1)
                self.assertTrue(result.stderr.startswith("tavlo-service import: "), result.stderr)
        # The client as imported before is untouched.
        answer = self.batch('<AppSettingsRequest AppId="245" RequestId="2"/>', '<ContentViewRequest RequestId="3"/>')
        self.assertEqual(pairs(answer[0])["ViewBGColor"], "0x6B6663")
        self.assertEqual(answer[1].find("Content").get("title"), "Start")

    def test_hostile_text_is_stored_verbatim(self):
        hostile = "x'); DROP TABLE sweepstake_entries; --"
        device = "d' OR '1'='1"
        answer = self.batch(post(sweepstake(first=hostile, last='=HYPERLINK("http://evil")', street="a, \"b\"\nc")),
                            device=device)
        self.assertEqual(kinds(answer), [("SuccessResponse", "2")])
        # A hostile device id sees no other device's coupons.
        self.batch(post('<UsedCoupon ContentId="6"/>'), device="honest")
        used = [b.get("used") for b in self.content(device=device).findall("CouponListButton")]
        self.assertEqual(used, [None, None])
        raw = h.run_cli("export", "sweepstake", "--db", self.db).stdout
        rows = [r for r in csv.DictReader(io.StringIO(raw)) if r["device"] == device]
        self.assertEqual(len(rows), 1)
        self.assertEqual(rows[0]["first_name"], hostile)
        self.assertEqual(rows[0]["last_name"], "'=HYPERLINK(\"http://evil\")")  # no formula in a spreadsheet
        self.assertEqual(rows[0]["street"], "a, \"b\"\nc")
        self.assertIn('"\'=HYPERLINK(""http://evil"")"', raw)


if __name__ == "__main__":
    h.main()
