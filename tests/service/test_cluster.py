"""deploy/local-cluster under load: one node is killed outright; once the proxy has marked it down
no start-up batch fails, and every submission that was acknowledged is in the database."""
import csv
import io
import os
import signal
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.request
import xml.etree.ElementTree as ET

import service_harness as h

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CLUSTER = os.path.join(ROOT, "deploy", "local-cluster")
STATE = os.path.join(ROOT, "deploy", "haproxy-state")
STARTUP = ('<ConfigureLanguageRequest AppId="245" PreferredLanguages="de-AT" RequestId="2"/>'
           '<AppSettingsRequest AppId="245" RequestId="3"/><AppStringTableRequest AppId="245" RequestId="4"/>'
           '<ContentViewRequest RequestId="5"/>')


def signin(email):
    return (f'<AppClientDataPostRequest ContentId="65" RequestId="2"><Data><Newsletter type="signin">'
            f'<Email>{email}</Email></Newsletter></Data></AppClientDataPostRequest>')


class ClusterTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for tool in ("haproxy", "openssl"):
            if subprocess.run(["sh", "-c", f"command -v {tool}"], capture_output=True).returncode != 0:
                raise unittest.SkipTest(f"{tool} is not installed")
        if not h.Postgres.available():
            raise unittest.SkipTest("PostgreSQL programs not found")
        cls.tmp = tempfile.mkdtemp(prefix="tavlo-cluster-")
        cls.env = dict(os.environ, TAVLO_CLUSTER_DIR=os.path.join(cls.tmp, "cluster"), TAVLO_SERVICE=h.SERVICE)
        subprocess.run([CLUSTER, "start", "3"], env=cls.env, check=True, timeout=120, capture_output=True)
        cls.state = {}
        with open(os.path.join(cls.env["TAVLO_CLUSTER_DIR"], "cluster.env")) as f:
            for line in f:
                key, _, value = line.strip().partition("=")
                cls.state[key] = value
        cls.tls = ssl.create_default_context(cafile=cls.state["CA"])

    @classmethod
    def tearDownClass(cls):
        subprocess.run([CLUSTER, "stop"], env=cls.env, timeout=60)

    def post(self, device, records):
        body = h.envelope("<Data>" + h.credentials(device) + records + "</Data>")
        req = urllib.request.Request(self.state["URL"] + "/Service.asmx", data=body, method="POST", headers={
            "Content-Type": "text/xml; charset=utf-8", "SOAPAction": '"http://tempuri.org/ProcessXmlRequest"'})
        try:
            with urllib.request.urlopen(req, timeout=10, context=self.tls) as r:
                result = ET.fromstring(r.read()).find(".//{http://tempuri.org/}ProcessXmlRequestResult")
                return [c.tag for c in ET.fromstring(result.text)]
        except (urllib.error.URLError, ConnectionError, TimeoutError, ET.ParseError) as e:
            return [f"failed: {e}"]

    def servers(self):
        out = subprocess.run([sys.executable, STATE, self.state["HAPROXY_SOCKET"]], capture_output=True,
                             text=True, timeout=10).stdout
        return dict(line.split() for line in out.splitlines())

    def test_a_killed_node_is_taken_out_without_losing_anything(self):
        self.assertEqual(set(self.servers().values()), {"UP"})
        # The WSDL names the public https address, not a node's.
        with urllib.request.urlopen(self.state["URL"] + "/Service.asmx?WSDL", timeout=10, context=self.tls) as r:
            self.assertIn(f'location="{self.state["URL"]}/Service.asmx"', r.read().decode())
        stop = threading.Event()
        startups, acknowledged, lock = [], [], threading.Lock()

        def start_up(worker):
            n = 0
            while not stop.is_set() and n < 20000:
                n += 1
                began = time.monotonic()
                answer = self.post(f"cluster-{worker}-{n % 7}", STARTUP)
                with lock:
                    startups.append((began, answer))

        def submit(worker):
            n = 0
            while not stop.is_set() and n < 20000:
                n += 1
                email = f"w{worker}n{n}@example.org"
                if self.post(f"submit-{worker}", signin(email)) == ["SuccessResponse"]:
                    with lock:
                        acknowledged.append(email)

        threads = [threading.Thread(target=start_up, args=(i,)) for i in range(4)]
        threads += [threading.Thread(target=submit, args=(i,)) for i in range(2)]
        for t in threads:
            t.start()
        try:
            time.sleep(1.5)
            os.kill(int(self.state["NODE_2"].split(":")[0]), signal.SIGKILL)
            deadline = time.monotonic() + 15
            while self.servers().get("node2") != "DOWN" and time.monotonic() < deadline:
                time.sleep(0.05)
            down_at = time.monotonic()
            self.assertEqual(self.servers().get("node2"), "DOWN")
            time.sleep(2)
        finally:
            stop.set()
            for t in threads:
                t.join(30)
        full = ["SelectedLanguageResponse", "SettingsResponse", "StringTableResponse", "ContentViewResponse"]
        after = [answer for began, answer in startups if began > down_at]
        self.assertGreater(len(after), 50)
        self.assertEqual([a for a in after if a != full], [])
        out = subprocess.run([h.SERVICE, "export", "newsletter", "--db", self.state["DB"]], capture_output=True,
                             text=True, timeout=60, check=True).stdout
        stored = {row["email"] for row in csv.DictReader(io.StringIO(out))}
        self.assertGreater(len(acknowledged), 20)
        self.assertEqual([e for e in acknowledged if e not in stored], [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
