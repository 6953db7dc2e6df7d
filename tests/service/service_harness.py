"""Starts tavlo-service for a test on 127.0.0.1 with a port of its own choosing, against a
temporary SQLite file or a PostgreSQL server the test run starts itself, and talks SOAP to it."""
import http.client
import os
import shutil
import sqlite3
import signal
import socket
import subprocess
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.request
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape

SERVICE = os.environ.get("TAVLO_SERVICE", "tavlo-service")
FIXTURE = os.environ.get("TAVLO_FIXTURE",
                         os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "client"))
PG_BIN = "/usr/lib/postgresql/15/bin"
SKIP = 77  # CTest's SKIP_RETURN_CODE for this folder

STARTUP_BATCH = (
    '<Data><DeviceCredentials ApplicationKey="App" AppId="245" OS="Linux" Version="1.2.4825 - 11.09.2012" '
    'Identifier="{device}"/><ConfigureLanguageRequest AppId="245" PreferredLanguages="{languages}" RequestId="2"/>'
    '<AppSettingsRequest AppId="245" RequestId="3"/><AppStringTableRequest AppId="245" RequestId="4"/>'
    '<ContentViewRequest RequestId="5"/></Data>')


def credentials(device="device-1", app=245, version="1.2.4825 - 11.09.2012"):
    return (f'<DeviceCredentials ApplicationKey="App" AppId="{app}" OS="Linux" Version="{version}" '
            f'Identifier="{escape(device, {chr(34): "&quot;"})}"/>')


