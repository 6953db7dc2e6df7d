#!/usr/bin/env bash
# tavlo-service over TLS: cached SOAP start-up batches per second over HTTPS (keep-alive: each of
# wrk's 50 connections shakes hands once) against plain HTTP, two listeners of the same build on the
# same database, measured in turns in one run. Usage: bench/tls.bench.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=service-common.sh
source "$root/bench/service-common.sh"
build=$(cd "${1:?usage: tls.bench.sh BUILD_DIR}" && pwd)
exe=$build/bin/tavlo-service
[[ -x $exe ]] || { echo "tls.bench.sh: $exe not built" >&2; exit 1; }
command -v wrk >/dev/null || { echo "tls.bench.sh: wrk is not installed" >&2; exit 1; }
command -v openssl >/dev/null || { echo "tls.bench.sh: openssl is not installed" >&2; exit 1; }
seconds=${TAVLO_BENCH_SECONDS:-10}

client=$root/demo
tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  rm -rf "$tmp"
}
trap cleanup EXIT

# A throw-away CA and a certificate for 127.0.0.1 signed by it.
ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
openssl req -x509 "${ec[@]}" -keyout "$tmp/ca.key" -out "$tmp/ca.pem" -days 2 -subj "/CN=Tavlo bench CA" 2>/dev/null
openssl req "${ec[@]}" -keyout "$tmp/server.key" -out "$tmp/server.csr" -subj "/CN=127.0.0.1" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >"$tmp/ext.cnf"
openssl x509 -req -in "$tmp/server.csr" -CA "$tmp/ca.pem" -CAkey "$tmp/ca.key" -CAcreateserial \
  -out "$tmp/server.pem" -days 2 -extfile "$tmp/ext.cnf" 2>/dev/null
chmod 600 "$tmp/server.key"

"$exe" import "$client" --db "$tmp/bench.db" >/dev/null
app_id=$(sed -n 's/.*"appId"[[:space:]]*:[[:space:]]*\([0-9]*\).*/\1/p' "$client/client.json" | head -1)
bench_serve base_plain "$exe" "$tmp/bench.db" "$tmp" plain
bench_serve base_tls "$exe" "$tmp/bench.db" "$tmp" tls --tls-cert "$tmp/server.pem" --tls-key "$tmp/server.key"
bench_envelope "$(bench_startup_batch "$app_id")" "$tmp/envelope.xml"
export TAVLO_BENCH_ENVELOPE=$tmp/envelope.xml

# One real answer from each first, the TLS one with its certificate checked against the CA (wrk
# itself checks no certificate); both are then kept and answered from memory.
for b in "$base_plain" "$base_tls"; do
  code=$(curl -s --cacert "$tmp/ca.pem" -o "$tmp/answer.xml" -w '%{http_code}' \
    -H 'Content-Type: text/xml; charset=utf-8' --data-binary @"$tmp/envelope.xml" "$b/Service.asmx")
  [[ $code == 200 ]] && grep -q 'ContentViewResponse' "$tmp/answer.xml" ||
    { echo "tls.bench.sh: the start-up batch was not answered by $b (HTTP $code)" >&2; exit 1; }
done

# wrk decrypts as well: on two threads it, not the service, would be what the TLS figure measures.
threads=${TAVLO_BENCH_WRK_THREADS:-6}
rate() { # requests per second from wrk's summary; $1: seconds
  local d=$1
  shift
  wrk -t"$threads" -c50 -d"${d}s" "$@" | awk '/^Requests\/sec:/ {print $2}'
}
# In turns, each on connections of its own, the best of its rounds (see service.bench.sh).
rounds=${TAVLO_BENCH_ROUNDS:-5}
each=$(( seconds / rounds > 0 ? seconds / rounds : 1 ))
best() { awk -v a="$1" -v b="$2" 'BEGIN { print (a + 0 > b + 0 ? a : b) }'; }
plain=0 tls=0
for _ in $(seq "$rounds"); do
  plain=$(best "$plain" "$(rate "$each" -s "$root/bench/service/batch.lua" "$base_plain/Service.asmx")")
  tls=$(best "$tls" "$(rate "$each" -s "$root/bench/service/batch.lua" "$base_tls/Service.asmx")")
done
echo "figure tls-batch-plain ${plain} per-second" >&2
echo "figure tls-batch-tls ${tls} per-second" >&2
echo "ratio tls-batch-throughput $(awk -v a="$tls" -v b="$plain" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }') goal >= 0.7"
