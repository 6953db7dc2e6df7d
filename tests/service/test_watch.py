"""serve --watch DIR: the folder is imported at start and again when its files change; a redrawn
picture and an edited content are served by the next request, and an edit that does not pass the
import's checks is refused with its problems while the last good version stays served."""
import os
import shutil
import tempfile
import time
import unittest

import service_harness as h
from test_images import write_png


def start_text(svc):
    """The text of the start content's first Text element (German)."""
    records = svc.batch(h.STARTUP_BATCH.format(device="watch-1", languages="de"))
    content = next(r for r in records if r.tag == "ContentViewResponse")
    return content.find(".//Text").text


def wait_for(condition, what, seconds=15):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if condition():
            return
        time.sleep(0.1)
    raise AssertionError("waited in vain for " + what)


class WatchTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tavlo-watch-")
        self.folder = os.path.join(self.tmp, "client")
        shutil.copytree(h.FIXTURE, self.folder)
        self.db = h.new_db(self.tmp)  # made by the watch's first import
        self.svc = h.Service(self.db, "--watch", self.folder)

    def tearDown(self):
        self.svc.stop()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def picture(self):
        status, headers, body = self.svc.http("GET", "/Image.ashx?id=10")
        self.assertEqual(status, 200)
        return headers["ETag"], body

    def edit_content(self, text):
        path = os.path.join(self.folder, "contents", "de", "1.xml")
        with open(path, encoding="utf-8") as f:
            xml = f.read()
        with open(path, "w", encoding="utf-8") as f:
            f.write(xml.replace("Hallo &amp; willkommen", text))

    def test_good_edit_is_served_at_once(self):
        self.assertEqual(start_text(self.svc), "Hallo & willkommen")
        first_tag, first = self.picture()
        self.assertEqual(self.svc.http("GET", "/Image.ashx?id=10", headers={"If-None-Match": first_tag})[0], 304)

        write_png(os.path.join(self.folder, "images", "10.png"), 40, 20, lambda x, y: b"\xff\x00\x00")
        self.edit_content("Frisch gebacken")
        wait_for(lambda: start_text(self.svc) == "Frisch gebacken", "the edited text")
        tag, body = self.picture()
        self.assertNotEqual(tag, first_tag)
        self.assertNotEqual(body, first)
        # The viewer's kept copy is answered in full again, not with a 304.
        status, _, again = self.svc.http("GET", "/Image.ashx?id=10", headers={"If-None-Match": first_tag})
        self.assertEqual((status, again), (200, body))
        self.assertIn("watch: imported app 245", self.svc.stderr())

    def test_broken_edit_is_refused_and_the_last_good_version_stays(self):
        tag, body = self.picture()
        with open(os.path.join(self.folder, "contents", "de", "2.xml"), "w", encoding="utf-8") as f:
            f.write('<Content contentId="2" title="Kaputt"><Text>offen')
        write_png(os.path.join(self.folder, "images", "10.png"), 40, 20, lambda x, y: b"\x00\x00\xff")
        wait_for(lambda: "refused" in self.svc.stderr(), "the refusal")
        log = self.svc.stderr()
        self.assertIn("the last good version stays served", log)
        self.assertIn("2.xml", log)
        self.assertEqual(self.picture(), (tag, body))
        self.assertEqual(start_text(self.svc), "Hallo & willkommen")

        # Mended, the folder is taken again.
        shutil.copy(os.path.join(h.FIXTURE, "contents", "de", "2.xml"),
                    os.path.join(self.folder, "contents", "de", "2.xml"))
        wait_for(lambda: self.picture()[0] != tag, "the mended folder")

    def test_watch_wants_a_folder(self):
        r = h.run_cli("serve", "--listen", "127.0.0.1:0", "--db", self.db, "--watch",
                      os.path.join(self.tmp, "missing"), check=False)
        self.assertEqual(r.returncode, 2)
        self.assertIn("--watch wants a client folder", r.stderr)


if __name__ == "__main__":
    h.require_storage()
    try:
        unittest.main(verbosity=2)
    finally:
        h.shutdown_storage()
