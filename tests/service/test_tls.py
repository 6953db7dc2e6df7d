"""HTTPS: the service speaks TLS 1.2 and 1.3 only, with a certificate from a throw-away CA made
here; a key file others may read is refused; every address it hands out (the WSDL's endpoint, the
automatic image service, the pages, the map tiles) starts with the origin the device reached, also
behind a trusted proxy, and a public URL wins over both."""
import http.client
import json
import os
import re
import shutil
import ssl
import tempfile
import unittest
import xml.etree.ElementTree as ET

import service_harness as h

DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "demo")
WSDL_ADDRESS = re.compile(rb'<soap:address location="([^"]*)"')


def start_batch(device):
    return h.STARTUP_BATCH.format(device=device, languages="de")


def addresses(svc, headers=None, device="tls-device"):
    """(WSDL endpoint, ImageServiceURL, first {PagesURL} link, map tile address) the service hands
    to a request with these headers."""
    _, _, wsdl = svc.http("GET", "/Service.asmx?WSDL", headers=headers)
    endpoint = WSDL_ADDRESS.search(wsdl).group(1).decode()
    status, _, body = svc.soap(h.envelope(start_batch(device) .replace(
        '<ContentViewRequest RequestId="5"/>', '<ContentViewRequest ContentId="10" RequestId="5"/>')), headers)
    assert status == 200, body[:300]
    result = ET.fromstring(body).find(".//{http://tempuri.org/}ProcessXmlRequestResult").text
    image = re.search(r'key="ImageServiceURL" value="([^"]*)"', result).group(1)
    page = re.search(r'(\w+://[^"<]*/pages/245/[^"<]*)', result).group(1)
    _, _, meta = svc.http("GET", "/Maps/245/Imagery/Metadata/Road", headers=headers)
    tiles = json.loads(meta)["resourceSets"][0]["resources"][0]["imageUrl"]
    return endpoint, image, page, tiles


class TlsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="tavlo-tls-")
        made = h.make_test_certificates(cls.tmp)
        if made is None:
            raise unittest.SkipTest("openssl not found")
        cls.ca, cls.cert, cls.key = made
        cls.context = ssl.create_default_context(cafile=cls.ca)
        cls.db = h.new_db(cls.tmp)
        h.run_cli("import", DEMO, "--db", cls.db)
        cls.svc = h.Service(cls.db, "--tls-cert", cls.cert, "--tls-key", cls.key, context=cls.context)

    @classmethod
    def tearDownClass(cls):
        cls.svc.stop()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_every_address_handed_out_is_https(self):
        self.assertTrue(self.svc.base.startswith("https://127.0.0.1:"))
        # Twice: the second answer comes from the kept answers.
        for _ in range(2):
            endpoint, image, page, tiles = addresses(self.svc)
            base = self.svc.base
            self.assertEqual(endpoint, base + "/Service.asmx")
            self.assertEqual(image, base + "/Image.ashx")
            self.assertTrue(page.startswith(base + "/pages/245/"), page)
            self.assertEqual(tiles, base + "/Maps/245/Tiles/road/{quadkey}.png")

    def test_only_tls_1_2_and_1_3(self):
        port = int(self.svc.host.rsplit(":", 1)[1])
        for version, accepted in ((ssl.TLSVersion.TLSv1_1, False), (ssl.TLSVersion.TLSv1_2, True),
                                  (ssl.TLSVersion.TLSv1_3, True)):
            with self.subTest(version=version.name):
                context = ssl.create_default_context(cafile=self.ca)
                if not accepted:
                    # The client may offer the old version at all only at the lowest security level.
                    context.set_ciphers("DEFAULT:@SECLEVEL=0")
                context.minimum_version = context.maximum_version = version
                conn = http.client.HTTPSConnection("127.0.0.1", port, context=context, timeout=10)
                try:
                    if accepted:
                        conn.request("GET", "/healthz")
                        self.assertEqual(conn.getresponse().status, 200)
                        self.assertEqual(conn.sock.version(), {"TLSv1_2": "TLSv1.2", "TLSv1_3": "TLSv1.3"}[version.name])
                    else:
                        with self.assertRaises((ssl.SSLError, ConnectionError)):
                            conn.request("GET", "/healthz")
                            conn.getresponse()
                finally:
                    conn.close()

    def test_keep_alive_over_tls(self):
        port = int(self.svc.host.rsplit(":", 1)[1])
        conn = http.client.HTTPSConnection("127.0.0.1", port, context=self.context, timeout=10)
        try:
            sockets = set()
            for _ in range(3):
                conn.request("POST", "/Service.asmx", h.envelope(start_batch("keep-alive")),
                             {"Content-Type": "text/xml; charset=utf-8",
                              "SOAPAction": '"http://tempuri.org/ProcessXmlRequest"'})
                response = conn.getresponse()
                response.read()
                self.assertEqual(response.status, 200)
                sockets.add(id(conn.sock))
            self.assertEqual(len(sockets), 1)
        finally:
            conn.close()

    def test_plain_http_on_the_tls_port_gets_no_answer(self):
        port = int(self.svc.host.rsplit(":", 1)[1])
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        try:
            with self.assertRaises((http.client.HTTPException, ConnectionError, OSError)):
                conn.request("GET", "/healthz")
                conn.getresponse()
        finally:
            conn.close()

    def test_refused_key_files_and_pairs(self):
        # Each case copies the key with a mode; the owner alone may read it, anything more is refused.
        other_key = os.path.join(self.tmp, "other.key")
        made = h.make_test_certificates(tempfile.mkdtemp(dir=self.tmp))
        shutil.copy(made[2], other_key)
        os.chmod(other_key, 0o600)
        for mode, key, refusal in ((0o600, self.key, None), (0o400, self.key, None),
                                   (0o640, self.key, "readable only by its owner|may be read by others"),
                                   (0o604, self.key, "may be read by others"),
                                   (0o620, self.key, "may be read by others"),
                                   (0o600, other_key, "no PEM certificate and matching key")):
            with self.subTest(mode=oct(mode), key=os.path.basename(key)):
                copy = os.path.join(self.tmp, "copy.key")
                if os.path.exists(copy):
                    os.chmod(copy, 0o600)
                    os.remove(copy)
                shutil.copy(key, copy)
                os.chmod(copy, mode)
                if refusal is None:
                    svc = h.Service(self.db, "--tls-cert", self.cert, "--tls-key", copy, context=self.context)
                    try:
                        self.assertEqual(svc.http("GET", "/healthz")[0], 200)
                    finally:
                        svc.stop()
                else:
                    r = h.run_cli("serve", "--listen", "127.0.0.1:0", "--db", self.db, "--tls-cert", self.cert,
                                  "--tls-key", copy, check=False)
                    self.assertEqual(r.returncode, 2, r.stderr)
                    self.assertRegex(r.stderr, refusal)
                    self.assertNotIn("BEGIN", r.stderr)  # nothing of the key is shown
        r = h.run_cli("serve", "--listen", "127.0.0.1:0", "--db", self.db, "--tls-cert", self.cert, check=False)
        self.assertEqual(r.returncode, 2)
        self.assertIn("go together", r.stderr)


