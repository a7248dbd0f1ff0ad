#!/usr/bin/env bash
# The real main window (offscreen) against a local pyftpdlib server whose
# folder holds ENTRIES entries (one of them a small subfolder): listing to
# first paint, sorts, paging, the cached way back, peak RSS; then one curl
# listing of the same folder as the network-side reference.
#   bench/remote_pane_qt_bench.sh [BUILD_DIR] [ENTRIES] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/bench_lib.sh"
build=${1:-$root/build-release}
entries=${2:-100000}
rounds=${3:-3}
bench="$build/bench/remote_pane_qt_bench"
need_built "$bench"

mkdir -p "$work/root/many/sub"
(cd "$work/root/many" && seq -f "file%06g.txt" 1 $((entries - 1)) | xargs touch)
(cd "$work/root/many/sub" && seq -f "inner%02g.bin" 1 10 | xargs touch)
# -D: every command in the log, so that the bench can count the LISTs.
start_pyftpd "$work/root" 30200-30399 -D

url="ftp://bench:bench-pw@127.0.0.1:$port/many/"
"$bench" "$url" "$entries" sub "$rounds" --server-log "$work/server.log"
start=$(date +%s%N)
curl -s "$url" -o "$work/curl.list"
echo "curl, one listing of the same folder (log-on included): $(ms_since "$start") ms, $(wc -l <"$work/curl.list") lines"
