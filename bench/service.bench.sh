#!/usr/bin/env bash
# tavlo-service throughput: SOAP start-up batches answered per second against a static GET of the
# same answer bytes from the same server (50 connections, 10 s each in rounds, loopback); start-up
# batches of devices never seen before (each records a device) against the same batch answered from
# memory; and scaled pictures per second for a 480-pixel-wide request. Usage: bench/service.bench.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=service-common.sh
source "$root/bench/service-common.sh"
build=$(cd "${1:?usage: service.bench.sh BUILD_DIR}" && pwd)
exe=$build/bin/tavlo-service
[[ -x $exe ]] || { echo "service.bench.sh: $exe not built" >&2; exit 1; }
command -v wrk >/dev/null || { echo "service.bench.sh: wrk is not installed" >&2; exit 1; }
seconds=${TAVLO_BENCH_SECONDS:-10}

client=$root/demo
[[ -f $client/client.json ]] || client=$root/tests/service/fixtures/client
tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  rm -rf "$tmp"
}
trap cleanup EXIT

"$exe" import "$client" --db "$tmp/bench.db" >/dev/null
app_id=$(sed -n 's/.*"appId"[[:space:]]*:[[:space:]]*\([0-9]*\).*/\1/p' "$client/client.json" | head -1)
bench_serve base "$exe" "$tmp/bench.db" "$tmp" serve --bench-routes
bench_envelope "$(bench_startup_batch "$app_id")" "$tmp/envelope.xml"
export TAVLO_BENCH_ENVELOPE=$tmp/envelope.xml

# One answer first: it must be a real one, and /bench/static then serves its bytes.
code=$(curl -s -o "$tmp/answer.xml" -w '%{http_code}' -H 'Content-Type: text/xml; charset=utf-8' \
  --data-binary @"$tmp/envelope.xml" "$base/Service.asmx")
[[ $code == 200 ]] && grep -q 'ContentViewResponse' "$tmp/answer.xml" ||
  { echo "service.bench.sh: the start-up batch was not answered (HTTP $code)" >&2; exit 1; }
cmp -s "$tmp/answer.xml" <(curl -s "$base/bench/static") ||
  { echo "service.bench.sh: /bench/static differs from the answer" >&2; exit 1; }

rate() { # requests per second from wrk's summary; $1: seconds
  local d=$1
  shift
  wrk -t2 -c50 -d"${d}s" "$@" | awk '/^Requests\/sec:/ {print $2}'
}
# The service's network threads share one listening socket, and a burst of new connections (wrk
# opens its 50 at once) often lands on one of them, which halves that run's figure whatever it asks
# for. So the three kinds run in turns, each on connections of its own, and each figure is the
# best of its rounds; the time per kind stays $seconds.
rounds=${TAVLO_BENCH_ROUNDS:-5}
each=$(( seconds / rounds > 0 ? seconds / rounds : 1 ))
best() { awk -v a="$1" -v b="$2" 'BEGIN { print (a + 0 > b + 0 ? a : b) }'; }
static=0 service=0 cold=0
for _ in $(seq "$rounds"); do
  static=$(best "$static" "$(rate "$each" "$base/bench/static")")
  service=$(best "$service" "$(rate "$each" -s "$root/bench/service/batch.lua" "$base/Service.asmx")")
  cold=$(best "$cold" "$(rate "$each" -s "$root/bench/service/batch_cold.lua" "$base/Service.asmx")")
done
ratio=$(awk -v a="$service" -v b="$static" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }')
echo "figure service-batch-static ${static} per-second" >&2
echo "figure service-batch ${service} per-second" >&2
echo "ratio service-batch-throughput $ratio goal >= 0.9"
echo "figure service-batch-cold ${cold} per-second" >&2
echo "ratio service-batch-cold $(awk -v a="$cold" -v b="$service" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }') goal >= 0.5"

image=$(ls "$client/images" 2>/dev/null | sed -n 's/^\([0-9]*\)\.\(png\|jpg\|jpeg\)$/\1/p' | head -1)
if [[ -n $image ]]; then
  code=$(curl -s -o /dev/null -w '%{http_code}' "$base/Image.ashx?id=$image&height=0&width=480")
  [[ $code == 200 ]] || { echo "service.bench.sh: picture $image not delivered (HTTP $code)" >&2; exit 1; }
  echo "figure image-scale-480 $(rate "$seconds" "$base/Image.ashx?id=$image&height=0&width=480") per-second"
fi
