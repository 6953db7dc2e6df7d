"""The database under a running tavlo-service: a PostgreSQL restart is survived without restarting
the service, concurrent newsletter requests for one address leave one row, an import waits its turn
behind submissions instead of failing, large files are sent from one copy however many connections
read them slowly, and files too large to serve are refused at import. Runs against SQLite, or
PostgreSQL with TAVLO_TEST_DB=postgres (the restart needs PostgreSQL)."""
import csv
import io
import os
import shutil
import socket
import tempfile
import threading
import time
import unittest

import service_harness as h
from service_harness import credentials

STARTUP = ('<AppSettingsRequest AppId="245" RequestId="2"/><AppStringTableRequest AppId="245" RequestId="3"/>'
           '<ContentViewRequest RequestId="4"/>')


def newsletter(kind, email):
    return (f'<AppClientDataPostRequest ContentId="8" RequestId="2"><Data><Newsletter type="{kind}">'
            f'<Email>{email}</Email></Newsletter></Data></AppClientDataPostRequest>')


def batch(svc, records, device="storage-1"):
    return svc.batch("<Data>" + credentials(device) + records + "</Data>")


def tags(records):
    return [r.tag for r in records]


def export(db, kind):
    out = h.run_cli("export", kind, "--app", "245", "--db", db).stdout
    return list(csv.DictReader(io.StringIO(out)))


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


class StorageTest(h.ServiceTestCase):
    def test_concurrent_newsletter_requests_leave_one_row(self):
        address = "race@example.org"
        errors = []

        def send(i):
            try:
                # The same address in other cases and both actions, all at once.
                kind = "signin" if i % 2 else "signout"
                email = address.upper() if i % 3 == 0 else address
                answer = batch(self.svc, newsletter(kind, email), device=f"race-{i}")
                if tags(answer) != ["SuccessResponse"]:
                    errors.append(tags(answer))
            except Exception as e:  # noqa: BLE001 - reported below
                errors.append(repr(e))

        for round_ in range(5):
            threads = [threading.Thread(target=send, args=(i,)) for i in range(16)]
            for t in threads:
                t.start()
            for t in threads:
                t.join(60)
            self.assertEqual(errors, [])
            rows = [r for r in export(self.db, "newsletter") if r["email"].lower() == address]
            self.assertEqual(len(rows), 1, f"round {round_}: {rows}")

    @unittest.skipIf(h.storage_kind() != "sqlite", "the file lock is SQLite's")
    def test_import_waits_behind_submissions(self):
        stop = threading.Event()
        failures = []

        def submit():
            i = 0
            while not stop.is_set() and i < 5000:
                i += 1
                answer = batch(self.svc, newsletter("signin", f"writer{i % 50}@example.org"), device="writer")
                if tags(answer) != ["SuccessResponse"]:
                    failures.append(tags(answer))

        writers = [threading.Thread(target=submit) for _ in range(4)]
        for w in writers:
            w.start()
        try:
            time.sleep(0.3)
            for _ in range(3):
                result = h.run_cli("import", h.FIXTURE, "--db", self.db, check=False)
                self.assertEqual(result.returncode, 0, result.stderr)
        finally:
            stop.set()
            for w in writers:
                w.join(60)
        self.assertEqual(failures, [])


