#!/usr/bin/env bash
# Downloads a large file and uploads another one on a local pyftpdlib server,
# with our worker and with curl in the same run, and prints the median wall
# times, their ratio and our peak memory.
#   bench/transfer_vs_curl.sh [BUILD_DIR] [ROUNDS] [DOWNLOAD_MIB] [UPLOAD_MIB]
# Extra runs: TRANSFER_BLOCKS="65536 262144" measures our transfers with each
# of these block sizes as well (786 gives the block of a limited upload).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/bench_lib.sh"
build=${1:-$root/build-release}
rounds=${2:-5}
down_mib=${3:-1024}
up_mib=${4:-256}
bench="$build/bench/transfer_bench"
need_built "$bench"

mkdir -p "$work/root/down" "$work/root/up" "$work/ours" "$work/curl" "$work/out"
head -c $((down_mib << 20)) /dev/urandom >"$work/root/down/big.bin"
head -c $((up_mib << 20)) /dev/urandom >"$work/out/up.bin"
start_pyftpd "$work/root" 30200-30399 -w
url="ftp://bench:bench-pw@127.0.0.1:$port"

# curl: wall time per transfer in ms, log-on included.
curl_ms() {
  local what=$1
  for _ in $(seq "$rounds"); do
    local start=$(date +%s%N)
    if [[ $what == get ]]; then
      curl -s -o "$work/curl/big.bin" "$url/down/big.bin"
    else
      curl -s -T "$work/out/up.bin" "$url/up/curl.bin"
    fi
    echo $((($(date +%s%N) - start) / 1000000))
  done | median
}

# Ours: the median the bench prints (log-on not included); peak memory from
# /usr/bin/time when it is there, else the bench's own VmHWM.
ours() {
  local what=$1 block=$2 line
  local args=(127.0.0.1 "$port" bench bench-pw "$what" /down/ "$work/ours" big.bin "$rounds" "block=$block")
  [[ $what == put ]] && args=(127.0.0.1 "$port" bench bench-pw put /up/ "$work/out" up.bin "$rounds" "block=$block")
  if [[ -x /usr/bin/time ]]; then
    line=$(/usr/bin/time -f "%M" -o "$work/time.out" "$bench" "${args[@]}")
    echo "$line (time: max RSS $(cat "$work/time.out") KiB)"
  else
    "$bench" "${args[@]}"
  fi
}

ms_of() { sed -E 's/.*median ([0-9]+) ms.*/\1/' <<<"$1"; }

report() {
  local what=$1 label=$2
  local line ours_ms curl_t
  line=$(ours "$what" 262144)
  ours_ms=$(ms_of "$line")
  curl_t=$(curl_ms "$what")
  echo "drelmftp $label: $line"
  echo "curl     $label: median $curl_t ms over $rounds rounds"
  awk -v a="$ours_ms" -v b="$curl_t" -v l="$label" 'BEGIN { printf "ratio drelmftp/curl (%s): %.2f\n", l, a / b }'
}

report get "download ${down_mib} MiB"
report put "upload ${up_mib} MiB"
for block in ${TRANSFER_BLOCKS:-}; do
  echo "drelmftp download, block $block: $(ours get "$block")"
  echo "drelmftp upload, block $block: $(ours put "$block")"
done
