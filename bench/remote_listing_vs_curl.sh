#!/usr/bin/env bash
# Lists a folder of N files on a local pyftpdlib server with our worker and
# with curl, in the same run, and prints the times and their ratio.
#   bench/remote_listing_vs_curl.sh [BUILD_DIR] [FILES] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/bench_lib.sh"
build=${1:-$root/build-release}
files=${2:-100000}
rounds=${3:-5}
bench="$build/bench/remote_listing_bench"
need_built "$bench"

mkdir -p "$work/root/many"
(cd "$work/root/many" && seq -f "file%06g.txt" 1 "$files" | xargs touch)
start_pyftpd "$work/root" 30000-30199

ours=$(/usr/bin/time -f "%U %S" -o "$work/ours.time" "$bench" 127.0.0.1 "$port" bench bench-pw many "$rounds")
echo "drelmftp: $ours (cpu user/sys s: $(cat "$work/ours.time"))"
start=$(date +%s%N)
/usr/bin/time -f "%U %S" -o "$work/curl.time" bash -c \
  "for _ in \$(seq $rounds); do curl -s 'ftp://bench:bench-pw@127.0.0.1:$port/many/' -o /dev/null; done"
curl_ms=$(( ($(date +%s%N) - start) / 1000000 / rounds ))
echo "curl:     $curl_ms ms per listing, log-on included (cpu user/sys s: $(cat "$work/curl.time"))"
ours_ms=$(sed -E 's/.* ([0-9.]+) ms per listing.*/\1/' <<<"$ours")
awk -v a="$ours_ms" -v b="$curl_ms" 'BEGIN { printf "ratio drelmftp/curl: %.2f\n", a / b }'