def envelope(batch_text):
    return ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">'
            '<soap:Body><ProcessXmlRequest xmlns="http://tempuri.org/"><xmlRequest>'
            + escape(batch_text) + '</xmlRequest></ProcessXmlRequest></soap:Body></soap:Envelope>').encode()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Postgres:
    """A throw-away PostgreSQL cluster on loopback; as root it runs as the postgres user."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="tavlo-pg-")
        self.port = free_port()
        self.as_root = os.geteuid() == 0
        if self.as_root:
            shutil.chown(self.dir, "postgres", "postgres")
        self._run([f"{PG_BIN}/initdb", "-D", f"{self.dir}/data", "-A", "trust", "-U", "tavlo"])
        # The free port can be taken by a test running beside this one while initdb runs; the
        # server then does not start, and another port is tried (a few times at most).
        for attempt in range(5):
            try:
                self._run([f"{PG_BIN}/pg_ctl", "-D", f"{self.dir}/data", "-l", f"{self.dir}/log", "-o",
                           f"-p {self.port} -k {self.dir} -c listen_addresses=127.0.0.1", "-w", "start"])
                break
            except subprocess.CalledProcessError:
                if attempt == 4:
                    raise
                self.port = free_port()
        self.count = 0

    @staticmethod
    def available():
        return os.path.exists(f"{PG_BIN}/initdb") and os.path.exists(f"{PG_BIN}/pg_ctl")

    def _run(self, cmd):
        if self.as_root:
            cmd = ["runuser", "-u", "postgres", "--"] + cmd
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)

    def new_database(self):
        self.count += 1
        name = f"tavlo{self.count}"
        subprocess.run(["psql", "-h", "127.0.0.1", "-p", str(self.port), "-U", "tavlo", "-d", "postgres",
                        "-q", "-c", f"CREATE DATABASE {name}"], check=True, timeout=60)
        return f"postgresql://tavlo@127.0.0.1:{self.port}/{name}"

    def halt(self):
        """Stops the server and keeps its data, as an outage or a restart does."""
        self._run([f"{PG_BIN}/pg_ctl", "-D", f"{self.dir}/data", "-m", "fast", "-w", "stop"])

    def resume(self):
        """Starts the halted server again on its port."""
        self._run([f"{PG_BIN}/pg_ctl", "-D", f"{self.dir}/data", "-l", f"{self.dir}/log", "-o",
                   f"-p {self.port} -k {self.dir} -c listen_addresses=127.0.0.1", "-w", "start"])

    def stop(self):
        try:
            self.halt()
        finally:
            shutil.rmtree(self.dir, ignore_errors=True)


_postgres = None


def storage_kind():
    return os.environ.get("TAVLO_TEST_DB", "sqlite")


def new_db(tmpdir):
    """A fresh database address of the kind this run tests."""
    global _postgres
    if storage_kind() == "postgres":
        if _postgres is None:
            _postgres = Postgres()
        return _postgres.new_database()
    return os.path.join(tmpdir, "service.db")


def shutdown_storage():
    global _postgres
    if _postgres is not None:
        _postgres.stop()
        _postgres = None


def require_storage():
    """Exits with the skip code when this run needs PostgreSQL and its programs are missing."""
    if storage_kind() == "postgres" and not Postgres.available():
        print("SKIP: PostgreSQL programs not found under " + PG_BIN)
        raise SystemExit(SKIP)


def run_cli(*args, check=True):
    return subprocess.run([SERVICE, *args], check=check, capture_output=True, text=True, timeout=60)


def query(db, sql):
    """The rows of a query on a service database (SQLite file or PostgreSQL address), as text."""
    if db.startswith("postgresql://"):
        out = subprocess.run(["psql", db, "-At", "-F", "\t", "-c", sql], check=True, capture_output=True,
                             text=True, timeout=60).stdout
        return [tuple(line.split("\t")) for line in out.splitlines()]
    with sqlite3.connect(db) as c:
        return [tuple(str(v) for v in row) for row in c.execute(sql)]


def make_test_certificates(folder):
    """A throw-away CA and a certificate for 127.0.0.1 and localhost signed by it, made with openssl:
    (ca file, certificate file, key file readable only by its owner), or None without openssl."""
    if shutil.which("openssl") is None:
        return None
    ca_key, ca, key, csr, cert, ext = (os.path.join(folder, n) for n in
                                       ("ca.key", "ca.pem", "server.key", "server.csr", "server.pem", "ext.cnf"))
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    quiet = {"check": True, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL, "timeout": 60}
    subprocess.run(["openssl", "req", "-x509", *ec, "-keyout", ca_key, "-out", ca, "-days", "2",
                    "-subj", "/CN=Tavlo test CA"], **quiet)
    subprocess.run(["openssl", "req", *ec, "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1"], **quiet)
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                "extendedKeyUsage=serverAuth\n")
    subprocess.run(["openssl", "x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial",
                    "-out", cert, "-days", "2", "-extfile", ext], **quiet)
    os.chmod(key, 0o600)
    return ca, cert, key


class Service:
    def __init__(self, db, *extra, listen="127.0.0.1:0", context=None):
        """context: the ssl.SSLContext requests over https use (trusting the test CA)."""
        self.db = db
        self.context = context
        # stderr goes to a file: a full pipe would block a tracing service.
        self._stderr = tempfile.TemporaryFile(mode="w+")
        self.proc = subprocess.Popen([SERVICE, "serve", "--listen", listen, "--db", db, *extra],
                                     stdout=subprocess.PIPE, stderr=self._stderr, text=True)
        deadline = time.time() + 20
        line = ""
        while time.time() < deadline:
            line = self.proc.stdout.readline()
            if line.startswith(("listening on http://", "listening on https://")) or not line:
                break
        if not line.startswith(("listening on http://", "listening on https://")):
            self.proc.kill()
            self.proc.wait()
            raise RuntimeError("service did not start: " + line + self.stderr())
        self.base = line.strip()[len("listening on "):]
        self.host = self.base.split("://", 1)[1]
        self.admin = None  # the admin listener's address, with --admin-listen
        if "--admin-listen" in extra:
            self.admin = self.proc.stdout.readline().strip()[len("admin on "):]

    def stop(self, sig=signal.SIGTERM, timeout=10):
        if self.proc.poll() is None:
            self.proc.send_signal(sig)
        try:
            self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.proc.stdout.close()
        return self.proc.returncode

    def __del__(self):
        self._stderr.close()

    def stderr(self):
        self._stderr.seek(0)
        return self._stderr.read()

    def http(self, method, path, body=None, headers=None):
        """(status, headers, body) of one request."""
        req = urllib.request.Request(self.base + path, data=body, method=method, headers=headers or {})
        try:
            with urllib.request.urlopen(req, timeout=30, context=self.context) as r:
                return r.status, r.headers, r.read()
        except urllib.error.HTTPError as e:
            return e.code, e.headers, e.read()

    def soap(self, body, headers=None):
        h = {"Content-Type": "text/xml; charset=utf-8", "SOAPAction": '"http://tempuri.org/ProcessXmlRequest"'}
        h.update(headers or {})
        return self.http("POST", "/Service.asmx", body, h)

    def batch(self, batch_text):
        """The answer records of a batch, as ElementTree elements."""
        status, _, body = self.soap(envelope(batch_text))
        if status != 200:
            raise AssertionError(f"HTTP {status}: {body[:300]!r}")
        root = ET.fromstring(body)
        result = root.find(".//{http://tempuri.org/}ProcessXmlRequestResult")
        data = ET.fromstring(result.text)
        assert data.tag == "Data", data.tag
        return list(data)


class KeepAliveClient(threading.Thread):
    """Sends requests one after the other on one keep-alive connection until stopped or until the
    service closes it. request(n) gives the n-th request as (method, path, body, headers, tag), tag
    "device:ID" for a batch of device ID; answers holds (tag, status, Connection header) and errors
    what failed, with the time it did."""

    def __init__(self, svc, request):
        super().__init__(daemon=True)
        self.host, self.port = svc.host.rsplit(":", 1)
        self.request = request
        self.answers, self.errors = [], []
        self.stopping = threading.Event()
        self.closed = False  # the service said "Connection: close" or closed the connection

    def run(self):
        conn = http.client.HTTPConnection(self.host, int(self.port), timeout=60)
        n = 0
        while not self.stopping.is_set():
            method, path, body, headers, tag = self.request(n)
            n += 1
            try:
                conn.request(method, path, body, headers)
                r = conn.getresponse()
                r.read()
            except (OSError, http.client.HTTPException) as e:
                self.errors.append((time.monotonic(), tag, repr(e)))
                self.closed = True
                break
            connection = (r.getheader("Connection") or "").lower()
            self.answers.append((tag, r.status, connection))
            if connection == "close":
                self.closed = True
                break
        conn.close()

    def count(self, status):
        return sum(1 for _, s, _ in self.answers if s == status)


def soap_request(batch_text, tag=None):
    """A request for KeepAliveClient: the batch as SOAP."""
    headers = {"Content-Type": "text/xml; charset=utf-8", "SOAPAction": '"http://tempuri.org/ProcessXmlRequest"'}
    return "POST", "/Service.asmx", envelope(batch_text), headers, tag


def read_access_log(path):
    """The lines of an --access-log file as dicts: how, status, end, method, target."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            p = line.split()
            rows.append({"how": p[5], "status": int(p[6]), "end": p[7], "method": p[9], "target": p[10]})
    return rows


