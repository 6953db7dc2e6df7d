"""Webcam pictures: a picture the client lists in "WebcamImageIds" is drawn anew with the time for
every request and may not be cached; other pictures stay with the image service."""
import json
import os
import shutil
import tempfile
import time
import unittest

import service_harness as h
from test_images import picture_size, write_png


class WebcamTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="tavlo-cam-")
        cls.db = h.new_db(cls.tmp)
        h.run_cli("import", h.FIXTURE, "--db", cls.db)
        cam = os.path.join(cls.tmp, "cam")
        os.makedirs(os.path.join(cam, "images"))
        os.makedirs(os.path.join(cam, "contents", "de"))
        with open(os.path.join(cam, "contents", "de", "1.xml"), "w") as f:
            f.write('<Content contentId="1" title="Cam"/>')
        with open(os.path.join(cam, "client.json"), "w") as f:
            json.dump({"appId": 247, "name": "Cam", "defaultLanguage": "de", "startContentId": 1,
                       "languages": [{"id": 1, "code": "de", "name": "Deutsch"}]}, f)
        with open(os.path.join(cam, "settings.xml"), "w") as f:
            f.write('<Settings><Setting key="WebcamImageIds" value="41, 42"/></Settings>')
        write_png(os.path.join(cam, "images", "41.png"), 2048, 640)
        write_png(os.path.join(cam, "images", "43.png"), 64, 32)
        h.run_cli("import", cam, "--db", cls.db)
        cls.svc = h.Service(cls.db)

    @classmethod
    def tearDownClass(cls):
        cls.svc.stop()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def get(self, query):
        return self.svc.http("GET", "/Image.ashx?" + query)

    def test_live_picture_is_never_cached_and_sized_like_the_others(self):
        table = [
            ("id=41", (1024, 320)),  # the default bound, never the original
            ("id=41&width=480&height=0", (480, 150)),
            ("id=41&cropX=0&cropY=0&cropWidth=640&cropHeight=640", (640, 640)),
            ("id=41&reload=17", (1024, 320)),  # keys of its own are ignored
            ("id=41&width=100&height=0&type=png", (100, 31), "png"),
        ]
        for query, size, *kind in table:
            with self.subTest(query):
                status, headers, body = self.get(query)
                self.assertEqual(status, 200)
                self.assertEqual(picture_size(body), tuple(kind or ["jpeg"]) + size)
                self.assertEqual(headers["Content-Type"], "image/" + (kind or ["jpeg"])[0])
                self.assertIn("no-store", headers["Cache-Control"])
                self.assertIn("no-cache", headers["Cache-Control"])
                self.assertIsNone(headers.get("ETag"))

    def test_picture_changes_with_the_clock(self):
        first = self.get("id=41&width=200&height=0")[2]
        deadline = time.monotonic() + 3
        later = first
        while later == first and time.monotonic() < deadline:
            time.sleep(0.1)
            later = self.get("id=41&width=200&height=0")[2]
        self.assertNotEqual(first, later)

    def test_other_pictures_stay_with_the_image_service(self):
        table = [
            "id=43",  # same client, not listed
            "id=11",  # another client
        ]
        for query in table:
            with self.subTest(query):
                status, headers, _ = self.get(query)
                self.assertEqual(status, 200)
                self.assertIn("max-age=0, must-revalidate", headers["Cache-Control"])
        # Listed but not stored, and malformed requests: the image service's answers.
        self.assertEqual(self.get("id=42")[0], 404)
        self.assertEqual(self.get("id=41&width=5000")[0], 400)
        self.assertEqual(self.get("id=41&type=gif")[0], 400)


if __name__ == "__main__":
    unittest.main()
