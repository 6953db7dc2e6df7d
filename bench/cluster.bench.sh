#!/usr/bin/env bash
# Scale-out: cached start-up batches per second through HAProxy (keep-alive) with four
# tavlo-service nodes against one node, PostgreSQL behind them, in one run: deploy/local-cluster
# starts four nodes, each pinned to a core of its own, and three are taken out of the proxy (through
# its admin socket) for the one-node rounds. The rounds alternate; each figure is the best of its
# rounds. The load uses the proxy's cleartext address on loopback, so that TLS (measured apart by the
# service benchmark) does not hide what the nodes do; the TLS address is checked to answer first. Needs 15 cores (4 nodes, 6 proxy threads, 4 load threads, the database); on a smaller
# machine it says so and prints no ratio. Usage: bench/cluster.bench.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=service-common.sh
source "$root/bench/service-common.sh"
build=$(cd "${1:?usage: cluster.bench.sh BUILD_DIR}" && pwd)
cores=$(nproc)
if ((cores < 15)); then
  echo "cluster.bench.sh: scale-out-4 needs 15 cores to pin four nodes apart; this machine has $cores" >&2
  exit 0
fi
command -v wrk >/dev/null || { echo "cluster.bench.sh: wrk is not installed" >&2; exit 1; }
seconds=${TAVLO_BENCH_SECONDS:-10}
rounds=${TAVLO_BENCH_ROUNDS:-3}
tmp=$(mktemp -d)
export TAVLO_CLUSTER_DIR=$tmp/cluster TAVLO_SERVICE=$build/bin/tavlo-service TAVLO_CLUSTER_PIN=1 TAVLO_CLUSTER_PROXY_THREADS=6 TAVLO_CLUSTER_PLAIN=1
cleanup() {
  "$root/deploy/local-cluster" stop >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT
"$root/deploy/local-cluster" start 4 >&2
# shellcheck disable=SC1091
source "$TAVLO_CLUSTER_DIR/cluster.env"
admin() { python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX); s.connect(sys.argv[1]); s.sendall(sys.argv[2].encode() + b"\n"); s.recv(4096)
' "$HAPROXY_SOCKET" "$1"; }

bench_envelope "$(bench_startup_batch 245)" "$tmp/envelope.xml"
export TAVLO_BENCH_ENVELOPE=$tmp/envelope.xml
code=$(curl -s --cacert "$CA" -o "$tmp/answer.xml" -w '%{http_code}' -H 'Content-Type: text/xml; charset=utf-8' \
  --data-binary @"$tmp/envelope.xml" "$URL/Service.asmx")
[[ $code == 200 ]] && grep -q 'ContentViewResponse' "$tmp/answer.xml" ||
  { echo "cluster.bench.sh: the start-up batch was not answered through the proxy (HTTP $code)" >&2; exit 1; }

rate() { # batches per second through the proxy
  taskset -c 11-14 wrk -t4 -c128 -d"${1}s" -s "$root/bench/service/batch.lua" "$PLAIN_URL/Service.asmx" |
    awk '/^Requests\/sec:/ {print $2}'
}
best() { awk -v a="$1" -v b="$2" 'BEGIN { print (a + 0 > b + 0 ? a : b) }'; }
each=$(( seconds / rounds > 0 ? seconds / rounds : 1 ))
four=0 one=0
for _ in $(seq "$rounds"); do
  for n in 2 3 4; do admin "enable server nodes/node$n"; done
  sleep 0.5
  four=$(best "$four" "$(rate "$each")")
  for n in 2 3 4; do admin "disable server nodes/node$n"; done
  sleep 0.5
  one=$(best "$one" "$(rate "$each")")
done
echo "figure cluster-batch-4 ${four} per-second" >&2
echo "figure cluster-batch-1 ${one} per-second" >&2
echo "ratio scale-out-4 $(awk -v a="$four" -v b="$one" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }') goal >= 3.0"
