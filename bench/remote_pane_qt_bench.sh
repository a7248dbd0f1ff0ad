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

# Files of differing sizes (sparse: no disk used) and dates over three years,
# so that the sorts by size and by date have work to do.
mkdir -p "$work/root/many/sub"
/usr/bin/python3 - "$work/root/many" "$entries" <<'PY'
import os, sys, time
folder, entries = sys.argv[1], int(sys.argv[2])
now = int(time.time())
for i in range(1, entries):
    path = os.path.join(folder, "file%06d.%s" % (i, "txt" if i % 7 == 0 else "bin"))
    with open(path, "wb") as f:
        f.truncate((i * 7919) % 10000000)
    stamp = now - (i * 104729) % (3 * 365 * 86400)
    os.utime(path, (stamp, stamp))
for i in range(1, 11):
    open(os.path.join(folder, "sub", "inner%02d.bin" % i), "wb").close()
PY
# -D: every command in the log, so that the bench can count the LISTs.
start_pyftpd "$work/root" 30200-30399 -D

url="ftp://bench:bench-pw@127.0.0.1:$port/many/"
"$bench" "$url" "$entries" sub "$rounds" --server-log "$work/server.log"
start=$(date +%s%N)
curl -s "$url" -o "$work/curl.list"
echo "curl, one listing of the same folder (log-on included): $(ms_since "$start") ms, $(wc -l <"$work/curl.list") lines"