def stop_under_traffic(svc, clients, access_log, limit=6):
    """Sends SIGTERM while the keep-alive clients go on sending; returns (seconds to exit, problems).
    Every request the service read must be answered (200, or 503 and its connection closed), none
    cut off; the process ends 0 within limit seconds; the devices answered last are stored."""
    term = time.monotonic()
    svc.proc.send_signal(signal.SIGTERM)
    code = svc.stop(timeout=limit + 30)
    took = time.monotonic() - term
    for c in clients:
        c.stopping.set()
        c.join(30)
    problems = []
    if code != 0:
        problems.append(f"exit code {code}: {svc.stderr()[-3000:]}")
    if took >= limit:
        problems.append(f"took {took:.1f} s to end")
    for c in clients:
        problems += [f"answer {a}" for a in c.answers if a[1] not in (200, 503)]
        problems += [f"error before SIGTERM: {e}" for e in c.errors if e[0] < term]
        if not c.closed:
            problems.append("a connection the service did not close")
    lines = read_access_log(access_log)
    problems += [f"logged {x}" for x in lines if x["end"] != "ok" or x["status"] not in (200, 503)]
    if not any(x["status"] == 503 for x in lines):
        problems.append("no request was refused while stopping")
    answered = {tag[7:] for c in clients for tag, status, _ in c.answers
                if tag and tag.startswith("device:") and status == 200}
    stored = {row[0] for row in query(svc.db, "SELECT identifier FROM devices")}
    problems += [f"device {d} answered but not stored" for d in sorted(answered - stored)]
    return took, problems


def is_fault(body):
    root = ET.fromstring(body)
    return root.find(".//{http://schemas.xmlsoap.org/soap/envelope/}Fault") is not None


class ServiceTestCase(unittest.TestCase):
    """One service for the whole class, on a fresh database holding the test client; service_args
    are extra options of serve."""
    service_args = ()

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="tavlo-svc-")
        cls.db = new_db(cls.tmp)
        run_cli("import", FIXTURE, "--db", cls.db)
        cls.svc = Service(cls.db, *cls.service_args)

    @classmethod
    def tearDownClass(cls):
        cls.svc.stop()
        shutil.rmtree(cls.tmp, ignore_errors=True)


def main():
    """unittest.main for a test file, on the storage this run tests."""
    require_storage()
    try:
        unittest.main(verbosity=2)
    finally:
        shutdown_storage()
