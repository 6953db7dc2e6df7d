"""The operator's view: /healthz, /readyz (the database answers and holds a client) and /metrics in
Prometheus' text format, on the public listener for loopback peers only or on --admin-listen; storage
refusals logged once per cause and minute without what was sent; --log-format json."""
import json
import os
import re
import shutil
import sqlite3
import subprocess
import tempfile
import time
import unittest
import urllib.error
import urllib.request

import service_harness as h

SAMPLE = re.compile(r'^([a-zA-Z_:][a-zA-Z0-9_:]*)(\{(?:[a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\]|\\.)*",?)*\})? (\S+)$')


def parse_metrics(text):
    """{(name, labels text): value}; fails on any line that is neither a comment nor a sample, and
    on a sample whose name has no # TYPE line before it."""
    samples, typed = {}, set()
    for line in text.splitlines():
        if line.startswith("# TYPE "):
            typed.add(line.split()[2])
            continue
        if line.startswith("#") or not line:
            continue
        m = SAMPLE.match(line)
        assert m, f"not a sample line: {line!r}"
        name = m.group(1)
        family = re.sub(r"_(bucket|sum|count)$", "", name)
        assert name in typed or family in typed, f"no TYPE before {name}"
        samples[(name, m.group(2) or "")] = float(m.group(3))
    return samples


def status_of(url, headers=None):
    try:
        with urllib.request.urlopen(urllib.request.Request(url, headers=headers or {}), timeout=10) as r:
            return r.status
    except urllib.error.HTTPError as e:
        return e.code


def wait_for(predicate, seconds=10):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.1)
    return predicate()


class ProbeTest(h.ServiceTestCase):
    def metrics(self):
        status, headers, body = self.svc.http("GET", "/metrics")
        self.assertEqual(status, 200)
        self.assertTrue(headers["Content-Type"].startswith("text/plain; version=0.0.4"))
        return parse_metrics(body.decode())

    def test_health_and_ready(self):
        self.assertEqual(self.svc.http("GET", "/healthz")[:1], (200,))
        self.assertTrue(wait_for(lambda: self.svc.http("GET", "/readyz")[0] == 200))

    def test_metrics_count_what_happened(self):
        before = self.metrics()
        for _ in range(3):
            self.svc.batch(h.STARTUP_BATCH.format(device="metrics-device", languages="de"))
        self.svc.http("GET", "/Image.ashx?id=424242")
        after = self.metrics()

        def grew(key):
            return after.get(key, 0) - before.get(key, 0)
        self.assertEqual(grew(("tavlo_http_requests_total", '{kind="soap",status="200"}')), 3)
        self.assertEqual(grew(("tavlo_http_requests_total", '{kind="image",status="404"}')), 1)
        self.assertGreaterEqual(grew(("tavlo_cache_hits_total", '{cache="soap_answers"}')), 2)
        # The histogram: buckets never fall, +Inf is the count, the sum grows.
        buckets = [(k[1], v) for k, v in after.items()
                   if k[0] == "tavlo_http_request_duration_seconds_bucket" and 'kind="soap"' in k[1]]
        values = [v for _, v in buckets]
        self.assertEqual(values, sorted(values))
        self.assertTrue(buckets[-1][0].endswith('le="+Inf"}'))
        self.assertEqual(values[-1], after[("tavlo_http_request_duration_seconds_count", '{kind="soap"}')])
        for gauge in (("tavlo_worker_queue_depth", '{pool="content"}'), ("tavlo_worker_queue_depth", '{pool="pictures"}'),
                      ("tavlo_open_connections", ""), ("tavlo_database_errors_total", ""),
                      ("tavlo_database_reconnects_total", ""), ("tavlo_fetch_failures_total", '{feed="weather"}'),
                      ("tavlo_ready", "")):
            self.assertIn(gauge, after)
        self.assertGreaterEqual(after[("tavlo_open_connections", "")], 1)  # this request's own

    def test_probes_refused_to_forwarded_requests(self):
        # Through a proxy on this machine, a request is no loopback client.
        for header in ("X-Forwarded-For", "Forwarded", "X-Real-IP"):
            for path in ("/metrics", "/readyz", "/healthz"):
                with self.subTest(header=header, path=path):
                    self.assertEqual(self.svc.http("GET", path, headers={header: "for=203.0.113.5"})[0], 404)


