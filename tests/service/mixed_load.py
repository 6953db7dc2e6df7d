"""A mixed load on tavlo-service that ends with SIGTERM under traffic: start-up batches that are
answered from the kept answers and ones of new devices, a content with weather and news filled in
from the client's own feed files, pictures at sizes not made before, newsletter submissions and the
WSDL, all on keep-alive connections, while the client is imported anew every few seconds. Then the
service is stopped with the clients still sending. Exits 1 with the problems found (an answer that
is neither the request's own nor 503, a request read and not answered, a submission acknowledged
and not stored, a device answered and not stored, a slow or unclean exit), else prints what ran.

    mixed_load.py [--seconds N] [--reimport-every N]     (TAVLO_SERVICE names the program)

CI runs it under ThreadSanitizer, where a race in the service ends it with exit code 66."""
import argparse
import csv
import io
import os
import shutil
import sys
import tempfile
import time

import service_harness as h

FORECAST = (b'{"current_units": {"temperature_2m": "\\u00b0C", "wind_speed_10m": "km/h"}, "current": '
            b'{"time": "2026-12-24T10:00", "temperature_2m": -3.4, "relative_humidity_2m": 62, "weather_code": 1, '
            b'"wind_speed_10m": 11.9, "wind_direction_10m": 305}, "daily": {"time": ["2026-12-24"], '
            b'"weather_code": [1], "temperature_2m_max": [0.8], "temperature_2m_min": [-7.1]}}')
NEWS = (b'<?xml version="1.0"?><rss version="2.0"><channel><title>N</title><item><title>Fondue</title>'
        b'<link>https://example.org/fondue</link><description>&lt;b&gt;Freitags&lt;/b&gt;</description>'
        b'</item></channel></rss>')
FEED_CONTENT = 40


def client_folder(tmp):
    """The test client with a content naming a forecast and a news feed that it publishes itself."""
    folder = os.path.join(tmp, "client")
    shutil.copytree(h.FIXTURE, folder)
    os.makedirs(os.path.join(folder, "feeds"))
    for name, data in (("forecast.json", FORECAST), ("news.xml", NEWS)):
        with open(os.path.join(folder, "feeds", name), "wb") as f:
            f.write(data)
    with open(os.path.join(folder, "contents", "de", f"{FEED_CONTENT}.xml"), "w", encoding="utf-8") as f:
        f.write(f'<Content contentId="{FEED_CONTENT}" title="Wetter"><Weather name="Sonnwies" latitude="47.06" '
                'longitude="11.31"/><RSS feed="news.xml"/></Content>')
    return folder


def clients_for(svc):
    def startup(device):
        return h.soap_request(h.STARTUP_BATCH.format(device=device, languages="de-AT;en"), "device:" + device)

    kinds = {
        # The same few devices: mostly answered from the kept answers on the network threads.
        "cached": lambda n: startup(f"cached-{n % 3}"),
        "new-device": lambda n: startup(f"new-{os.getpid()}-{time.monotonic_ns()}-{n}"),
        "feeds": lambda n: h.soap_request(
            "<Data>" + h.credentials(f"feeds-{n % 5}") + f'<ContentViewRequest ContentId="{FEED_CONTENT}" '
            'RequestId="2"/></Data>', f"device:feeds-{n % 5}"),
        # Small pictures: scaling is slow under the sanitizer.
        "picture": lambda n: ("GET", f"/Image.ashx?id={10 + n % 2}&width={8 + n % 120}&height={8 + n % 7}"
                              f"&type={'png' if n % 2 else 'jpg'}", None, {}, None),
        "submission": lambda n: h.soap_request(
            "<Data>" + h.credentials("submitter") + '<AppClientDataPostRequest ContentId="8" RequestId="2"><Data>'
            f'<Newsletter type="signin"><Email>load{n}-{os.getpid()}@example.org</Email></Newsletter></Data>'
            "</AppClientDataPostRequest></Data>", f"mail:load{n}-{os.getpid()}@example.org"),
        "wsdl": lambda n: ("GET", "/Service.asmx?WSDL", None, {}, None),
    }
    counts = {"cached": 2, "new-device": 2, "feeds": 1, "picture": 2, "submission": 1, "wsdl": 1}
    return [(kind, h.KeepAliveClient(svc, kinds[kind])) for kind, n in counts.items() for _ in range(n)]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--seconds", type=float, default=15)
    ap.add_argument("--reimport-every", type=float, default=3)
    args = ap.parse_args()
    h.require_storage()
    tmp = tempfile.mkdtemp(prefix="tavlo-load-")
    try:
        folder = client_folder(tmp)
        db = h.new_db(tmp)
        h.run_cli("import", folder, "--db", db)
        log = os.path.join(tmp, "access.log")
        svc = h.Service(db, "--access-log", log, "--weather-url", "/clients/245/feeds/forecast.json")
        clients = clients_for(svc)
        for _, c in clients:
            c.start()
        started = time.monotonic()
        imports, locked, problems_before = 0, 0, []
        while time.monotonic() - started < args.seconds:
            time.sleep(min(args.reimport_every, max(0.0, args.seconds - (time.monotonic() - started))))
            if time.monotonic() - started < args.seconds:
                # A new revision while the devices ask. SQLite may refuse the import's write while the
                # service writes (a locked database): it is tried again, as an operator would.
                for attempt in range(20):
                    done = h.run_cli("import", folder, "--db", db, check=False)
                    if done.returncode == 0 or "database is locked" not in done.stderr:
                        break
                    locked += 1
                    time.sleep(0.1)
                if done.returncode == 0:
                    imports += 1
                else:
                    problems_before.append(f"import failed: {done.stderr[-2000:]}")
        ran = time.monotonic() - started
        took, problems = h.stop_under_traffic(svc, [c for _, c in clients], log, limit=15)
        problems = problems_before + problems

        mails = {tag[5:] for _, c in clients for tag, status, _ in c.answers
                 if tag and tag.startswith("mail:") and status == 200}
        out = h.run_cli("export", "newsletter", "--db", db).stdout
        stored = [r["email"] for r in csv.DictReader(io.StringIO(out))]
        if sorted(stored) != sorted(mails):
            problems.append(f"{len(mails)} submissions acknowledged, {len(stored)} stored "
                            f"({len(set(stored))} distinct)")
        if "ThreadSanitizer" in svc.stderr():
            problems.append("ThreadSanitizer reported:\n" + svc.stderr()[-6000:])
        by_kind = {}
        for kind, c in clients:
            for _, status, _ in c.answers:
                key = (kind, status)
                by_kind[key] = by_kind.get(key, 0) + 1
        print(f"mixed load: {ran:.1f} s of traffic, {imports} imports in the middle ({locked} tried again), "
              f"SIGTERM under traffic ended the service in {took:.2f} s")
        for (kind, status), n in sorted(by_kind.items()):
            print(f"  {kind:<11} HTTP {status}: {n}")
        if problems:
            print("PROBLEMS:\n" + "\n".join(problems), file=sys.stderr)
            return 1
        return 0
    finally:
        h.shutdown_storage()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
