#!/usr/bin/env bash
# A tree of many small files (2,000 files of 4 KiB in 20 folders by default)
# fetched by "drelmftp-cli get -r --threads N" and by lftp's
# "mirror --parallel=N" in the same run, in turns: median wall times, their
# ratio and the median of the rounds' own ratios. Both copies are compared
# with the server's tree.
#   bench/cli_mirror_vs_lftp.sh [BUILD_DIR] [ROUNDS] [FOLDERS] [FILES_PER_FOLDER]
# SERVER=vsftpd serves the tree with vsftpd instead of pyftpdlib (root only;
# see start_vsftpd in bench_lib.sh): a server in C that is not itself the
# bottleneck, where pyftpdlib's single Python thread is.
# WAN=PATH-OF-THE-WAN-TOOL [RTT=20] runs the server and the clients on the two
# ends of a simulated wide-area path (see use_wan in bench_lib.sh).
# THREADS=N workers on both sides (default 5). MAX_SIZE=BYTES gives the files
# random sizes from 1 to BYTES instead of 4096 bytes each (SIZE=BYTES: all
# of that size). PASV_PORTS=MIN-MAX narrows the server's passive ports
# (default 40000-49999). LFTP_RETRIES=N is lftp's net:max-retries (default 1,
# no retries; 0 retries for ever).
# A copy that misses files does not stop the run: each round's count of
# missing files is reported, and the script fails at its end.
# BY_URL=1 fetches the same files named one by one on the command line
# ("get URL... --threads N", no listing, all into one folder) instead of
# "get -r": the queue's dispatch of many small files without the tree walk.
# DESKTOP=1 fetches the tree with the desktop client's queue instead of
# drelmftp-cli (build/bench/queue_transfer_qt_bench: the real main window,
# offscreen); the queue's own time, without the window's start, is reported
# besides the wall times.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/bench_lib.sh"
build=${1:-$root/build-release}
rounds=${2:-3}
folders=${3:-20}
per_folder=${4:-100}
threads=${THREADS:-5}
size=${SIZE:-4096}
range=${PASV_PORTS:-40000-49999}
cli="$build/cli/drelmftp-cli"
need_built "$cli"
desktop="$build/bench/queue_transfer_qt_bench"
[[ ${DESKTOP:-0} == 1 ]] && need_built "$desktop"
command -v lftp >/dev/null || { echo "lftp is missing (scripts/deps installs it)" >&2; exit 2; }

mkdir -p "$work/root/tree"
/usr/bin/python3 - "$work/root/tree" "$folders" "$per_folder" "$size" "${MAX_SIZE:-0}" <<'PY'
import os, random, sys
top, folders, per, size, most = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
w = len(str(folders)); v = len(str(per))
for f in range(1, folders + 1):
    d = os.path.join(top, "folder%0*d" % (w, f))
    os.makedirs(d, exist_ok=True)
    for n in range(1, per + 1):
        with open(os.path.join(d, "f%0*d-%0*d.bin" % (w, f, v, n)), "wb") as out:
            out.write(os.urandom(random.randint(1, most) if most > 0 else size))
PY
use_wan
if [[ ${SERVER:-pyftpdlib} == vsftpd ]]; then
  chmod 755 "$work"
  start_vsftpd "$work/root" "${range%-*}" "${range#*-}"
  base="ftp://$host:$port"
  login=()
else
  start_pyftpd "$work/root" "$range"
  base="ftp://bench:bench-pw@$host:$port"
  login=(-u bench,bench-pw)
fi
urls=()
if [[ ${BY_URL:-0} == 1 ]]; then
  for file in "$work"/root/tree/*/*; do urls+=("$base/tree/${file#"$work/root/tree/"}"); done
fi
files=$((folders * per_folder))
: >"$work/missing_ours"
: >"$work/missing_lftp"
# missing FOLDER LIST: appends how many of the files are not in FOLDER.
missing() { echo $((files - $(find "$1" -type f 2>/dev/null | wc -l))) >>"$2"; }
: >"$work/desktop_ms"
run_ours() {
  rm -rf "$work/ours"
  if [[ ${DESKTOP:-0} == 1 ]]; then
    mkdir -p "$work/ours"
    "${on_client[@]}" "$desktop" "$base/tree" "$work/ours" "$threads" "$files" >"$work/ours.log" 2>&1 ||
      { tail -3 "$work/ours.log" >&2; }
    sed -n 's/.* files in \([0-9]*\) ms.*/\1/p' "$work/ours.log" >>"$work/desktop_ms"
  elif [[ ${BY_URL:-0} == 1 ]]; then
    "${on_client[@]}" "$cli" get "${urls[@]}" -o "$work/ours/flat" --threads "$threads" --quiet >"$work/ours.log" 2>&1 ||
      { tail -3 "$work/ours.log" >&2; }
  else
    "${on_client[@]}" "$cli" get -r "$base/tree/" -o "$work/ours" --threads "$threads" --quiet >"$work/ours.log" 2>&1 ||
      { tail -3 "$work/ours.log" >&2; }
  fi
  missing "$work/ours" "$work/missing_ours"
}
run_lftp() {
  rm -rf "$work/lftp"
  "${on_client[@]}" lftp "${login[@]}" -p "$port" \
    -e "set net:max-retries ${LFTP_RETRIES:-1}; mirror --parallel=$threads /tree $work/lftp/tree; quit" \
    "$host" >/dev/null 2>&1 || true
  missing "$work/lftp" "$work/missing_lftp"
}
read -r ours theirs < <(alternate_rounds "$rounds" run_ours run_lftp)
describe_run
echo "server: ${SERVER:-pyftpdlib}, passive ports $range; rounds (ours/lftp ms): $(round_times)"
echo "files missing in each round: ours $(tr '\n' ' ' <"$work/missing_ours"), lftp $(tr '\n' ' ' <"$work/missing_lftp")"
how="get -r --threads $threads"
[[ ${BY_URL:-0} == 1 ]] && how="get URL... --threads $threads"
if [[ ${DESKTOP:-0} == 1 ]]; then
  how="queue, $threads workers"
  echo "desktop queue's own times (ms, without the window's start): $(tr '\n' ' ' <"$work/desktop_ms")"
  echo "desktop queue's own time: median $(median <"$work/desktop_ms") ms"
fi
who=drelmftp-cli
[[ ${DESKTOP:-0} == 1 ]] && who="desktop client"
echo "$who $how, $files files in $folders folders: median $ours ms over $rounds rounds"
echo "lftp mirror --parallel=$threads,        $files files in $folders folders: median $theirs ms over $rounds rounds"
awk -v a="$ours" -v b="$theirs" -v p="$(paired_ratio)" \
  'BEGIN { printf "ratio drelmftp-cli/lftp: %.2f (median of the paired ratios %.2f)\n", a / b, p }'
if [[ ${BY_URL:-0} == 1 ]]; then
  mkdir -p "$work/flat"
  cp "$work"/root/tree/*/* "$work/flat/"
  diff -r "$work/ours/flat" "$work/flat" >/dev/null || { echo "drelmftp-cli's files differ" >&2; exit 1; }
else
  diff -r "$work/ours/tree" "$work/root/tree" >/dev/null || { echo "drelmftp-cli's tree differs" >&2; exit 1; }
fi
diff -r "$work/lftp/tree" "$work/root/tree" >/dev/null || { echo "lftp's tree differs" >&2; exit 1; }