class AdminListenerTest(unittest.TestCase):
    def test_probes_move_to_the_admin_listener(self):
        tmp = tempfile.mkdtemp(prefix="tavlo-admin-")
        try:
            db = h.new_db(tmp)
            h.run_cli("import", h.FIXTURE, "--db", db)
            svc = h.Service(db, "--admin-listen", "127.0.0.1:0")
            try:
                self.assertTrue(svc.admin.startswith("http://127.0.0.1:"))
                for path in ("/healthz", "/metrics"):
                    self.assertEqual(svc.http("GET", path)[0], 404)
                self.assertEqual(status_of(svc.admin + "/healthz"), 200)
                self.assertTrue(wait_for(lambda: status_of(svc.admin + "/readyz") == 200))
                # A proxy's headers do not matter there: the listener is the operator's.
                self.assertEqual(status_of(svc.admin + "/metrics", {"X-Forwarded-For": "203.0.113.5"}), 200)
            finally:
                svc.stop()
        finally:
            shutil.rmtree(tmp, ignore_errors=True)


@unittest.skipIf(h.storage_kind() != "sqlite", "the empty database and the refusing trigger are made with sqlite3")
class ReadinessAndRefusalTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tavlo-ready-")
        self.db = os.path.join(self.tmp, "service.db")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_not_ready_until_a_client_is_imported(self):
        sqlite3.connect(self.db).close()  # an empty database file
        svc = h.Service(self.db)
        try:
            # Not ready from the start ("not checked yet"), then for its reason once checked.
            self.assertTrue(wait_for(lambda: svc.http("GET", "/readyz")[0] == 503))
            self.assertTrue(wait_for(lambda: b"no client" in svc.http("GET", "/readyz")[2]))
            self.assertEqual(svc.http("GET", "/readyz")[0], 503)
            self.assertEqual(svc.http("GET", "/healthz")[0], 200)
            h.run_cli("import", h.FIXTURE, "--db", self.db)
            self.assertTrue(wait_for(lambda: svc.http("GET", "/readyz")[0] == 200))
        finally:
            svc.stop()

    def test_refusals_logged_once_per_cause_as_json(self):
        h.run_cli("import", h.FIXTURE, "--db", self.db)
        # The database refuses every newsletter row, with a message that quotes an address.
        with sqlite3.connect(self.db) as c:
            c.execute("CREATE TRIGGER refuse BEFORE INSERT ON newsletter_requests BEGIN "
                      "SELECT RAISE(ABORT, 'refused anna0@example.org'); END")
        svc = h.Service(self.db, "--log-format", "json")
        try:
            for i in range(3):
                records = svc.batch(
                    "<Data>" + h.credentials("refused-device") +
                    '<AppClientDataPostRequest ContentId="8" RequestId="2"><Data><Newsletter type="signin">'
                    f'<Email>anna{i}@example.org</Email></Newsletter></Data></AppClientDataPostRequest></Data>')
                self.assertEqual([(r.tag, r.get("Code")) for r in records], [("ErrorResponse", "StorageFailure")])
            _, _, body = svc.http("GET", "/metrics")
            self.assertEqual(parse_metrics(body.decode())[("tavlo_storage_refusals_total", "")], 3)
        finally:
            svc.stop()
        lines = [json.loads(line) for line in svc.stderr().splitlines() if line.strip()]
        refusals = [l for l in lines if l["message"].startswith("Storage:")]
        self.assertEqual(len(refusals), 1, lines)
        self.assertEqual(refusals[0]["level"], "warning")
        self.assertIn("StorageFailure: sqlite", refusals[0]["message"])
        self.assertNotIn("example.org", json.dumps(lines))
        self.assertTrue(all(re.match(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$", l["time"]) for l in lines))


@unittest.skipIf(h.storage_kind() != "postgres", "a database server to stop is needed")
class DatabaseGoneTest(unittest.TestCase):
    def test_not_ready_while_the_database_is_down(self):
        pg = h.Postgres()  # a server of this test's own, so stopping it harms no other test
        try:
            db = pg.new_database()
            h.run_cli("import", h.FIXTURE, "--db", db)
            svc = h.Service(db)
            try:
                self.assertTrue(wait_for(lambda: svc.http("GET", "/readyz")[0] == 200))
                pg._run([f"{h.PG_BIN}/pg_ctl", "-D", f"{pg.dir}/data", "-m", "immediate", "-w", "stop"])
                self.assertTrue(wait_for(lambda: svc.http("GET", "/readyz")[0] == 503))
                self.assertEqual(svc.http("GET", "/healthz")[0], 200)  # the process still answers
            finally:
                svc.stop()
        finally:
            try:
                pg.stop()
            except subprocess.CalledProcessError:
                pass  # stopped by the test already; its folder is gone all the same


if __name__ == "__main__":
    h.main()
