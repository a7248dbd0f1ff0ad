#!/usr/bin/env bash
# One large file fetched by drelmftp-cli and by curl in the same run, in
# turns: median wall times (log-on included for both), their ratio and the
# median of the rounds' own ratios.
#   bench/cli_get_vs_curl.sh [BUILD_DIR] [ROUNDS] [MIB]
# SERVER=vsftpd serves the file with vsftpd instead of pyftpdlib (root only).
# WAN=PATH-OF-THE-WAN-TOOL [RTT=20] runs the server and the clients on the two
# ends of a simulated wide-area path (see use_wan in bench_lib.sh).
# INTO=FOLDER writes both copies below FOLDER (default: the script's work
# folder on the disk; /dev/shm gives a memory file system).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/bench_lib.sh"
build=${1:-$root/build-release}
rounds=${2:-5}
mib=${3:-1024}
cli="$build/cli/drelmftp-cli"
need_built "$cli"

into=$work
if [[ -n ${INTO:-} ]]; then into=$(mktemp -d "$INTO/drelm-bench.XXXXXX"); fi
cleanup_into() { [[ $into == "$work" ]] || rm -rf "$into"; cleanup; }
trap cleanup_into EXIT
mkdir -p "$work/root" "$into/ours" "$into/curl"
head -c $((mib << 20)) /dev/urandom >"$work/root/big.bin"
use_wan
if [[ ${SERVER:-pyftpdlib} == vsftpd ]]; then
  chmod 755 "$work"
  start_vsftpd "$work/root" 30400 30599
  url="ftp://$host:$port/big.bin"
else
  start_pyftpd "$work/root" 30400-30599
  url="ftp://bench:bench-pw@$host:$port/big.bin"
fi

run_ours() {
  rm -f "$into/ours/big.bin"
  "${on_client[@]}" "$cli" get "$url" -o "$into/ours" --quiet
}
run_curl() {
  rm -f "$into/curl/big.bin"
  "${on_client[@]}" curl -s -o "$into/curl/big.bin" "$url"
}
read -r ours theirs < <(alternate_rounds "$rounds" run_ours run_curl)
cmp -s "$into/ours/big.bin" "$work/root/big.bin" || { echo "drelmftp-cli's copy differs" >&2; exit 1; }
cmp -s "$into/curl/big.bin" "$work/root/big.bin" || { echo "curl's copy differs" >&2; exit 1; }

describe_run
echo "server: ${SERVER:-pyftpdlib}; written to: $(df --output=fstype "$into" | tail -1); rounds (ours/curl ms): $(round_times)"
echo "drelmftp-cli get ${mib} MiB: median $ours ms over $rounds rounds"
echo "curl         get ${mib} MiB: median $theirs ms over $rounds rounds"
awk -v a="$ours" -v b="$theirs" -v p="$(paired_ratio)" \
  'BEGIN { printf "ratio drelmftp-cli/curl: %.2f (median of the paired ratios %.2f)\n", a / b, p }'
