"""The service under hostile load: bodies refused before they are stored, silent connections closed,
HTTP/1.0 and "Connection: close" honoured, pictures never holding up a batch, a full queue answered
503, submissions never starved of the database by other writers, long RequestIds kept out of memory,
the per-address connection limit."""
import socket
import threading
import time

import service_harness as h
from service_harness import credentials

TIMEOUT = 1  # --timeout of the service under test, seconds


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS")


def closed_within(sock, seconds):
    """True when the peer closes the connection within the time (answers before the close are read)."""
    sock.settimeout(seconds)
    deadline = time.time() + seconds
    try:
        while time.time() < deadline:
            if not sock.recv(65536):
                return True
    except (socket.timeout, TimeoutError):
        return False
    except ConnectionResetError:
        return True
    return False


def read_answer(sock):
    """(status, headers, body) of one answer on a kept connection (Content-Length framing)."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            raise AssertionError("closed before the answer: %r" % data[:200])
        data += chunk
    head, rest = data.split(b"\r\n\r\n", 1)
    lines = head.decode("latin-1").split("\r\n")
    headers = {k.strip().lower(): v.strip() for k, v in (l.split(":", 1) for l in lines[1:])}
    return int(lines[0].split()[1]), headers, rest


class HostileTest(h.ServiceTestCase):
    service_args = ("--timeout", str(TIMEOUT), "--max-connections-per-address", "64",
                    "--picture-workers", "2", "--picture-queue", "4")

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.port = int(cls.svc.host.rsplit(":", 1)[1])

    def connect(self):
        s = socket.create_connection(("127.0.0.1", self.port), timeout=10)
        self.addCleanup(s.close)
        return s

    def post_head(self, extra):
        return (b"POST /Service.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n" + extra + b"\r\n")

    def test_large_bodies_refused_before_they_are_stored(self):
        before = rss_kib(self.svc.proc.pid)
        size = 256 * 1024 * 1024
        # Announced: the 413 comes before the body.
        s = self.connect()
        s.sendall(self.post_head(b"Content-Length: %d\r\n" % size))
        status, _, body = read_answer(s)
        self.assertEqual(status, 413)
        self.assertIn(b"Fault", body)
        # Streamed without a length: cut off once it is over the limit.
        s = self.connect()
        s.sendall(self.post_head(b"Transfer-Encoding: chunked\r\n"))
        chunk = b"%x\r\n" % (1024 * 1024) + b"x" * (1024 * 1024) + b"\r\n"
        sent = 0
        try:
            while sent < size:
                s.sendall(chunk)
                sent += 1024 * 1024
        except (BrokenPipeError, ConnectionResetError):
            pass
        self.assertLess(sent, size)
        self.assertLess(rss_kib(self.svc.proc.pid) - before, 64 * 1024)
        self.assertEqual(len(self.svc.batch("<Data>" + credentials() + "</Data>")), 0)

    def test_oversized_heads_are_refused(self):
        table = [  # name, request head, status
            ("header line", b"GET /Service.asmx?WSDL HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: " + b"a" * 131072, 431),
            ("request target", b"GET /Service.asmx?" + b"a" * 131072 + b" HTTP/1.1\r\n", 414),
        ]
        before = rss_kib(self.svc.proc.pid)
        for name, head, status in table:
            with self.subTest(name):
                s = self.connect()
                try:
                    s.sendall(head)  # never finished: the service answers once its limit is reached
                except (BrokenPipeError, ConnectionResetError):
                    pass
                self.assertEqual(read_answer(s)[0], status)
                self.assertTrue(closed_within(s, 2))
        self.assertLess(rss_kib(self.svc.proc.pid) - before, 16 * 1024)

    def test_malformed_heads_are_refused_at_once(self):
        post = b"POST /Service.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n"
        body = b"5\r\nhello\r\n0\r\n\r\n"
        table = [  # name, request, status
            ("chunked not last", post + b"Transfer-Encoding: chunked, identity\r\n\r\n" + body, 400),
            ("no chunked", post + b"Transfer-Encoding: xchunked\r\n\r\n" + body, 400),
            ("chunked twice", post + b"Transfer-Encoding: chunked, chunked\r\n\r\n" + body, 400),
            ("unknown coding", post + b"Transfer-Encoding: gzip, chunked\r\n\r\n" + body, 501),
            ("length and coding", post + b"Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n" + body,
             400),
            ("space before colon", b"GET /Service.asmx?WSDL HTTP/1.1\r\nHost : 127.0.0.1\r\n\r\n", 400),
            ("HTTP/1.1 without Host", b"GET /Service.asmx?WSDL HTTP/1.1\r\n\r\n", 400),
            ("NUL in the target", b"GET /Service.asmx\x00/x?WSDL HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400),
            # What is well-formed still passes (the body read is no envelope: a SOAP fault).
            ("chunked", post + b"Transfer-Encoding: Chunked\r\n\r\n" + body, 500),
            ("HTTP/1.0 without Host", b"GET /Service.asmx?WSDL HTTP/1.0\r\n\r\n", 200),
        ]
        for name, request, status in table:
            with self.subTest(name):
                s = self.connect()
                s.sendall(request)
                started = time.monotonic()
                self.assertEqual(read_answer(s)[0], status)
                self.assertLess(time.monotonic() - started, TIMEOUT / 2)
                if status >= 400:  # where the request ends is unknown: nothing more is read
                    self.assertTrue(closed_within(s, 2))

    def test_silent_connections_are_closed(self):
        table = [
            ("idle", b""),
            ("partial header", b"GET /Service.asmx?WSDL HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "),
            ("partial body", self.post_head(b"Content-Length: 1000\r\n") + b"<soap:Envelope"),
            ("idle after an answer", b"GET /Service.asmx?WSDL HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
        ]
        for name, sent in table:
            with self.subTest(name):
                s = self.connect()
                if sent:
                    s.sendall(sent)
                self.assertTrue(closed_within(s, TIMEOUT + 3))

    def test_connection_ends_as_asked(self):
        wsdl = b"GET /Service.asmx?WSDL HTTP/%s\r\nHost: 127.0.0.1\r\n%s\r\n"
        table = [  # name, request, closed after the answer
            ("HTTP/1.0", wsdl % (b"1.0", b""), True),
            ("HTTP/1.1 close", wsdl % (b"1.1", b"Connection: close\r\n"), True),
            ("HTTP/1.0 keep-alive", wsdl % (b"1.0", b"Connection: keep-alive\r\n"), False),
            ("HTTP/1.1", wsdl % (b"1.1", b""), False),
        ]
        for name, request, closes in table:
            with self.subTest(name):
                s = self.connect()
                s.sendall(request)
                status, headers, _ = read_answer(s)
                self.assertEqual(status, 200)
                if closes:
                    self.assertTrue(closed_within(s, 2))
                else:  # a second request on the same connection is answered
                    s.sendall(request)
                    body = b""
                    status, headers, body = read_answer(s)
                    self.assertEqual(status, 200)

    def test_head_answers_without_body(self):
        s = self.connect()
        s.sendall(b"HEAD /Image.ashx?id=11&width=20 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                  b"GET /Service.asmx?WSDL HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
        status, headers, rest = read_answer(s)
        self.assertEqual((status, headers["content-type"]), (200, "image/jpeg"))
        self.assertGreater(int(headers["content-length"]), 0)
        # The next answer follows at once: the HEAD answer carried no body.
        self.assertTrue(rest == b"" or rest.startswith(b"HTTP/1.1 200"))
        if not rest:
            rest = s.recv(65536)
        self.assertTrue(rest.startswith(b"HTTP/1.1 200"), rest[:100])

    def test_pictures_never_hold_up_a_batch(self):
        stop = threading.Event()
        answers = []

        def flood(n):
            size = 4000 - n * 40
            while not stop.is_set():
                size -= 1  # a new size every time: nothing comes from a cache
                status, headers, _ = self.svc.http("GET", f"/Image.ashx?id=11&width={size}&height={size}")
                answers.append((status, headers.get("Retry-After")))

        threads = [threading.Thread(target=flood, args=(n,)) for n in range(8)]
        for t in threads:
            t.start()
        try:
            time.sleep(0.5)
            worst = 0
            for i in range(10):
                started = time.monotonic()
                answer = self.svc.batch(h.STARTUP_BATCH.format(device=f"busy-{i}-{time.time()}", languages="de"))
                worst = max(worst, time.monotonic() - started)
                self.assertEqual(answer[-1].tag, "ContentViewResponse")
        finally:
            stop.set()
            for t in threads:
                t.join(60)
        self.assertLess(worst, 0.25)
        # Two workers and a queue of four for eight clients: some were told to come back.
        self.assertIn(200, [s for s, _ in answers])
        self.assertIn((503, "1"), answers)

    def test_long_request_ids_are_refused_without_memory_growth(self):
        before = rss_kib(self.svc.proc.pid)
        def send(n):
            for i in range(n):
                rid = str(i) + "1" * (512 * 1024)
                answer = self.svc.batch("<Data>" + credentials() + f'<ContentViewRequest RequestId="{rid}"/></Data>')
                self.assertEqual([(r.tag, r.get("Code")) for r in answer], [("ErrorResponse", "MalformedBatch")])
        threads = [threading.Thread(target=send, args=(128,)) for _ in range(8)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(120)
        self.assertLess(rss_kib(self.svc.proc.pid) - before, 64 * 1024)

    def test_connections_per_address(self):
        held = [self.connect() for _ in range(64)]
        time.sleep(0.2)  # the service accepts them all before the next one
        extra = self.connect()
        self.assertTrue(closed_within(extra, 2))
        for s in held:
            s.close()
        time.sleep(0.2)
        self.assertEqual(self.svc.http("GET", "/Service.asmx?WSDL")[0], 200)


class WritersTest(h.ServiceTestCase):
    service_args = ("--workers", "8")

    def test_submissions_are_not_starved_by_other_writers(self):
        # Sign-ins from many clients at once, while new devices are being recorded: each write waits
        # its turn, none waits on the database lock for long.
        stop = threading.Event()
        times, failures = [], []

        def sign_in(n):
            i = 0
            while not stop.is_set():
                i += 1
                batch = ("<Data>" + credentials(f"writer-{n}-{i}") + '<AppClientDataPostRequest ContentId="8" '
                         f'RequestId="2"><Data><Newsletter type="signin"><Email>w{n}.{i}@example.com</Email>'
                         "</Newsletter></Data></AppClientDataPostRequest></Data>")
                started = time.monotonic()
                try:
                    answer = self.svc.batch(batch)
                    if answer[0].tag != "SuccessResponse":
                        failures.append(answer[0].tag)
                except Exception as e:  # noqa: BLE001 - reported below
                    failures.append(str(e))
                times.append(time.monotonic() - started)

        def new_devices(n):
            i = 0
            while not stop.is_set():
                i += 1
                self.svc.batch(h.STARTUP_BATCH.format(device=f"arriving-{n}-{i}", languages="de"))

        threads = [threading.Thread(target=sign_in, args=(n,)) for n in range(16)]
        threads += [threading.Thread(target=new_devices, args=(n,)) for n in range(4)]
        for t in threads:
            t.start()
        time.sleep(5)
        stop.set()
        for t in threads:
            t.join(60)
        self.assertEqual(failures, [])
        self.assertGreater(len(times), 100)
        self.assertLess(max(times), 0.5)


if __name__ == "__main__":
    h.main()
