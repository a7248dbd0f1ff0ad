# Shared by the comparison scripts in bench/ (source it, do not run it): a
# work folder removed at exit together with the server the script started, a
# free loopback port, a local pyftpdlib server, and the timing helpers.

work=$(mktemp -d)
server_pid=""
wan_up=0
# Where the server listens, and what runs a command on the server's and the
# client's side: the loopback address and nothing, unless use_wan was called.
host=127.0.0.1
on_server=()
on_client=()
cleanup() {
  if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  if ((wan_up)); then "$WAN" down >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# use_wan: when WAN names the wan tool (a simulated wide-area path between
# two network namespaces, root only), builds the path with a round trip of
# RTT milliseconds (default 20); the server then runs in the server's
# namespace on 198.18.0.1 and the clients in the client's. Without WAN the
# script stays on loopback.
use_wan() {
  [[ -n ${WAN:-} ]] || return 0
  [[ -x $WAN && $(id -u) == 0 ]] || { echo "WAN=$WAN: the wan tool needs root and must be executable" >&2; exit 2; }
  "$WAN" up "${RTT:-20}" >/dev/null
  wan_up=1
  host=198.18.0.1
  on_server=("$WAN" server)
  on_client=("$WAN" client)
}

# A line about the path and the machine's load, for the figures.
# The round trip is the median of 7 TCP connects to the server's port.
describe_run() {
  local path="loopback" rtt
  rtt=$("${on_client[@]}" /usr/bin/python3 -c '
import socket, sys, time
r = []
for _ in range(7):
    t = time.monotonic(); socket.create_connection((sys.argv[1], int(sys.argv[2])), 5).close()
    r.append((time.monotonic() - t) * 1000)
r.sort(); print("%.1f ms (min %.1f, max %.1f)" % (r[3], r[0], r[-1]))' "$host" "$port" 2>/dev/null || echo "not measured")
  ((wan_up)) && path="wan (${RTT:-20} ms asked)"
  echo "path: $path, round trip $rtt; load average: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
}

# Stops the script unless the program it compares has been built.
need_built() {
  [[ -x $1 ]] || { echo "build $1 first (scripts/build build-release -DCMAKE_BUILD_TYPE=Release)" >&2; exit 2; }
}

free_port() {
  "${on_server[@]}" /usr/bin/python3 -c 'import socket,sys; s=socket.socket(); s.bind((sys.argv[1],0)); print(s.getsockname()[1])' "$host"
}

# await_server URL NAME: waits up to 10 s until the server just started
# answers at URL; stops the script when it does not.
await_server() {
  for _ in $(seq 100); do
    if "${on_client[@]}" curl -s --max-time 1 "$1" -o /dev/null; then return; fi
    sleep 0.1
  done
  echo "$2 did not start (see $work/server.log)" >&2
  exit 1
}

# start_pyftpd ROOT PASSIVE_RANGE [pyftpdlib options...]: user "bench",
# password "bench-pw"; sets port and server_pid and waits until it answers.
start_pyftpd() {
  local folder=$1 range=$2
  shift 2
  port=$(free_port)
  "${on_server[@]}" /usr/bin/python3 -m pyftpdlib -i "$host" -p "$port" -d "$folder" -u bench -P bench-pw -r "$range" "$@" \
    >"$work/server.log" 2>&1 &
  server_pid=$!
  await_server "ftp://bench:bench-pw@$host:$port/" pyftpdlib
}

# The vsftpd program: VSFTPD when set, the installed one, or else one
# unpacked from its Debian package (apt-get download, dpkg -x) into
# ~/.cache/drelm-bench without installing it: the package would start a
# system FTP service. Its one library beyond the base system (libwrap0) is
# installed when missing.
vsftpd_program() {
  if [[ -n ${VSFTPD:-} ]]; then echo "$VSFTPD"; return; fi
  if [[ -x /usr/sbin/vsftpd ]]; then echo /usr/sbin/vsftpd; return; fi
  local cache=${XDG_CACHE_HOME:-$HOME/.cache}/drelm-bench/vsftpd
  if [[ ! -x $cache/usr/sbin/vsftpd ]]; then
    mkdir -p "$cache"
    (cd "$cache" && apt-get download vsftpd >/dev/null 2>&1 && dpkg -x vsftpd_*.deb . && rm -f vsftpd_*.deb) ||
      { echo "could not unpack vsftpd (apt-get download vsftpd)" >&2; exit 2; }
  fi
  if ldd "$cache/usr/sbin/vsftpd" | grep -q "not found"; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends libwrap0 >/dev/null
  fi
  echo "$cache/usr/sbin/vsftpd"
}

# start_vsftpd ROOT MIN_PORT MAX_PORT: vsftpd (a server written in C, one
# process per session) serving ROOT read-only to anonymous users; sets port
# and server_pid. It needs root (see vsftpd_program for where the program
# comes from). ROOT and the folders above it must not be writable by others.
start_vsftpd() {
  local folder=$1 program
  [[ $(id -u) == 0 ]] || { echo "vsftpd needs root" >&2; exit 2; }
  program=$(vsftpd_program)
  port=$(free_port)
  # The anonymous user's account: vsftpd enters its home folder before
  # anon_root, so it must have one ("ftp" comes with the package).
  local account=ftp
  id ftp >/dev/null 2>&1 || account=daemon
  mkdir -p /var/run/vsftpd/empty
  chmod -R a+rX "$folder"
  cat >"$work/vsftpd.conf" <<CONF
listen=YES
listen_address=$host
listen_port=$port
anonymous_enable=YES
ftp_username=$account
no_anon_password=YES
anon_root=$folder
local_enable=NO
write_enable=NO
pasv_min_port=$2
pasv_max_port=$3
max_clients=100
max_per_ip=100
secure_chroot_dir=/var/run/vsftpd/empty
xferlog_enable=NO
seccomp_sandbox=NO
background=NO
CONF
  "${on_server[@]}" "$program" "$work/vsftpd.conf" >"$work/server.log" 2>&1 &
  server_pid=$!
  await_server "ftp://$host:$port/" vsftpd
}

# Median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Milliseconds since a start taken with date +%s%N.
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }

# alternate_rounds ROUNDS FIRST SECOND: runs the two commands (functions of
# the script) in turns, FIRST then SECOND in each round, so that both meet
# the same drift of a busy machine; prints each one's median milliseconds,
# separated by a blank. A command that fails stops the script. Every
# round's two times go to $work/rounds ("FIRST_MS SECOND_MS" a line), for
# paired_ratio and for the figures.
alternate_rounds() {
  local rounds=$1 first=$2 second=$3 start x y
  local -a a=() b=()
  : >"$work/rounds"
  for _ in $(seq "$rounds"); do
    start=$(date +%s%N)
    "$first"
    x=$(ms_since "$start")
    start=$(date +%s%N)
    "$second"
    y=$(ms_since "$start")
    a+=("$x")
    b+=("$y")
    echo "$x $y" >>"$work/rounds"
  done
  echo "$(printf '%s\n' "${a[@]}" | median) $(printf '%s\n' "${b[@]}" | median)"
}

# The median of the rounds' own ratios (FIRST / SECOND of the same round),
# and every round's times.
paired_ratio() { awk '$2 > 0 { printf "%.3f\n", $1 / $2 }' "$work/rounds" | median; }
round_times() { awk '{ printf "%s/%s ", $1, $2 } END { print "" }' "$work/rounds"; }
