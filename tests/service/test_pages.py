"""A client's static web pages: served from what was imported, by exact path only, never outside
the pages folder, never listed; contents name them through a token the service fills in. Runs
against SQLite, or PostgreSQL with TAVLO_TEST_DB=postgres."""
import http.client
import os
import shutil
import tempfile
import unittest
import xml.etree.ElementTree as ET

import service_harness as h

PAGES = {
    "index.html": b"<html><body><a href='sub/b.html'>b</a></body></html>",
    "sub/b.html": b"<html><body>B</body></html>",
    "sub/site.css": b"body { color: #123; }",
    "logo.svg": b"<svg xmlns='http://www.w3.org/2000/svg'/>",
    "notes.unknownext": b"\x00\x01",
}


def make_client(root, pages=PAGES, extra=None):
    shutil.copytree(h.FIXTURE, root)
    for path, data in pages.items():
        full = os.path.join(root, "pages", path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)
    with open(os.path.join(root, "contents", "de", "9.xml"), "w") as f:
        f.write('<Content contentId="9" parentId="1" title="Links">'
                '<LinkButton label="b" url="{PagesURL}/sub/b.html"/>'
                '<Text isHTML="true"><![CDATA[<a href="{PagesURL}/index.html">Start</a>]]></Text></Content>')
    if extra:
        extra(root)


class PagesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="tavlo-pages-")
        cls.db = h.new_db(cls.tmp)
        cls.client = os.path.join(cls.tmp, "client")
        make_client(cls.client)
        h.run_cli("import", cls.client, "--db", cls.db)
        cls.svc = h.Service(cls.db)

    @classmethod
    def tearDownClass(cls):
        cls.svc.stop()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def raw_get(self, path, host=None):
        """GET with the path sent exactly as written (no client-side clean-up of '..')."""
        address, port = self.svc.host.rsplit(":", 1)
        conn = http.client.HTTPConnection(address, int(port), timeout=30)
        conn.putrequest("GET", path, skip_host=True)
        conn.putheader("Host", host or self.svc.host)
        conn.endheaders()
        r = conn.getresponse()
        body = r.read()
        conn.close()
        return r.status, r.getheader("Content-Type"), body

    def test_served_by_exact_path(self):
        table = [
            ("/pages/245/index.html", 200, "text/html", PAGES["index.html"]),
            ("/pages/245/", 200, "text/html", PAGES["index.html"]),  # a folder: its index.html
            ("/pages/245/sub/b.html", 200, "text/html", PAGES["sub/b.html"]),
            ("/pages/245/sub/site.css", 200, "text/css", PAGES["sub/site.css"]),
            ("/pages/245/logo.svg", 200, "image/svg+xml", PAGES["logo.svg"]),
            ("/pages/245/notes.unknownext", 200, "application/octet-stream", PAGES["notes.unknownext"]),
            ("/pages/245/index.html?x=1", 200, "text/html", PAGES["index.html"]),
        ]
        for path, status, kind, body in table:
            with self.subTest(path=path):
                got_status, got_kind, got_body = self.raw_get(path)
                self.assertEqual(got_status, status)
                self.assertTrue(got_kind.startswith(kind), got_kind)
                self.assertEqual(got_body, body)

    def test_nothing_outside_and_no_listing(self):
        for path in ["/pages/245/../../client.json", "/pages/245/%2e%2e/client.json",
                     "/pages/245/sub/../index.html", "/pages/245/sub/%2e%2e/index.html",
                     "/pages/245//etc/passwd", "/pages/245/%2Fetc%2Fpasswd",
                     "/pages/245/.hidden", "/pages/245/sub/", "/pages/245/sub", "/pages/245",
                     "/pages/246/index.html", "/pages/0/index.html", "/pages/x/index.html",
                     "/pages/245/nothere.html", "/pages/245/index.html%00.png"]:
            with self.subTest(path=path):
                status, _, body = self.raw_get(path)
                self.assertEqual(status, 404)
                self.assertNotIn(b"<html>", body)

    def content_texts(self, host=None):
        headers = {"Host": host} if host else None
        status, _, body = self.svc.soap(h.envelope("<Data>" + h.credentials() +
                                                   '<ContentViewRequest ContentId="9" RequestId="2"/></Data>'),
                                        headers)
        self.assertEqual(status, 200)
        root = ET.fromstring(body)
        data = ET.fromstring(root.find(".//{http://tempuri.org/}ProcessXmlRequestResult").text)
        content = data.find("ContentViewResponse/Content")
        return content.find("LinkButton").get("url"), content.find("Text").text

    def test_contents_name_the_pages_as_reached(self):
        url, text = self.content_texts()
        base = f"http://{self.svc.host}/pages/245"
        self.assertEqual(url, base + "/sub/b.html")
        self.assertIn(f'href="{base}/index.html"', text)
        # Another address of the same service: its own base, not the first one cached.
        url, _ = self.content_texts(host="localhost:" + self.svc.host.rsplit(":", 1)[1])
        self.assertTrue(url.startswith("http://localhost:"), url)
        # A Host header that is not a plain host never reaches the content.
        url, _ = self.content_texts(host='evil"/><x')
        self.assertEqual(url, base + "/sub/b.html")


class PageImportTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tavlo-pages-import-")
        self.db = h.new_db(self.tmp)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def fetch(self, path):
        svc = h.Service(self.db)
        try:
            return svc.http("GET", path)[0]
        finally:
            svc.stop()

    def test_refused_folders_change_nothing(self):
        good = os.path.join(self.tmp, "good")
        make_client(good)
        h.run_cli("import", good, "--db", self.db)
        secret = os.path.join(self.tmp, "secret.txt")
        with open(secret, "w") as f:
            f.write("secret")
        cases = {
            "a link out of the folder": lambda root: os.symlink(secret, os.path.join(root, "pages", "s.txt")),
            "a linked folder": lambda root: os.symlink(self.tmp, os.path.join(root, "pages", "up")),
            "a blank in a name": lambda root: open(os.path.join(root, "pages", "a b.html"), "w").close(),
            "a hidden file": lambda root: open(os.path.join(root, "pages", ".env"), "w").close(),
        }
        for name, spoil in cases.items():
            with self.subTest(name):
                root = os.path.join(self.tmp, name.replace(" ", "-"))
                make_client(root, extra=spoil)
                result = h.run_cli("import", root, "--db", self.db, check=False)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("pages", result.stderr)
        self.assertEqual(self.fetch("/pages/245/sub/b.html"), 200)
        self.assertEqual(self.fetch("/pages/245/s.txt"), 404)

    def test_import_replaces_the_pages(self):
        first = os.path.join(self.tmp, "first")
        make_client(first)
        h.run_cli("import", first, "--db", self.db)
        second = os.path.join(self.tmp, "second")
        # Without the content that links to the pages it no longer has: the import refuses dead links.
        make_client(second, pages={"only.html": b"<p>only</p>"},
                    extra=lambda root: os.remove(os.path.join(root, "contents", "de", "9.xml")))
        h.run_cli("import", second, "--db", self.db)
        self.assertEqual(self.fetch("/pages/245/only.html"), 200)
        self.assertEqual(self.fetch("/pages/245/index.html"), 404)


if __name__ == "__main__":
    h.require_storage()
    try:
        unittest.main()
    finally:
        h.shutdown_storage()
