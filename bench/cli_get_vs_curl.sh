#!/usr/bin/env bash
# One large file fetched from a local pyftpdlib server by drelmftp-cli and by
# curl in the same run, in turns: median wall times (log-on included for
# both) and their ratio.
#   bench/cli_get_vs_curl.sh [BUILD_DIR] [ROUNDS] [MIB]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/bench_lib.sh"
build=${1:-$root/build-release}
rounds=${2:-5}
mib=${3:-1024}
cli="$build/cli/drelmftp-cli"
need_built "$cli"

mkdir -p "$work/root" "$work/ours" "$work/curl"
head -c $((mib << 20)) /dev/urandom >"$work/root/big.bin"
start_pyftpd "$work/root" 30400-30599
url="ftp://bench:bench-pw@127.0.0.1:$port/big.bin"

run_ours() {
  rm -f "$work/ours/big.bin"
  "$cli" get "$url" -o "$work/ours" --quiet
}
run_curl() {
  rm -f "$work/curl/big.bin"
  curl -s -o "$work/curl/big.bin" "$url"
}
read -r ours theirs < <(alternate_rounds "$rounds" run_ours run_curl)
cmp -s "$work/ours/big.bin" "$work/root/big.bin" || { echo "drelmftp-cli's copy differs" >&2; exit 1; }
cmp -s "$work/curl/big.bin" "$work/root/big.bin" || { echo "curl's copy differs" >&2; exit 1; }

echo "drelmftp-cli get ${mib} MiB: median $ours ms over $rounds rounds"
echo "curl         get ${mib} MiB: median $theirs ms over $rounds rounds"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio drelmftp-cli/curl: %.2f (target at most 1.10)\n", a / b }'