class LargeFileTest(unittest.TestCase):
    """A 16 MiB page read by many slow connections."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="tavlo-large-")
        cls.folder = os.path.join(cls.tmp, "client")
        shutil.copytree(h.FIXTURE, cls.folder)
        os.makedirs(os.path.join(cls.folder, "pages"))
        with open(os.path.join(cls.folder, "pages", "big.html"), "wb") as f:
            f.write(b"<html><body>" + os.urandom(16 * 1024 * 1024 - 64).hex()[: 16 * 1024 * 1024 - 64].encode()
                    + b"</body></html>")
        cls.db = h.new_db(cls.tmp)
        h.run_cli("import", cls.folder, "--db", cls.db)
        cls.svc = h.Service(cls.db)

    @classmethod
    def tearDownClass(cls):
        cls.svc.stop()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_slow_readers_share_one_copy(self):
        host, port = self.svc.host.split(":")
        status, _, body = self.svc.http("GET", "/pages/245/big.html")
        self.assertEqual((status, len(body) > 16_000_000), (200, True))
        before = rss_kib(self.svc.proc.pid)
        readers = []
        try:
            for _ in range(100):
                s = socket.create_connection((host, int(port)), timeout=10)
                s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
                s.sendall(b"GET /pages/245/big.html HTTP/1.1\r\nHost: " + self.svc.host.encode() + b"\r\n\r\n")
                self.assertIn(b"200", s.recv(1024))
                readers.append(s)
            time.sleep(1)
            grown = rss_kib(self.svc.proc.pid) - before
            # A copy per reader would be 1.6 GiB.
            self.assertLess(grown, 200 * 1024, f"{grown} KiB more for 100 slow readers")
        finally:
            for s in readers:
                s.close()
        status, _, body = self.svc.http("GET", "/pages/245/big.html")
        self.assertEqual(status, 200)


class ImportLimitTest(unittest.TestCase):
    def test_files_over_the_limits_are_refused(self):
        table = [  # name, file below the folder, size, refused
            ("media at the limit", "media/30.wav", 32 * 1024 * 1024, False),
            ("media past the limit", "media/30.wav", 32 * 1024 * 1024 + 1, True),
            ("feed file at the limit", "feeds/news.xml", 4 * 1024 * 1024, False),
            ("feed file past the limit", "feeds/news.xml", 4 * 1024 * 1024 + 1, True),
        ]
        for name, rel, size, refused in table:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                folder = os.path.join(tmp, "client")
                shutil.copytree(h.FIXTURE, folder)
                path = os.path.join(folder, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                if rel.endswith(".wav"):
                    with open(os.path.join(h.FIXTURE, "media", "20.wav"), "rb") as f:
                        head = f.read()
                    data = head + b"\0" * (size - len(head))
                else:
                    head = b"<?xml version='1.0'?><rss version='2.0'><channel><title>t</title>"
                    tail = b"</channel></rss>"
                    data = head + b" " * (size - len(head) - len(tail)) + tail
                with open(path, "wb") as f:
                    f.write(data)
                result = h.run_cli("check", folder, check=False)
                if refused:
                    self.assertNotEqual(result.returncode, 0)
                    self.assertIn("larger than", result.stdout + result.stderr)
                else:
                    self.assertNotIn("larger than", result.stdout + result.stderr)


@unittest.skipIf(h.storage_kind() != "postgres", "a database server restart")
class RestartTest(unittest.TestCase):
    """PostgreSQL goes away under a running service and comes back."""

    def test_database_restart_is_survived(self):
        tmp = tempfile.mkdtemp(prefix="tavlo-restart-")
        db = h.new_db(tmp)
        h.run_cli("import", h.FIXTURE, "--db", db)
        svc = h.Service(db)
        pg = h._postgres
        try:
            full = ["SettingsResponse", "StringTableResponse", "ContentViewResponse"]
            # A device seen before the outage: its answer is kept and checked on every thread.
            for _ in range(16):
                self.assertEqual(tags(batch(svc, STARTUP, device="regular")), full)
            pg.halt()
            try:
                # Submissions are refused, never acknowledged; the start-up batch of a device the node
                # has answered is answered from what it holds; a new device's is refused cleanly.
                self.assertEqual(tags(batch(svc, newsletter("signin", "outage@example.org"))), ["ErrorResponse"])
                # (A thread that never checked this device's kept answer holds none of it.)
                held = [tags(batch(svc, STARTUP, device="regular")) for _ in range(8)]
                self.assertIn(full, held)
                self.assertEqual([t for t in held if t not in (full, ["ErrorResponse"])], [])
                for i in range(8):
                    self.assertIn(tags(batch(svc, STARTUP, device=f"new-{i}")),
                                  (full, ["SettingsResponse", "StringTableResponse", "ErrorResponse"],
                                   ["ErrorResponse"]))
            finally:
                pg.resume()
            # Within seconds of its return everything succeeds again, without a restart of the service:
            # once one worker is through, every other one tries again within a second.
            deadline = time.time() + 10
            while time.time() < deadline:
                if tags(batch(svc, newsletter("signin", "probe@example.org"))) == ["SuccessResponse"]:
                    break
                time.sleep(0.2)
            time.sleep(1.2)
            results = [tags(batch(svc, STARTUP, device=f"after-{i}")) for i in range(40)]
            results += [tags(batch(svc, newsletter("signin", f"after{i}@example.org"))) for i in range(20)]
            failed = [r for r in results if "ErrorResponse" in r]
            self.assertEqual(failed, [], svc.stderr()[-2000:])
            self.assertEqual(len([r for r in export(db, "newsletter") if r["email"].startswith("after")]), 20)
        finally:
            svc.stop()
            shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    h.main()
