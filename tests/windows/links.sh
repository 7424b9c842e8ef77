#!/usr/bin/env bash
# Links others may leave in a Windows board's working directory, as Wine
# shows them to huemark.exe: a POSIX symbolic link, which Wine follows even
# where Windows would open the link itself. The program cannot remove such
# a link without removing the file it names, so it refuses it: the run ends
# with code 5, the message, the link and the file behind it as they were.
#   tests/windows/links.sh WINDOWS_HUEMARK_EXE
# Wine's environment (WINEPREFIX, a running server) comes from the caller.
set -euo pipefail
windows=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
cases=0

# link_case NAME LINK TARGET: LINK in the board names TARGET ("" for none).
link_case() {
  local name=$1 link=$2 target=$3
  cases=$((cases + 1))
  local board="$work/$name"
  mkdir -p "$board"
  printf '0\r\n5\r\n.\r\n' >"$board/settings.txt"
  printf 'Only tagline\r\n' >"$board/Taglines.Txt"
  printf 'Hi |14you\r\n' >"$board/input.msg"
  printf "another account's file\n" >"$board/other"
  ln -s "${target:-nowhere}" "$board/$link"
  local status=0
  (cd "$board" && wine "$windows" input.msg settings.txt >"$work/$name.out" </dev/null) ||
    status=$?
  local problems=()
  [ "$status" -eq 5 ] || problems+=("status $status, not 5")
  grep -q 'Runtime error 005 at 0000:0000' "$work/$name.out" || problems+=("no failure line 5")
  [ "$(cat "$board/input.msg")" = "$(printf 'Hi |14you\r\n')" ] || problems+=("the message changed")
  [ "$(cat "$board/other")" = "another account's file" ] || problems+=("the other file changed")
  [ -L "$board/$link" ] && [ "$(readlink "$board/$link")" = "${target:-nowhere}" ] ||
    problems+=("the link changed")
  [ -e "$board/nowhere" ] && problems+=("a file was made where the dangling link points")
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok   $name"
  else
    failures=$((failures + 1))
    echo "FAIL $name: ${problems[*]}"
  fi
}

link_case temp-to-other 'Tempmsg.$$$' other
link_case temp-dangling 'Tempmsg.$$$' ''
link_case lock-to-other Huemark.lck other
link_case lock-dangling Huemark.lck ''

echo "$((cases - failures)) of $cases linked boards refused with nothing touched"
[ "$failures" -eq 0 ]
