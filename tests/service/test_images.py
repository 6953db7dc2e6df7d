"""The image service: pixel sizes after crop and scale, errors, originals with byte ranges, caching
headers. Runs against SQLite, or PostgreSQL with TAVLO_TEST_DB=postgres."""
import json
import os
import shutil
import struct
import tempfile
import unittest
import zlib

import service_harness as h


def picture_size(data):
    """(type, width, height) of a PNG or JPEG."""
    if data.startswith(b"\x89PNG\r\n\x1a\n"):
        w, hgt = struct.unpack(">II", data[16:24])
        return "png", w, hgt
    if data.startswith(b"\xff\xd8"):
        i = 2
        while i < len(data):
            marker, length = data[i + 1], struct.unpack(">H", data[i + 2:i + 4])[0]
            if marker in (0xC0, 0xC1, 0xC2):
                hgt, w = struct.unpack(">HH", data[i + 5:i + 9])
                return "jpeg", w, hgt
            i += 2 + length
    raise AssertionError("not a PNG or JPEG: %r" % data[:16])


def write_png(path, width, height):
    rows = b"".join(b"\x00" + b"\x10\x20\x30" * width for _ in range(height))  # opaque RGB
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class ImageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="tavlo-img-")
        cls.db = h.new_db(cls.tmp)
        h.run_cli("import", h.FIXTURE, "--db", cls.db)
        # A second client with one wide picture, for the default size bound.
        wide = os.path.join(cls.tmp, "wide")
        os.makedirs(os.path.join(wide, "images"))
        with open(os.path.join(wide, "client.json"), "w") as f:
            json.dump({"appId": 246, "name": "Wide", "defaultLanguage": "de", "startContentId": 1,
                       "languages": [{"id": 1, "code": "de", "name": "Deutsch"}]}, f)
        write_png(os.path.join(wide, "images", "30.png"), 2048, 64)
        os.makedirs(os.path.join(wide, "contents", "de"))
        with open(os.path.join(wide, "contents", "de", "1.xml"), "w") as f:
            f.write('<Content contentId="1" title="Wide"/>')
        h.run_cli("import", wide, "--db", cls.db)
        cls.svc = h.Service(cls.db)
        with open(os.path.join(h.FIXTURE, "media", "20.wav"), "rb") as f:
            cls.wav = f.read()

    @classmethod
    def tearDownClass(cls):
        cls.svc.stop()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def get(self, query, headers=None):
        return self.svc.http("GET", "/Image.ashx?" + query, headers=headers)

    def test_delivered_sizes(self):
        # Picture 10 is a 40x20 PNG with alpha, 11 a 60x30 JPEG, 30 a 2048x64 PNG.
        table = [
            ("id=10", ("png", 40, 20)),
            ("id=10&height=0&width=0", ("png", 40, 20)),
            ("id=10&height=0&width=80", ("png", 80, 40)),
            ("id=10&height=10&width=0", ("png", 20, 10)),
            ("id=10&height=100&width=100", ("png", 100, 100)),
            ("id=10&cropX=10&cropY=5&cropWidth=20&cropHeight=10", ("png", 20, 10)),
            ("id=10&cropX=0&cropY=0&cropWidth=20&cropHeight=20&height=10&width=10", ("png", 10, 10)),
            ("id=10&cropX=30&cropY=0&cropWidth=20&cropHeight=20", ("png", 10, 20)),  # clipped to the picture
            ("id=10&cropX=39&cropY=19&cropWidth=2147483647&cropHeight=2147483647", ("png", 1, 1)),
            ("id=10&cropX=0&cropY=0&cropWidth=0&cropHeight=20", ("png", 40, 20)),    # empty crop: none
            ("id=10&height=10&width=10&type=jpg", ("jpeg", 10, 10)),
            ("id=10&height=10&width=10&type=image/jpeg", ("jpeg", 10, 10)),
            ("id=10&type=gif", ("png", 40, 20)),  # a type we do not make: our choice
            ("id=11&height=0&width=480", ("jpeg", 480, 240)),
            ("id=11&height=15&width=0&type=png", ("png", 30, 15)),
            ("id=11&height=4096&width=4096", ("jpeg", 4096, 4096)),
            ("id=30", ("jpeg", 1024, 32)),  # no alpha: JPEG
        ]
        for query, expected in table:
            with self.subTest(query):
                status, headers, body = self.get(query)
                self.assertEqual(status, 200)
                self.assertEqual(picture_size(body), expected)
                self.assertEqual(headers["Content-Type"], "image/" + expected[0])

    def test_refused_requests(self):
        table = [
            ("id=999", 404), ("id=abc", 400), ("", 400), ("id=10&width=4097&height=0", 400),
            ("id=10&width=-1", 400), ("id=10&width=1.5", 400), ("id=30&width=0&height=4096", 400),
            ("id=10&cropX=100&cropY=100&cropWidth=5&cropHeight=5", 400),
            # Crop values that are no whole pixel numbers, or lie beyond the picture however large.
            ("id=10&cropX=1e10&cropY=0&cropWidth=10&cropHeight=10", 400),
            ("id=10&cropX=2147483647&cropY=0&cropWidth=2147483647&cropHeight=10", 400),
            ("id=10&cropX=0&cropY=0&cropWidth=99999999999&cropHeight=10", 400),
            ("id=10&cropX=-1&cropY=0&cropWidth=10&cropHeight=10", 400),
            ("id=10&cropX=1.5&cropY=0&cropWidth=10&cropHeight=10", 400),
            ("id=20&width=10", 400),  # a sound is no picture
        ]
        for query, status in table:
            with self.subTest(query):
                self.assertEqual(self.get(query)[0], status)

    def test_original_with_ranges(self):
        status, headers, body = self.get("id=20&original=true")
        self.assertEqual((status, body, headers["Content-Type"]), (200, self.wav, "audio/wav"))
        self.assertEqual(headers["Accept-Ranges"], "bytes")
        table = [  # Range header, status, slice
            ("bytes=0-99", 206, slice(0, 100)),
            ("bytes=4000-", 206, slice(4000, None)),
            ("bytes=-44", 206, slice(len(self.wav) - 44, None)),
            ("bytes=100-99999", 206, slice(100, None)),
            ("bytes=99999-", 416, None),
        ]
        for rng, want, part in table:
            with self.subTest(rng):
                status, headers, body = self.get("id=20&original=true", {"Range": rng})
                self.assertEqual(status, want)
                if part:
                    self.assertEqual(body, self.wav[part])
                    start = part.start
                    self.assertEqual(headers["Content-Range"],
                                     f"bytes {start}-{start + len(body) - 1}/{len(self.wav)}")
        with open(os.path.join(h.FIXTURE, "images", "11.jpg"), "rb") as f:
            self.assertEqual(self.get("id=11&original=true&width=10")[2], f.read())

    def test_cache_validation(self):
        for query in ["id=11&height=0&width=480", "id=20&original=true"]:
            with self.subTest(query):
                status, headers, body = self.get(query)
                etag = headers["ETag"]
                self.assertIn("max-age=86400", headers["Cache-Control"])
                self.assertEqual(self.get(query, {"If-None-Match": etag})[0], 304)
                self.assertEqual(self.get(query, {"If-None-Match": '"other"'})[0], 200)
        # A different size is a different picture.
        a = self.get("id=11&height=0&width=480")[1]["ETag"]
        b = self.get("id=11&height=0&width=240")[1]["ETag"]
        self.assertNotEqual(a, b)


if __name__ == "__main__":
    h.require_storage()
    try:
        unittest.main(verbosity=2)
    finally:
        h.shutdown_storage()
