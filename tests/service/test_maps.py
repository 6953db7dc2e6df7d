"""The client's own map imagery: imported from maps/, the imagery metadata answer that points at
the tiles, the tiles with caching headers, refusals; and a traced service never writes positions."""
import json
import os
import shutil
import struct
import tempfile
import unittest
import zlib

import service_harness as h


def png(shade):
    rows = b"".join(b"\x00" + bytes([shade, shade, shade]) * 4 for _ in range(4))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


TILES = {"road/12.png": png(10), "road/120.png": png(20), "road/1202.png": png(30),
         "aerialWithLabels/120.png": png(40)}


class MapTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="tavlo-maps-")
        cls.client = os.path.join(cls.tmp, "client")
        shutil.copytree(h.FIXTURE, cls.client)
        for path, data in TILES.items():
            os.makedirs(os.path.dirname(os.path.join(cls.client, "maps", path)), exist_ok=True)
            with open(os.path.join(cls.client, "maps", path), "wb") as f:
                f.write(data)
        cls.db = h.new_db(cls.tmp)
        h.run_cli("import", cls.client, "--db", cls.db)
        cls.svc = h.Service(cls.db, "--verbose")
        with open(os.path.join(cls.client, "client.json")) as f:
            cls.app = json.load(f)["appId"]

    @classmethod
    def tearDownClass(cls):
        cls.svc.stop()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_metadata_points_at_the_tiles(self):
        for imagery, style, zooms in (("Road", "road", (2, 4)), ("AerialWithLabels", "aerialWithLabels", (3, 3))):
            status, headers, body = self.svc.http("GET", f"/Maps/{self.app}/Imagery/Metadata/{imagery}?key=k&output=json")
            self.assertEqual(status, 200)
            resource = json.loads(body)["resourceSets"][0]["resources"][0]
            self.assertEqual(resource["imageUrl"], f"http://{self.svc.host}/Maps/{self.app}/Tiles/{style}/{{quadkey}}.png")
            self.assertEqual((resource["zoomMin"], resource["zoomMax"]), zooms)
            url = resource["imageUrl"].replace("{quadkey}", "120")
            status, headers, tile = self.svc.http("GET", url[len(self.svc.base):])
            self.assertEqual((status, headers["Content-Type"]), (200, "image/png"))
            self.assertEqual(tile, TILES[f"{style}/120.png"])
            self.assertIn("max-age", headers["Cache-Control"])
            status, _, _ = self.svc.http("GET", url[len(self.svc.base):], headers={"If-None-Match": headers["ETag"]})
            self.assertEqual(status, 304)

    def test_refusals(self):
        for path in [f"/Maps/{self.app}/Imagery/Metadata/Birdseye",  # no such imagery
                     f"/Maps/999/Imagery/Metadata/Road",  # no such client
                     f"/Maps/{self.app}/Tiles/road/3.png",  # no such tile
                     f"/Maps/{self.app}/Tiles/road/124.png",  # not a quadkey
                     f"/Maps/{self.app}/Tiles/road/..%2F..%2Fsettings.xml",
                     f"/Maps/{self.app}/Tiles/other/12.png"]:
            status, _, _ = self.svc.http("GET", path)
            self.assertEqual(status, 404, path)

    def test_bad_file_name_refuses_the_import(self):
        broken = os.path.join(self.tmp, "broken")
        shutil.copytree(self.client, broken)
        with open(os.path.join(broken, "maps", "road", "a b.png"), "wb") as f:
            f.write(png(1))
        result = h.run_cli("import", broken, "--db", self.db, check=False)
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(self.svc.http("GET", f"/Maps/{self.app}/Tiles/road/12.png")[0], 200)  # unchanged

    def test_trace_holds_no_positions(self):
        batch = (f'<Data>{h.credentials()}<ContentViewRequest RequestId="2">'
                 '<GPS lat="47.4612345" long="11.1654321"/></ContentViewRequest></Data>')
        self.svc.batch(batch)
        trace = self.svc.stderr()
        self.assertIn("GPS", trace)  # the batch was traced ...
        self.assertNotIn("47.4612345", trace)  # ... without its position
        self.assertNotIn("11.1654321", trace)


if __name__ == "__main__":
    h.main()
