"""Weather and news filled in by a running tavlo-service from loopback fakes: the forecast mapped to
condition codes, answers from the cache, a slow provider (answered within the time-out with the
cached weather), a provider that is down, RSS and Atom feeds with unsafe descriptions, a malformed
feed keeping the last good items, and the client's own feeds/ files."""
import http.server
import os
import shutil
import sys
import tempfile
import threading
import time
import unittest

import service_harness as h
from service_harness import credentials

FORECAST = b"""{"current_units": {"temperature_2m": "\xc2\xb0C", "wind_speed_10m": "km/h"},
 "current": {"time": "2026-12-24T10:00", "temperature_2m": 4.6, "relative_humidity_2m": 80,
             "weather_code": 61, "wind_speed_10m": 20.2, "wind_direction_10m": 90},
 "daily": {"time": ["2026-12-24", "2026-12-25"], "weather_code": [61, 95],
           "temperature_2m_max": [6.1, 9.0], "temperature_2m_min": [1.0, 3.4]}}"""

RSS = b"""<?xml version="1.0"?><rss version="2.0"><channel><title>T</title>
<item><title>Sauna</title><link>https://hotel.test/sauna</link>
<description>&lt;p onclick="x()"&gt;Neu&lt;script&gt;steal()&lt;/script&gt;&lt;style&gt;p{}&lt;/style&gt;
&lt;img src="http://hotel.test/a.png"&gt;&lt;a href="javascript:alert(1)"&gt;mehr&lt;/a&gt;&lt;/p&gt;</description>
<enclosure url="http://hotel.test/sauna.jpg" type="image/jpeg"/></item>
<item><title>Bad</title><link>javascript:alert(2)</link><enclosure url="ftp://hotel.test/x.jpg" type="image/jpeg"/></item>
</channel></rss>"""

ATOM = """<feed xmlns="http://www.w3.org/2005/Atom"><title>A</title>
<entry><title>Fondue</title><link href="https://hotel.test/fondue"/><updated>2026-12-18T10:00:00Z</updated>
<link rel="enclosure" type="image/jpeg" href="/Image.ashx?id=11"/>
<summary type="html">&lt;b&gt;Freitags&lt;/b&gt;</summary></entry></feed>"""


class Fake(http.server.ThreadingHTTPServer):
    """A provider on loopback: per path a body, a delay or a failure, and a request count."""
    daemon_threads = True

    def __init__(self):
        self.routes = {}  # path -> (status, body, delay)
        self.counts = {}
        self.served = {}  # path -> answers written
        super().__init__(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.serve_forever, daemon=True).start()

    def url(self, path):
        return f"http://127.0.0.1:{self.server_address[1]}{path}"


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        path = self.path.split("?")[0]
        self.server.counts[path] = self.server.counts.get(path, 0) + 1
        status, body, delay = self.server.routes.get(path, (404, b"", 0))
        time.sleep(delay)
        try:
            self.send_response(status)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            self.wfile.flush()
            self.server.served[path] = self.server.served.get(path, 0) + 1
        except OSError:
            pass

    def log_message(self, *args):
        pass


def content(cid, children):
    return f'<Content contentId="{cid}" title="T{cid}">{children}</Content>'


class FeedTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fake = Fake()
        cls.tmp = tempfile.mkdtemp(prefix="tavlo-feeds-")
        cls.folder = os.path.join(cls.tmp, "client")
        shutil.copytree(h.FIXTURE, cls.folder)
        os.makedirs(os.path.join(cls.folder, "feeds", "hotel"))
        with open(os.path.join(cls.folder, "feeds", "hotel", "news.atom"), "w", encoding="utf-8") as f:
            f.write(ATOM)
        contents = {
            40: '<Weather name="Sonnwies" latitude="47.06" longitude="11.31"/><RSS feed="%s"/>'
                % cls.fake.url("/rss.xml"),
            41: '<RSS feed="hotel/news.atom"/>',
            42: '<Weather><City><Name>Fest</Name></City></Weather><RSS><RSSNews><Title>Fest</Title></RSSNews></RSS>',
            43: '<RSS feed="%s"/>' % cls.fake.url("/changing.xml"),
            44: '<Weather name="Aus" latitude="1" longitude="2"/>',
        }
        for cid, children in contents.items():
            with open(os.path.join(cls.folder, "contents", "de", f"{cid}.xml"), "w", encoding="utf-8") as f:
                f.write(content(cid, children))
        cls.fake.routes["/forecast"] = (200, FORECAST, 0)
        cls.fake.routes["/rss.xml"] = (200, RSS, 0)
        cls.fake.routes["/changing.xml"] = (200, RSS, 0)

    @classmethod
    def tearDownClass(cls):
        cls.fake.shutdown()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def start(self, *extra, forecast="/forecast"):
        db = os.path.join(tempfile.mkdtemp(dir=self.tmp), "s.db")
        h.run_cli("import", self.folder, "--db", db)
        service = h.Service(db, "--weather-url", self.fake.url(forecast), *extra)
        self.addCleanup(service.stop)
        return service

    def ask(self, service, cid, language="de"):
        records = service.batch('<Data>' + credentials() + f'<ConfigureLanguageRequest PreferredLanguages="{language}" '
                                f'RequestId="1"/><ContentViewRequest ContentId="{cid}" RequestId="2"/></Data>')
        return records[1].find("Content")

    def settled_count(self, path, quiet=0.5, limit=10.0):
        """The fake's request count for path once it has not changed for `quiet` seconds."""
        count, since, end = self.fake.counts.get(path, 0), time.monotonic(), time.monotonic() + limit
        while time.monotonic() < end:
            time.sleep(0.05)
            now = self.fake.counts.get(path, 0)
            if now != count:
                count, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                break
        return count

    def test_serve_says_when_places_have_no_weather_source(self):
        os.environ.pop("TAVLO_WEATHER_URL", None)
        db = os.path.join(tempfile.mkdtemp(dir=self.tmp), "s.db")
        h.run_cli("import", self.folder, "--db", db)
        said = "name weather places (40, 44), but no weather source is set"
        for extra, says in [((), True), (("--weather-url", self.fake.url("/forecast")), False)]:
            with self.subTest(extra=extra):
                service = h.Service(db, *extra)
                service.stop()
                self.assertEqual(said in service.stderr(), says, service.stderr())

    def test_forecast_mapped_and_cached(self):
        service = self.start()
        weather = self.ask(service, 40).find("Weather")
        self.assertEqual(weather.findtext("City/Name"), "Sonnwies")
        current = weather.find("Current")
        self.assertEqual(current.findtext("Condition"), "rain")
        self.assertEqual(current.findtext("Icon"), "rain")
        self.assertEqual(current.findtext("Temp"), "5 °C")
        self.assertEqual(current.findtext("WindDirection"), "O")
        self.assertEqual([f.findtext("DayOfWeek") for f in weather.findall("Forecast")], ["Donnerstag", "Freitag"])
        self.assertEqual(weather.findall("Forecast")[1].findtext("Condition"), "thunderstorm")
        # The client's first batch also fetches its other places in the background: let those finish.
        asked = self.settled_count("/forecast")
        english = self.ask(service, 40, "en").find("Weather")
        self.assertEqual(english.findtext("Current/WindDirection"), "E")
        self.assertEqual(self.fake.counts.get("/forecast", 0), asked, "the second answer is the cached one")

    def test_slow_provider_answered_in_time_with_cached_weather(self):
        service = self.start("--feed-max-age", "0")
        self.assertEqual(self.ask(service, 44).findtext("Weather/Current/Condition"), "rain")
        self.fake.routes["/forecast"] = (200, FORECAST.replace(b'"weather_code": 61', b'"weather_code": 0'), 6)
        try:
            started = time.monotonic()
            weather = self.ask(service, 44).find("Weather")
            self.assertLess(time.monotonic() - started, 3.5)
            self.assertEqual(weather.findtext("Current/Condition"), "rain")
        finally:
            self.fake.routes["/forecast"] = (200, FORECAST, 0)

    def test_provider_down_sends_the_element_without_data(self):
        service = self.start(forecast="/down")
        self.fake.routes["/down"] = (503, b"busy", 0)
        started = time.monotonic()
        weather = self.ask(service, 44).find("Weather")
        self.assertLess(time.monotonic() - started, 3.5)
        self.assertEqual(list(weather), [])
        self.assertEqual(weather.get("name"), "Aus")

    def test_first_batch_of_a_client_starts_its_fetches(self):
        self.fake.routes["/warm"] = (200, FORECAST, 1)
        service = self.start(forecast="/warm")
        self.ask(service, 1)  # the start content, no weather in it
        deadline = time.monotonic() + 10
        while self.fake.served.get("/warm", 0) == 0 and time.monotonic() < deadline:
            time.sleep(0.05)
        time.sleep(0.2)  # the answer on its way into the cache
        started = time.monotonic()
        self.assertEqual(self.ask(service, 44).findtext("Weather/Current/Condition"), "rain")
        self.assertLess(time.monotonic() - started, 0.9)

    def test_rss_sanitised(self):
        service = self.start()
        items = self.ask(service, 40).findall("RSS/RSSNews")
        self.assertEqual([i.findtext("Title") for i in items], ["Sauna", "Bad"])
        self.assertEqual(items[0].findtext("Image"), "http://hotel.test/sauna.jpg")
        self.assertEqual(items[0].findtext("Link"), "https://hotel.test/sauna")
        description = items[0].findtext("Description")
        self.assertEqual(description, "<p>Neu\n<a>mehr</a></p>")
        for unsafe in ("script", "style", "img", "javascript", "onclick"):
            self.assertNotIn(unsafe, description)
        # No web address, no picture and no link.
        self.assertIsNone(items[1].find("Image"))
        self.assertIsNone(items[1].find("Link"))

    def test_atom_from_the_clients_own_feeds(self):
        service = self.start()
        items = self.ask(service, 41).findall("RSS/RSSNews")
        self.assertEqual([i.findtext("Title") for i in items], ["Fondue"])
        self.assertEqual(items[0].findtext("Description"), "<b>Freitags</b>")
        # A picture of the feed's own service, at the address the device uses for the service.
        self.assertEqual(items[0].findtext("Image"), service.base + "/Image.ashx?id=11")
        batch = ('<Data>' + credentials() + '<ContentViewRequest ContentId="41" RequestId="2"/></Data>')
        status, _, body = service.soap(h.envelope(batch), {"Host": "phone.test:8245"})
        self.assertEqual(status, 200)
        self.assertIn(b"http://phone.test:8245/Image.ashx?id=11", body)
        status, headers, body = service.http("GET", "/clients/245/feeds/hotel/news.atom")
        self.assertEqual((status, body.decode()), (200, ATOM))
        for path in ("/clients/245/feeds/hotel/../../client.json", "/clients/245/client.json",
                     "/clients/245/feeds/missing.xml", "/clients/999/feeds/hotel/news.atom"):
            self.assertEqual(service.http("GET", path)[0], 404, path)

    def test_malformed_feed_keeps_the_last_good_items(self):
        service = self.start("--feed-max-age", "0")
        self.assertEqual(len(self.ask(service, 43).findall("RSS/RSSNews")), 2)
        self.fake.routes["/changing.xml"] = (200, b"<rss><channel><item>", 0)
        try:
            for _ in range(3):
                self.assertEqual(len(self.ask(service, 43).findall("RSS/RSSNews")), 2)
            deadline = time.monotonic() + 5
            while "changing.xml" not in service.stderr() and time.monotonic() < deadline:
                time.sleep(0.05)
                self.ask(service, 43)
        finally:
            self.fake.routes["/changing.xml"] = (200, RSS, 0)
        self.assertEqual(service.stderr().count("changing.xml"), 1, service.stderr())

    def test_kept_answer_follows_a_feed_that_changed(self):
        service = self.start("--feed-max-age", "0")
        titles = lambda: [i.findtext("Title") for i in self.ask(service, 43).findall("RSS/RSSNews")]
        self.assertEqual(len(titles()), 2)
        self.assertEqual(len(titles()), 2)  # the same batch again: the kept answer
        self.fake.routes["/changing.xml"] = (200, b'<?xml version="1.0"?><rss version="2.0"><channel><title>T</title>'
                                             b'<item><title>Neu</title><link>https://hotel.test/neu</link></item>'
                                             b'</channel></rss>', 0)
        try:
            deadline = time.monotonic() + 5
            while titles() != ["Neu"] and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertEqual(titles(), ["Neu"])
        finally:
            self.fake.routes["/changing.xml"] = (200, RSS, 0)

    def test_content_holding_its_data_is_sent_as_it_is(self):
        service = self.start()
        got = self.ask(service, 42)
        self.assertEqual(got.findtext("Weather/City/Name"), "Fest")
        self.assertEqual([i.findtext("Title") for i in got.findall("RSS/RSSNews")], ["Fest"])


if __name__ == "__main__":
    h.require_storage()
    result = unittest.main(exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)
