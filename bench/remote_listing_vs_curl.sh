#!/usr/bin/env bash
# Lists a folder of N files on a local pyftpdlib server with our worker and
# with curl, in the same run, and prints the times and their ratio.
#   bench/remote_listing_vs_curl.sh [BUILD_DIR] [FILES] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-release}
files=${2:-100000}
rounds=${3:-5}
bench="$build/bench/remote_listing_bench"
[[ -x $bench ]] || { echo "build $bench first (scripts/build build-release -DCMAKE_BUILD_TYPE=Release)" >&2; exit 2; }

work=$(mktemp -d)
server_pid=""
cleanup() {
  if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/root/many"
(cd "$work/root/many" && seq -f "file%06g.txt" 1 "$files" | xargs touch)
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
/usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$port" -d "$work/root" -u bench -P bench-pw -r 30000-30199 \
  >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  if curl -s --max-time 1 "ftp://bench:bench-pw@127.0.0.1:$port/" -o /dev/null; then break; fi
  sleep 0.1
done

ours=$(/usr/bin/time -f "%U %S" -o "$work/ours.time" "$bench" 127.0.0.1 "$port" bench bench-pw many "$rounds")
echo "drelmftp: $ours (cpu user/sys s: $(cat "$work/ours.time"))"
start=$(date +%s%N)
/usr/bin/time -f "%U %S" -o "$work/curl.time" bash -c \
  "for _ in \$(seq $rounds); do curl -s 'ftp://bench:bench-pw@127.0.0.1:$port/many/' -o /dev/null; done"
curl_ms=$(( ($(date +%s%N) - start) / 1000000 / rounds ))
echo "curl:     $curl_ms ms per listing, log-on included (cpu user/sys s: $(cat "$work/curl.time"))"
ours_ms=$(sed -E 's/.* ([0-9.]+) ms per listing.*/\1/' <<<"$ours")
awk -v a="$ours_ms" -v b="$curl_ms" 'BEGIN { printf "ratio drelmftp/curl: %.2f\n", a / b }'
