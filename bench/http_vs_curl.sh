#!/usr/bin/env bash
# Fetches a large file over HTTP from a local nginx (its own temporary
# prefix, a free loopback port), with our worker and with curl in the same
# run, and prints the median wall times and their ratio.
#   bench/http_vs_curl.sh [BUILD_DIR] [ROUNDS] [MIB]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/bench_lib.sh"
build=${1:-$root/build-release}
rounds=${2:-5}
mib=${3:-1024}
bench="$build/bench/http_transfer_bench"
need_built "$bench"
[[ -x /usr/sbin/nginx ]] || { echo "nginx is not installed (scripts/deps)" >&2; exit 2; }

mkdir -p "$work/root/files" "$work/temp" "$work/ours" "$work/curl"
head -c $((mib << 20)) /dev/urandom >"$work/root/files/big.bin"
port=$(free_port)
cat >"$work/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path $work/temp/body;
  proxy_temp_path $work/temp/proxy;
  fastcgi_temp_path $work/temp/fastcgi;
  uwsgi_temp_path $work/temp/uwsgi;
  scgi_temp_path $work/temp/scgi;
  default_type application/octet-stream;
  sendfile on;
  server { listen 127.0.0.1:$port; root $work/root; }
}
CONF
/usr/sbin/nginx -p "$work/" -c "$work/nginx.conf" -e "$work/error.log" >"$work/nginx.out" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  if curl -s --max-time 1 -o /dev/null "http://127.0.0.1:$port/"; then break; fi
  sleep 0.1
done
url="http://127.0.0.1:$port/files/big.bin"

curl_ms() {
  for _ in $(seq "$rounds"); do
    local start=$(date +%s%N)
    curl -s -o "$work/curl/big.bin" "$url"
    echo $((($(date +%s%N) - start) / 1000000))
  done | median
}

line=$("$bench" 127.0.0.1 "$port" /files/big.bin "$work/ours" "$rounds")
ours_ms=$(sed -E 's/.*median ([0-9]+) ms.*/\1/' <<<"$line")
curl_t=$(curl_ms)
cmp -s "$work/ours/big.bin" "$work/root/files/big.bin" || { echo "our copy differs from the served file" >&2; exit 1; }
echo "drelmftp http download ${mib} MiB: $line"
echo "curl     http download ${mib} MiB: median $curl_t ms over $rounds rounds"
awk -v a="$ours_ms" -v b="$curl_t" -v m="$mib" 'BEGIN { printf "ratio drelmftp/curl (http download %s MiB): %.2f\n", m, a / b }'
