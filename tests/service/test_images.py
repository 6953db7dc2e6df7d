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


def write_png(path, width, height, pixel=lambda x, y: b"\x10\x20\x30"):
    """An 8-bit PNG; pixel(x, y) gives 3 bytes (RGB) or 4 (RGBA) for every pixel alike."""
    channels = len(pixel(0, 0))
    rows = b"".join(b"\x00" + b"".join(pixel(x, y) for x in range(width)) for y in range(height))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
    header = struct.pack(">IIBBBBB", width, height, 8, 2 if channels == 3 else 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def read_png(data):
    """Rows of pixel tuples of an 8-bit, non-interlaced RGB or RGBA PNG."""
    i, idat = 8, b""
    while i < len(data):
        length, kind = struct.unpack(">I4s", data[i:i + 8])
        body = data[i + 8:i + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, body
        elif kind == b"IDAT":
            idat += body
        i += 12 + length
    n = 3 if colour == 2 else 4
    raw, stride, rows, prior = zlib.decompress(idat), width * n, [], bytearray(width * n)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - n] if x >= n else 0
            b, c = prior[x], prior[x - n] if x >= n else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x:x + n]) for x in range(0, stride, n)])
        prior = line
    return rows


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
        # Four quadrants of 32x16: red, green / blue, grey.
        quadrants = [[b"\xff\x00\x00", b"\x00\xff\x00"], [b"\x00\x00\xff", b"\x80\x80\x80"]]
        write_png(os.path.join(wide, "images", "31.png"), 64, 32, lambda x, y: quadrants[y // 16][x // 32])
        # Opaque white on the left, transparent black on the right.
        write_png(os.path.join(wide, "images", "32.png"), 64, 32,
                  lambda x, y: b"\xff\xff\xff\xff" if x < 32 else b"\x00\x00\x00\x00")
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
            ("id=10&type=", ("png", 40, 20)),  # no type: our choice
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

    def test_delivered_pixels(self):
        # Crops of one picture, asked for one after the other, each at its own size: every one shows
        # only its own part of the picture.
        red, green, blue, grey = (255, 0, 0), (0, 255, 0), (0, 0, 255), (128, 128, 128)
        table = [
            ("cropX=0&cropY=0&cropWidth=32&cropHeight=16", (32, 16), red),
            ("cropX=32&cropY=0&cropWidth=32&cropHeight=16", (32, 16), green),
            ("cropX=0&cropY=16&cropWidth=32&cropHeight=16&width=10&height=7", (10, 7), blue),
            ("cropX=36&cropY=20&cropWidth=99&cropHeight=99&width=50&height=30", (8, 4), grey),
            ("cropX=4&cropY=2&cropWidth=20&cropHeight=10&width=3&height=2", (3, 2), red),
        ]
        for query, size, colour in table:
            with self.subTest(query):
                status, _, body = self.get("id=31&type=png&" + query)
                self.assertEqual(status, 200)
                rows = read_png(body)
                self.assertEqual((len(rows[0]), len(rows)), size)
                self.assertEqual({p[:3] for row in rows for p in row}, {colour})
        # Transparent pixels lend no colour: the opaque half stays white up to its edge, scaled
        # down and up.
        for width in (16, 200):
            with self.subTest(width=width):
                rows = read_png(self.get(f"id=32&type=png&width={width}&height=10")[2])
                for row in rows:
                    self.assertEqual([p for p in row if p[3] > 0 and min(p[:3]) < 250], [])
                    self.assertEqual((row[0], row[-1][3]), ((255, 255, 255, 255), 0))

    def test_crops_over_the_edge(self):
        # Picture 31 is 64x32. A crop that runs over the edge is clipped to the picture, and what is
        # left comes at the scale asked for the whole crop, in its own proportions: never stretched
        # to the size asked for. A crop that ends at the edge is not clipped.
        table = [
            ("cropX=44&cropY=12&cropWidth=40&cropHeight=20&width=40&height=20", (20, 20)),
            ("cropX=44&cropY=12&cropWidth=40&cropHeight=20&width=40&height=0", (20, 20)),
            ("cropX=44&cropY=12&cropWidth=40&cropHeight=20&width=0&height=40", (40, 40)),
            ("cropX=44&cropY=12&cropWidth=40&cropHeight=20&width=80&height=20", (20, 20)),  # within the size
            ("cropX=44&cropY=12&cropWidth=40&cropHeight=20", (20, 20)),
            ("cropX=24&cropY=0&cropWidth=40&cropHeight=32&width=10&height=7", (10, 7)),  # ends at the edge
            ("cropX=25&cropY=0&cropWidth=40&cropHeight=32&width=40&height=32", (39, 32)),  # one past it
            ("cropX=63&cropY=31&cropWidth=8&cropHeight=8&width=80&height=80", (10, 10)),  # one pixel left
        ]
        for query, size in table:
            with self.subTest(query):
                status, _, body = self.get("id=31&type=png&" + query)
                self.assertEqual(status, 200)
                self.assertEqual(picture_size(body)[1:], size)
        # Wholly outside: at the edge and past it.
        for query in ("cropX=64&cropY=0&cropWidth=8&cropHeight=8&width=8&height=8",
                      "cropX=0&cropY=32&cropWidth=8&cropHeight=8&width=8&height=0"):
            with self.subTest(query):
                self.assertEqual(self.get("id=31&" + query)[0], 400)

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
            ("id=11&type=gif", 400), ("id=10&type=webp", 400),  # types we do not make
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
                self.assertIn("max-age=0, must-revalidate", headers["Cache-Control"])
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
