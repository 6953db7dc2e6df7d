"""Starts tavlo-service for a test on 127.0.0.1 with a port of its own choosing, against a
temporary SQLite file or a PostgreSQL server the test run starts itself, and talks SOAP to it."""
import os
import shutil
import signal
import socket
import subprocess
import tempfile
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

    def stop(self):
        try:
            self._run([f"{PG_BIN}/pg_ctl", "-D", f"{self.dir}/data", "-m", "fast", "-w", "stop"])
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
    def __init__(self, db, *extra, context=None):
        """context: the ssl.SSLContext requests over https use (trusting the test CA)."""
        self.db = db
        self.context = context
        # stderr goes to a file: a full pipe would block a tracing service.
        self._stderr = tempfile.TemporaryFile(mode="w+")
        self.proc = subprocess.Popen([SERVICE, "serve", "--listen", "127.0.0.1:0", "--db", db, *extra],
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
