# Shared by the comparison scripts in bench/ (source it, do not run it): a
# work folder removed at exit together with the server the script started, a
# free loopback port, a local pyftpdlib server, and the timing helpers.

work=$(mktemp -d)
server_pid=""
cleanup() {
  if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Stops the script unless the program it compares has been built.
need_built() {
  [[ -x $1 ]] || { echo "build $1 first (scripts/build build-release -DCMAKE_BUILD_TYPE=Release)" >&2; exit 2; }
}

free_port() {
  /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# await_server URL NAME: waits up to 10 s until the server just started
# answers at URL; stops the script when it does not.
await_server() {
  for _ in $(seq 100); do
    if curl -s --max-time 1 "$1" -o /dev/null; then return; fi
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
  /usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$port" -d "$folder" -u bench -P bench-pw -r "$range" "$@" \
    >"$work/server.log" 2>&1 &
  server_pid=$!
  await_server "ftp://bench:bench-pw@127.0.0.1:$port/" pyftpdlib
}

# start_vsftpd ROOT MIN_PORT MAX_PORT: vsftpd (a server written in C, one
# process per session) serving ROOT read-only to anonymous users; sets port
# and server_pid. It needs root and /usr/sbin/vsftpd (apt install vsftpd;
# the project does not install it, since the package starts a system FTP
# service). ROOT and the folders above it must not be writable by others.
start_vsftpd() {
  local folder=$1
  [[ -x /usr/sbin/vsftpd && $(id -u) == 0 ]] || { echo "vsftpd needs root and /usr/sbin/vsftpd" >&2; exit 2; }
  port=$(free_port)
  mkdir -p /var/run/vsftpd/empty
  chmod -R a+rX "$folder"
  cat >"$work/vsftpd.conf" <<CONF
listen=YES
listen_address=127.0.0.1
listen_port=$port
anonymous_enable=YES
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
  /usr/sbin/vsftpd "$work/vsftpd.conf" >"$work/server.log" 2>&1 &
  server_pid=$!
  await_server "ftp://127.0.0.1:$port/" vsftpd
}

# Median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Milliseconds since a start taken with date +%s%N.
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }

# alternate_rounds ROUNDS FIRST SECOND: runs the two commands (functions of
# the script) in turns, FIRST then SECOND in each round, so that both meet
# the same drift of a busy machine; prints each one's median milliseconds,
# separated by a blank. A command that fails stops the script.
alternate_rounds() {
  local rounds=$1 first=$2 second=$3 start
  local -a a=() b=()
  for _ in $(seq "$rounds"); do
    start=$(date +%s%N)
    "$first"
    a+=("$(ms_since "$start")")
    start=$(date +%s%N)
    "$second"
    b+=("$(ms_since "$start")")
  done
  echo "$(printf '%s\n' "${a[@]}" | median) $(printf '%s\n' "${b[@]}" | median)"
}
