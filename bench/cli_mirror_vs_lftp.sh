#!/usr/bin/env bash
# A tree of many small files (2,000 files of 4 KiB in 20 folders by default)
# fetched from a local pyftpdlib server by "drelmftp-cli get -r --threads 5"
# and by lftp's "mirror --parallel=5" in the same run, in turns: median wall
# times and their ratio. Both copies are compared with the server's tree.
#   bench/cli_mirror_vs_lftp.sh [BUILD_DIR] [ROUNDS] [FOLDERS] [FILES_PER_FOLDER]
# SERVER=vsftpd serves the tree with vsftpd instead (root only; see
# start_vsftpd in bench_lib.sh): a server in C that is not itself the
# bottleneck, where pyftpdlib's single Python thread is.
# BY_URL=1 fetches the same files named one by one on the command line
# ("get URL... --threads 5", no listing, all into one folder) instead of
# "get -r": the queue's dispatch of many small files without the tree walk.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/bench_lib.sh"
build=${1:-$root/build-release}
rounds=${2:-3}
folders=${3:-20}
per_folder=${4:-100}
cli="$build/cli/drelmftp-cli"
need_built "$cli"
command -v lftp >/dev/null || { echo "lftp is missing (scripts/deps installs it)" >&2; exit 2; }

mkdir -p "$work/root/tree"
for f in $(seq -w 1 "$folders"); do
  mkdir -p "$work/root/tree/folder$f"
  for n in $(seq -w 1 "$per_folder"); do head -c 4096 /dev/urandom >"$work/root/tree/folder$f/f$f-$n.bin"; done
done
# A wide passive port range: thousands of data connections wait in TIME_WAIT.
if [[ ${SERVER:-pyftpdlib} == vsftpd ]]; then
  chmod 755 "$work"
  start_vsftpd "$work/root" 40000 49999
  base="ftp://127.0.0.1:$port"
  login=()
else
  start_pyftpd "$work/root" 40000-49999
  base="ftp://bench:bench-pw@127.0.0.1:$port"
  login=(-u bench,bench-pw)
fi
urls=()
if [[ ${BY_URL:-0} == 1 ]]; then
  for file in "$work"/root/tree/*/*; do urls+=("$base/tree/${file#"$work/root/tree/"}"); done
fi
run_ours() {
  rm -rf "$work/ours"
  if [[ ${BY_URL:-0} == 1 ]]; then
    "$cli" get "${urls[@]}" -o "$work/ours/flat" --threads 5 --quiet >"$work/ours.log" 2>&1 ||
      { cat "$work/ours.log" >&2; exit 1; }
  else
    "$cli" get -r "$base/tree/" -o "$work/ours" --threads 5 --quiet >"$work/ours.log" 2>&1 ||
      { cat "$work/ours.log" >&2; exit 1; }
  fi
}
run_lftp() {
  rm -rf "$work/lftp"
  lftp "${login[@]}" -p "$port" -e "set net:max-retries 1; mirror --parallel=5 /tree $work/lftp/tree; quit" \
    127.0.0.1 >/dev/null 2>&1
}
read -r ours theirs < <(alternate_rounds "$rounds" run_ours run_lftp)
if [[ ${BY_URL:-0} == 1 ]]; then
  mkdir -p "$work/flat"
  cp "$work"/root/tree/*/* "$work/flat/"
  diff -r "$work/ours/flat" "$work/flat" >/dev/null || { echo "drelmftp-cli's files differ" >&2; exit 1; }
else
  diff -r "$work/ours/tree" "$work/root/tree" >/dev/null || { echo "drelmftp-cli's tree differs" >&2; exit 1; }
fi
diff -r "$work/lftp/tree" "$work/root/tree" >/dev/null || { echo "lftp's tree differs" >&2; exit 1; }

files=$((folders * per_folder))
how="get -r --threads 5"
[[ ${BY_URL:-0} == 1 ]] && how="get URL... --threads 5"
echo "drelmftp-cli $how, $files files in $folders folders: median $ours ms over $rounds rounds"
echo "lftp mirror --parallel=5,        $files files in $folders folders: median $theirs ms over $rounds rounds"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio drelmftp-cli/lftp: %.2f (target at most 0.8)\n", a / b }'