class ProxyTest(unittest.TestCase):
    """A proxy in front of a plain listener: its forwarding headers count only when it is trusted.
    The tests reach the service from 127.0.0.1, trusted by one service and not by the other."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="tavlo-proxy-")
        cls.db = h.new_db(cls.tmp)
        h.run_cli("import", DEMO, "--db", cls.db)
        cls.trusting = h.Service(cls.db, "--trusted-proxy", "10.0.0.0/8", "--trusted-proxy", "127.0.0.1")
        cls.untrusting = h.Service(cls.db, "--trusted-proxy", "10.0.0.0/8")

    @classmethod
    def tearDownClass(cls):
        cls.trusting.stop()
        cls.untrusting.stop()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_forwarding_headers(self):
        cases = (
            ({}, None),
            ({"X-Forwarded-Proto": "https"}, "https://{host}"),
            ({"X-Forwarded-Proto": "https", "X-Forwarded-Host": "app.example.org"}, "https://app.example.org"),
            ({"Forwarded": 'for=198.51.100.1;proto=https;host="app.example.org:8443"'},
             "https://app.example.org:8443"),
            ({"X-Forwarded-Proto": "gopher"}, None),
        )
        # Each case twice in a row and the cases in turn: kept answers never cross origins.
        for headers, expected in cases * 2:
            for svc, trusted in ((self.trusting, True), (self.untrusting, False)):
                with self.subTest(headers=headers, trusted=trusted):
                    want = (expected if trusted and expected else "http://{host}").format(host=svc.host)
                    endpoint, image, page, tiles = addresses(svc, headers)
                    self.assertEqual(endpoint, want + "/Service.asmx")
                    self.assertEqual(image, want + "/Image.ashx")
                    self.assertTrue(page.startswith(want + "/pages/245/"), page)
                    self.assertEqual(tiles, want + "/Maps/245/Tiles/road/{quadkey}.png")

    def test_public_url_wins(self):
        svc = h.Service(self.db, "--public-url", "https://app.example.org/tavlo/", "--trusted-proxy", "127.0.0.1")
        try:
            for headers in ({}, {"X-Forwarded-Proto": "http", "X-Forwarded-Host": "other.example"}):
                endpoint, image, page, tiles = addresses(svc, headers)
                self.assertEqual(endpoint, "https://app.example.org/tavlo/Service.asmx")
                self.assertEqual(image, "https://app.example.org/tavlo/Image.ashx")
                self.assertTrue(page.startswith("https://app.example.org/tavlo/pages/245/"), page)
        finally:
            svc.stop()

    def test_refused_settings(self):
        for args, message in ((("--public-url", "app.example.org"), "--public-url"),
                              (("--trusted-proxy", "10.0.0.0/33"), "--trusted-proxy")):
            with self.subTest(args=args):
                r = h.run_cli("serve", "--listen", "127.0.0.1:0", "--db", self.db, *args, check=False)
                self.assertEqual(r.returncode, 2)
                self.assertIn(message, r.stderr)


if __name__ == "__main__":
    h.main()
