#!/usr/bin/env bash
# One large file fetched from a local pyftpdlib server by drelmftp-cli and by
# curl in the same run: median wall times (log-on included for both) and
# their ratio.
#   bench/cli_get_vs_curl.sh [BUILD_DIR] [ROUNDS] [MIB]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-release}
rounds=${2:-5}
mib=${3:-1024}
cli="$build/cli/drelmftp-cli"
[[ -x $cli ]] || { echo "build $cli first (scripts/build build-release -DCMAKE_BUILD_TYPE=Release)" >&2; exit 2; }

work=$(mktemp -d)
server_pid=""
cleanup() {
  if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/root" "$work/ours" "$work/curl"
head -c $((mib << 20)) /dev/urandom >"$work/root/big.bin"
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
/usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$port" -d "$work/root" -u bench -P bench-pw -r 30400-30599 \
  >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  if curl -s --max-time 1 "ftp://bench:bench-pw@127.0.0.1:$port/" -o /dev/null; then break; fi
  sleep 0.1
done
url="ftp://bench:bench-pw@127.0.0.1:$port/big.bin"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }

ours=$(for _ in $(seq "$rounds"); do
  rm -f "$work/ours/big.bin"
  start=$(date +%s%N)
  "$cli" get "$url" -o "$work/ours" --quiet
  ms_since "$start"
done | median)
cmp -s "$work/ours/big.bin" "$work/root/big.bin" || { echo "drelmftp-cli's copy differs" >&2; exit 1; }

theirs=$(for _ in $(seq "$rounds"); do
  rm -f "$work/curl/big.bin"
  start=$(date +%s%N)
  curl -s -o "$work/curl/big.bin" "$url"
  ms_since "$start"
done | median)

echo "drelmftp-cli get ${mib} MiB: median $ours ms over $rounds rounds"
echo "curl         get ${mib} MiB: median $theirs ms over $rounds rounds"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio drelmftp-cli/curl: %.2f (target at most 1.10)\n", a / b }'
