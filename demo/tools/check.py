#!/usr/bin/env python3
"""Checks a client folder (by default the demo client) before it is imported.

    python3 demo/tools/check.py [FOLDER]

Runs `tavlo-service check FOLDER`, which applies every rule `tavlo-service import` applies and
writes nothing, so a folder this accepts is one the importer accepts and the other way round. It
prints one line per problem (the file and, inside XML or JSON, line:column) and exits with 1 when
there is any, else with 0.

The program is looked for in $TAVLO_SERVICE, then in build/bin/ of this repository, then on PATH;
without it the check exits with 2 (build it with ./dev build).
"""

import os
import shutil
import subprocess
import sys

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def service_program():
    for candidate in (os.environ.get("TAVLO_SERVICE"), os.path.join(REPO, "build", "bin", "tavlo-service"),
                      shutil.which("tavlo-service")):
        if candidate and os.path.isfile(candidate) and os.access(candidate, os.X_OK):
            return candidate
    return None


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "demo")
    program = service_program()
    if program is None:
        print("tavlo-service not found: build it (./dev build) or set TAVLO_SERVICE", file=sys.stderr)
        return 2
    result = subprocess.run([program, "check", folder], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True, timeout=300)
    sys.stdout.write(result.stdout)
    return 0 if result.returncode == 0 else 1 if result.returncode == 1 else 2


if __name__ == "__main__":
    sys.exit(main())
