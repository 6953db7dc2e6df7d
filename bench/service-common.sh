# Pieces the service benchmarks share; sourced, not run.

# Starts `tavlo-service serve` on a free loopback port and sets the variable named $1 to the address
# it listens on: $2 the program, $3 the database, $4 a folder for its output, $5 a name, then serve's
# extra options. Appends its pid to `pids`; exits when it does not start.
bench_serve() {
  local var=$1 exe=$2 db=$3 dir=$4 name=$5
  shift 5
  "$exe" serve --listen 127.0.0.1:0 --db "$db" "$@" >"$dir/$name.out" 2>"$dir/$name.err" &
  pids+=($!)
  for _ in $(seq 100); do
    grep -q '^listening on ' "$dir/$name.out" 2>/dev/null && break
    sleep 0.1
  done
  local listening
  listening=$(sed -n 's/^listening on //p' "$dir/$name.out")
  [[ -n $listening ]] || { echo "$(basename "$0"): the $name service did not start" >&2; cat "$dir/$name.err" >&2; exit 1; }
  printf -v "$var" '%s' "$listening"
}

# Writes the SOAP envelope of the batch text $1 to the file $2.
bench_envelope() {
  local escaped
  escaped=$(printf '%s' "$1" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g')
  printf '%s' "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><ProcessXmlRequest xmlns=\"http://tempuri.org/\"><xmlRequest>$escaped</xmlRequest></ProcessXmlRequest></soap:Body></soap:Envelope>" >"$2"
}

# The start-up batch of app $1 for the device "bench-device".
bench_startup_batch() {
  printf '%s' "<Data><DeviceCredentials ApplicationKey=\"App\" AppId=\"$1\" OS=\"Linux\" Version=\"1.2.4825 - 11.09.2012\" Identifier=\"bench-device\"/><ConfigureLanguageRequest AppId=\"$1\" PreferredLanguages=\"de-AT;en\" RequestId=\"2\"/><AppSettingsRequest AppId=\"$1\" RequestId=\"3\"/><AppStringTableRequest AppId=\"$1\" RequestId=\"4\"/><ContentViewRequest RequestId=\"5\"/></Data>"
}
