#!/usr/bin/env bash
# Submissions on PostgreSQL: newsletter sign-ins per second from 16 connections (each a new address,
# so each stores a row) against pgbench's one-row inserts per second with 16 clients on the same
# throw-away server, in alternating rounds; each figure is the best of its rounds.
# Usage: bench/pg_submit.bench.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=service-common.sh
source "$root/bench/service-common.sh"
build=$(cd "${1:?usage: pg_submit.bench.sh BUILD_DIR}" && pwd)
exe=$build/bin/tavlo-service
pg_bin=/usr/lib/postgresql/15/bin
for tool in wrk "$pg_bin/initdb" "$pg_bin/pgbench"; do
  command -v "$tool" >/dev/null || { echo "pg_submit.bench.sh: $tool is missing" >&2; exit 1; }
done
seconds=${TAVLO_BENCH_SECONDS:-10}
rounds=${TAVLO_BENCH_ROUNDS:-3}
each=$(( seconds / rounds > 0 ? seconds / rounds : 1 ))
as_pg() { if [[ $(id -u) -eq 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi; }
tmp=$(mktemp -d)
pgdir=$(mktemp -d)
[[ $(id -u) -eq 0 ]] && chown postgres:postgres "$pgdir"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  as_pg "$pg_bin/pg_ctl" -D "$pgdir/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$tmp" "$pgdir"
}
trap cleanup EXIT
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
as_pg "$pg_bin/initdb" -D "$pgdir/data" -A trust -U tavlo >/dev/null
as_pg "$pg_bin/pg_ctl" -D "$pgdir/data" -l "$pgdir/log" -o "-p $port -k $pgdir -c listen_addresses=127.0.0.1" \
  -w start >/dev/null
db="postgresql://tavlo@127.0.0.1:$port/postgres"
psql=(psql -q -h 127.0.0.1 -p "$port" -U tavlo -d postgres)
"${psql[@]}" -c "CREATE TABLE one_row (id BIGSERIAL PRIMARY KEY, app_id INTEGER NOT NULL, email TEXT NOT NULL,
  created_at TEXT NOT NULL)"
echo "INSERT INTO one_row (app_id, email, created_at) VALUES (245, 'n' || :client_id || '@example.org', now()::text);" \
  >"$pgdir/insert.sql"

client=$root/demo
"$exe" import "$client" --db "$db" >/dev/null
bench_serve base "$exe" "$db" "$tmp" serve
bench_envelope '<Data><DeviceCredentials ApplicationKey="App" AppId="245" OS="Linux" Version="1.2.4825 - 11.09.2012" Identifier="bench-device"/><AppClientDataPostRequest ContentId="65" RequestId="2"><Data><Newsletter type="signin"><Email>bench@example.org</Email></Newsletter></Data></AppClientDataPostRequest></Data>' \
  "$tmp/envelope.xml"
export TAVLO_BENCH_ENVELOPE=$tmp/envelope.xml
curl -s -H 'Content-Type: text/xml; charset=utf-8' --data-binary @"$tmp/envelope.xml" "$base/Service.asmx" |
  tee "$tmp/first.xml" | grep -q "SuccessResponse" || { echo "pg_submit.bench.sh: a sign-in was not stored" >&2; head -c 600 "$tmp/first.xml" >&2; exit 1; }

best() { awk -v a="$1" -v b="$2" 'BEGIN { print (a + 0 > b + 0 ? a : b) }'; }
service=0 floor=0
for _ in $(seq "$rounds"); do
  s=$(wrk -t4 -c16 -d"${each}s" -s "$root/bench/service/newsletter.lua" "$base/Service.asmx" |
    awk '/^Requests\/sec:/ {print $2}')
  service=$(best "$service" "$s")
  f=$(as_pg "$pg_bin/pgbench" -n -h 127.0.0.1 -p "$port" -U tavlo -c16 -j4 -T"$each" -f "$pgdir/insert.sql" postgres |
    awk '/^tps = / {print $3}')
  floor=$(best "$floor" "$f")
done
stored=$("${psql[@]}" -At -c "SELECT count(*) FROM newsletter_requests")
echo "figure pg-submit-service ${service} per-second (${stored} rows)" >&2
echo "figure pg-submit-pgbench ${floor} per-second" >&2
echo "ratio pg-submit-16 $(awk -v a="$service" -v b="$floor" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }') goal >= 0.7"
