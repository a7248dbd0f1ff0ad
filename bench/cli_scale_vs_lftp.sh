#!/usr/bin/env bash
# Many tiny files from vsftpd with a narrow passive port range, as many
# production servers have: 20,000 files of 10 bytes in 20 folders by default,
# "drelmftp-cli get -r --threads 16" against lftp's "mirror --parallel=16"
# (with lftp's own retries), in turns. Now and then the server finds no free
# passive port, answers PASV with "500 OOPS" and drops the session; the
# script reports each round's missing files and fails unless both copies
# are whole.
#   bench/cli_scale_vs_lftp.sh [BUILD_DIR] [ROUNDS] [FOLDERS] [FILES_PER_FOLDER]
# PASV_PORTS=MIN-MAX (default 40000-40099), THREADS (default 16) and WAN as
# for cli_mirror_vs_lftp.sh, which does the work. Root only (vsftpd).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
SERVER=vsftpd THREADS=${THREADS:-16} SIZE=10 PASV_PORTS=${PASV_PORTS:-40000-40099} LFTP_RETRIES=${LFTP_RETRIES:-1000} \
  exec "$root/bench/cli_mirror_vs_lftp.sh" "${1:-$root/build-release}" "${2:-3}" "${3:-20}" "${4:-1000}"
