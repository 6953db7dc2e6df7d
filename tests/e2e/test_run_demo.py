"""./dev and tools/run-demo as a newcomer meets them, with stand-ins for the two programs (so no
build and no real crawl is needed): ./dev alone lists every verb; a run says that it makes its
database anew, imports the demo with its forecast moved to today; a second run in the same folder
refuses while the first holds it and leaves the first one's database and pictures alone."""
import datetime
import json
import os
import signal
import stat
import subprocess
import tempfile
import time
import unittest
import zoneinfo

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

FAKE_SERVICE = """#!/bin/sh
echo "service $*" >> "$TAVLO_FAKE_LOG"
case "$1" in
  import) rm -rf "$TAVLO_FAKE_IMPORTED"; cp -R "$2" "$TAVLO_FAKE_IMPORTED"; touch "$4" ;;
  serve) echo "listening on http://127.0.0.1:9"; exec sleep 60 ;;
esac
"""
FAKE_VIEWER = """#!/bin/sh
echo "viewer $*" >> "$TAVLO_FAKE_LOG"
mkdir -p "$TAVLO_DEMO_DIR/demo-crawl" && touch "$TAVLO_DEMO_DIR/demo-crawl/001-1.png"
sleep "${TAVLO_FAKE_VIEWER_SECONDS:-0}"
"""


class RunDemoTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="tavlo-run-")
        self.bin = os.path.join(self.tmp.name, "bin")
        os.mkdir(self.bin)
        for name, text in (("tavlo-service", FAKE_SERVICE), ("tavlo-viewer", FAKE_VIEWER)):
            path = os.path.join(self.bin, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, stat.S_IRWXU)
        self.work = os.path.join(self.tmp.name, "build")
        self.log = os.path.join(self.tmp.name, "log")
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.env.update(TAVLO_BIN=self.bin, TAVLO_DEMO_DIR=self.work, TAVLO_FAKE_LOG=self.log,
                        TAVLO_FAKE_IMPORTED=os.path.join(self.tmp.name, "imported"),
                        # networks of their own: no stand-ins are started
                        TAVLO_TWITTER_API_URL="http://127.0.0.1:9")

    def tearDown(self):
        self.tmp.cleanup()

    def logged(self):
        if not os.path.exists(self.log):
            return ""
        with open(self.log) as f:
            return f.read()

    def run_demo(self, **env):
        return subprocess.run([os.path.join(ROOT, "tools", "run-demo")], env={**self.env, **env},
                              capture_output=True, text=True, timeout=60)

    def test_dev_alone_lists_every_verb(self):
        result = subprocess.run([os.path.join(ROOT, "dev")], capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 2)
        for verb in ("run", "test", "build", "bench", "fuzz"):
            self.assertIn(f"./dev {verb}", result.stdout)

    def test_run_makes_its_database_anew_with_todays_forecast(self):
        result = self.run_demo()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(f"Making {self.work}/demo.db anew", result.stdout)
        with open(os.path.join(self.tmp.name, "imported", "feeds", "forecast.json"), encoding="utf-8") as f:
            imported = json.load(f)
        with open(os.path.join(ROOT, "demo", "feeds", "forecast.json"), encoding="utf-8") as f:
            fixture = json.load(f)
        today = datetime.datetime.now(zoneinfo.ZoneInfo(fixture["timezone"])).date()
        days = [datetime.date.fromisoformat(d) for d in imported["daily"]["time"]]
        self.assertEqual(days, [today + datetime.timedelta(days=i) for i in range(len(days))])
        self.assertTrue(imported["current"]["time"].startswith(today.isoformat() + "T"))
        # Only the dates move; the fixture itself stays as it is.
        self.assertEqual(imported["daily"]["weather_code"], fixture["daily"]["weather_code"])
        self.assertNotEqual(fixture["daily"]["time"], imported["daily"]["time"])

    def test_second_run_refuses_while_the_first_holds_the_folder(self):
        first = subprocess.Popen([os.path.join(ROOT, "tools", "run-demo")],
                                 env={**self.env, "TAVLO_FAKE_VIEWER_SECONDS": "30"},
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            deadline = time.time() + 30
            while time.time() < deadline and "viewer" not in self.logged():
                time.sleep(0.05)
            picture = os.path.join(self.work, "demo-crawl", "001-1.png")
            self.assertTrue(os.path.exists(picture))
            second = self.run_demo()
            self.assertEqual(second.returncode, 1)
            self.assertIn("Another ./dev run is using", second.stderr)
            self.assertTrue(os.path.exists(picture))
            self.assertTrue(os.path.exists(os.path.join(self.work, "demo.db")))
            self.assertEqual(self.logged().count("service import"), 1)
        finally:
            os.killpg(first.pid, signal.SIGKILL)
            first.wait(10)


if __name__ == "__main__":
    unittest.main()
