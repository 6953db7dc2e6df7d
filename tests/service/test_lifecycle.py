"""An acknowledged submission survives SIGKILL; SIGTERM ends the service cleanly; --verbose traces
without secrets. Runs against SQLite, or PostgreSQL with TAVLO_TEST_DB=postgres."""
import csv
import io
import shutil
import signal
import tempfile
import threading
import time
import unittest

import service_harness as h
from service_harness import credentials


class LifecycleTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tavlo-life-")
        self.db = h.new_db(self.tmp)
        h.run_cli("import", h.FIXTURE, "--db", self.db)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_acknowledged_submission_survives_sigkill(self):
        svc = h.Service(self.db)
        emails = [f"kill{i}@example.com" for i in range(5)]
        for email in emails:
            answer = svc.batch("<Data>" + credentials("killed") + '<AppClientDataPostRequest ContentId="8" RequestId="2">'
                               f'<Data><Newsletter type="signin"><Email>{email}</Email></Newsletter></Data>'
                               "</AppClientDataPostRequest></Data>")
            self.assertEqual(answer[0].tag, "SuccessResponse")
        svc.stop(signal.SIGKILL)  # right after the last answer
        out = h.run_cli("export", "newsletter", "--db", self.db).stdout
        self.assertEqual([r["email"] for r in csv.DictReader(io.StringIO(out))], emails)
        # The database is still usable by a new process.
        svc = h.Service(self.db)
        try:
            self.assertEqual(svc.batch("<Data>" + credentials() + '<ContentViewRequest RequestId="2"/></Data>')[0].tag,
                             "ContentViewResponse")
        finally:
            svc.stop()

    def test_two_services_share_one_database(self):
        a, b = h.Service(self.db), h.Service(self.db)
        try:
            posted = a.batch("<Data>" + credentials("shared") + '<AppClientDataPostRequest ContentId="1" RequestId="2">'
                             '<Data><UsedCoupon ContentId="6"/></Data></AppClientDataPostRequest></Data>')
            self.assertEqual(posted[0].tag, "SuccessResponse")

            def used_on_b():
                content = b.batch("<Data>" + credentials("shared") + '<ContentViewRequest RequestId="2"/></Data>')[0]
                return [x.get("used") for x in content.find("Content").findall("CouponListButton")]

            deadline = time.time() + 5  # the other process may look a quarter second late
            while used_on_b() != [None, "true"] and time.time() < deadline:
                time.sleep(0.05)
            self.assertEqual(used_on_b(), [None, "true"])
            # A submission sent again after its answer was lost may reach the other process: it
            # stores nothing there either.
            entry = ("<Data>" + credentials("shared") + '<AppClientDataPostRequest ContentId="8" RequestId="3">'
                     "<Data><Sweepstake><FirstName>Ute</FirstName><LastName>Ried</LastName><Street>Weg 2</Street>"
                     "<ZIP>6456</ZIP><City>Sonnwies</City><Email>ute@example.com</Email></Sweepstake></Data>"
                     "</AppClientDataPostRequest></Data>")
            self.assertEqual([r.tag for r in a.batch(entry)], ["SuccessResponse"])
            self.assertEqual([r.tag for r in b.batch(entry)], ["SuccessResponse"])
            out = h.run_cli("export", "sweepstake", "--db", self.db).stdout
            self.assertEqual([r["first_name"] for r in csv.DictReader(io.StringIO(out))], ["Ute"])
        finally:
            self.assertEqual(a.stop(), 0)
            self.assertEqual(b.stop(), 0)

    def test_sigterm_ends_cleanly_and_trace_keeps_secrets(self):
        svc = h.Service(self.db, "--verbose")
        answer = svc.batch(h.STARTUP_BATCH.format(device="term-1", languages="de"))
        settings = {s.get("key"): s.get("value") for s in answer[1]}
        self.assertEqual(settings["TwitterConsumerSecret"], "fixture-secret-4711")  # the app needs it
        # What a guest typed is personal: the trace shows the form, not the data.
        svc.batch('<Data>' + h.credentials("term-1") + '<AppClientDataPostRequest ContentId="8" RequestId="2"><Data>'
                  '<Newsletter type="signin"><Email>anna.private@example.org</Email></Newsletter></Data>'
                  '</AppClientDataPostRequest></Data>')
        self.assertEqual(svc.stop(signal.SIGTERM), 0)
        trace = svc.stderr()
        self.assertIn("Batch:", trace)
        self.assertIn("TwitterConsumerSecret", trace)
        self.assertNotIn("fixture-secret-4711", trace)
        self.assertIn("<Newsletter type=\"***\"><Email>***</Email>", trace)
        self.assertNotIn("anna.private", trace)

    def test_sigterm_finishes_the_request_in_hand(self):
        svc = h.Service(self.db)
        result = {}

        def fetch():  # a slow request: the largest picture we make
            result["answer"] = svc.http("GET", "/Image.ashx?id=10&width=4096&height=4096&type=png")

        worker = threading.Thread(target=fetch)
        worker.start()
        time.sleep(0.05)
        self.assertEqual(svc.stop(signal.SIGTERM), 0)
        worker.join(30)
        status, _, body = result["answer"]
        self.assertEqual(status, 200)
        self.assertTrue(body.startswith(b"\x89PNG"))

    def test_quiet_without_verbose(self):
        svc = h.Service(self.db)
        svc.batch(h.STARTUP_BATCH.format(device="quiet-1", languages="de"))
        svc.soap(b"<not-soap")
        svc.http("GET", "/Image.ashx?id=999")
        svc.http("DELETE", "/Service.asmx")
        self.assertEqual(svc.stop(signal.SIGTERM), 0)
        self.assertEqual(svc.stderr(), "")


if __name__ == "__main__":
    h.require_storage()
    try:
        unittest.main(verbosity=2)
    finally:
        h.shutdown_storage()
