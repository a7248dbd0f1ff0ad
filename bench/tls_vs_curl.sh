#!/usr/bin/env bash
# FTP over TLS (explicit, AUTH TLS) from a loopback vsftpd that demands TLS
# and session reuse: a download and an upload by drelmftp-cli and by curl in
# the same run, in turns, with the same server and cipher suite; median wall
# times, their ratio, and each program's peak memory (maximum resident set).
#   bench/tls_vs_curl.sh [BUILD_DIR] [ROUNDS] [DOWN_MIB] [UP_MIB]
# Root only (vsftpd); the certificate is made for the run and trusted through
# --ca-file / --cacert.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/bench_lib.sh"
build=${1:-$root/build-release}
rounds=${2:-3}
down_mib=${3:-1024}
up_mib=${4:-256}
cli="$build/cli/drelmftp-cli"
need_built "$cli"
[[ $(id -u) == 0 ]] || { echo "vsftpd needs root" >&2; exit 2; }

mkdir -p "$work/root/up" "$work/ours" "$work/curl" "$work/empty"
chmod 755 "$work"
head -c $((down_mib << 20)) /dev/urandom >"$work/root/big.bin"
head -c $((up_mib << 20)) /dev/urandom >"$work/up.bin"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=localhost \
  -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
chmod 555 "$work/root"
chown ftp "$work/root/up" 2>/dev/null || chmod 777 "$work/root/up"
chmod -R a+rX "$work/root"
port=$(free_port)
cat >"$work/vsftpd.conf" <<CONF
listen=YES
listen_address=$host
listen_port=$port
anonymous_enable=YES
no_anon_password=YES
anon_root=$work/root
anon_upload_enable=YES
anon_other_write_enable=YES
write_enable=YES
local_enable=NO
ssl_enable=YES
allow_anon_ssl=YES
force_anon_logins_ssl=YES
force_anon_data_ssl=YES
require_ssl_reuse=YES
rsa_cert_file=$work/cert.pem
rsa_private_key_file=$work/key.pem
pasv_min_port=30400
pasv_max_port=30599
secure_chroot_dir=$work/empty
xferlog_enable=NO
seccomp_sandbox=NO
background=NO
CONF
"$(vsftpd_program)" "$work/vsftpd.conf" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  curl -s --ssl-reqd --cacert "$work/cert.pem" "ftp://localhost:$port/" >/dev/null && break
  sleep 0.1
done

# Peak memory of the last run of each program, in KiB.
peak() { awk '/Maximum resident set size/ { print $6 }' "$1"; }
down_ours() {
  rm -f "$work/ours/big.bin"
  /usr/bin/time -v -o "$work/ours.time" "$cli" get --tls --ca-file "$work/cert.pem" --quiet \
    "ftp://localhost:$port/big.bin" -o "$work/ours"
}
down_curl() {
  rm -f "$work/curl/big.bin"
  /usr/bin/time -v -o "$work/curl.time" curl -s --ssl-reqd --cacert "$work/cert.pem" \
    -o "$work/curl/big.bin" "ftp://localhost:$port/big.bin"
}
up_ours() {
  cp -f "$work/up.bin" "$work/ours/up-ours.bin"
  /usr/bin/time -v -o "$work/ours.time" "$cli" put --tls --ca-file "$work/cert.pem" --quiet \
    "$work/ours/up-ours.bin" "ftp://localhost:$port/up/"
}
up_curl() {
  /usr/bin/time -v -o "$work/curl.time" curl -s --ssl-reqd --cacert "$work/cert.pem" \
    -T "$work/up.bin" "ftp://localhost:$port/up/up-curl-$RANDOM.bin"
}

describe_run
read -r ours theirs < <(alternate_rounds "$rounds" down_ours down_curl)
cmp -s "$work/ours/big.bin" "$work/root/big.bin" || { echo "drelmftp-cli's copy differs" >&2; exit 1; }
cmp -s "$work/curl/big.bin" "$work/root/big.bin" || { echo "curl's copy differs" >&2; exit 1; }
echo "download ${down_mib} MiB over TLS, rounds (ours/curl ms): $(round_times)"
echo "  drelmftp-cli median $ours ms, peak $(peak "$work/ours.time") KiB"
echo "  curl         median $theirs ms, peak $(peak "$work/curl.time") KiB"
awk -v a="$ours" -v b="$theirs" -v p="$(paired_ratio)" \
  'BEGIN { printf "  ratio drelmftp-cli/curl: %.2f (median of the paired ratios %.2f)\n", a / b, p }'
rm -f "$work/ours/big.bin" "$work/curl/big.bin"

read -r ours theirs < <(alternate_rounds "$rounds" up_ours up_curl)
cmp -s "$work/root/up/up-ours.bin" "$work/up.bin" || { echo "the server's copy of our upload differs" >&2; exit 1; }
echo "upload ${up_mib} MiB over TLS, rounds (ours/curl ms): $(round_times)"
echo "  drelmftp-cli median $ours ms, peak $(peak "$work/ours.time") KiB"
echo "  curl         median $theirs ms, peak $(peak "$work/curl.time") KiB"
awk -v a="$ours" -v b="$theirs" -v p="$(paired_ratio)" \
  'BEGIN { printf "  ratio drelmftp-cli/curl: %.2f (median of the paired ratios %.2f)\n", a / b, p }'
echo "cipher: $(curl -sv --ssl-reqd --cacert "$work/cert.pem" "ftp://localhost:$port/" 2>&1 | grep -o 'SSL connection using .*' | head -1)"
