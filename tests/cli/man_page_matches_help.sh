#!/usr/bin/env bash
# The manual page and "drelmftp-cli --help" name the same commands and the
# same options: an option added to one and forgotten in the other fails.
# Usage: man_page_matches_help.sh DRELMFTP_CLI MAN_PAGE
set -euo pipefail
cli=$1
page=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cli" --help > "$work/help"
# roff writes a hyphen as "\-".
sed 's/\\-/-/g' "$page" > "$work/page"

options() { grep -oE -- '(^|[^a-zA-Z0-9-])--?[a-zA-Z][a-z-]*' "$1" | sed -E 's/^[^-]*//' | sort -u; }
commands() { grep -oE -- 'drelmftp-cli (get|put|ls|rm|run)' "$1" | sort -u; }

status=0
for what in options commands; do
  "$what" "$work/help" > "$work/help.$what"
  "$what" "$work/page" > "$work/page.$what"
  if [[ ! -s "$work/help.$what" ]]; then
    echo "no $what found in --help" >&2
    status=1
  fi
  if ! diff -u --label "--help $what" --label "man page $what" "$work/help.$what" "$work/page.$what"; then
    status=1
  fi
done
# The version in the page's header is the program's.
version=$("$cli" --version | grep -oE '[0-9]+\.[0-9]+\.[0-9]+' | head -n1)
if ! grep -q "\"DrelmFTP $version\"" "$page"; then
  echo "the man page's header does not name version $version" >&2
  status=1
fi
exit "$status"
