#!/usr/bin/env bash
# The Windows ZIP as a sysop gets it, under Wine:
#   - it holds exactly what the README's "Installing from the ZIP" lists, in
#     one folder huemark\: each listed file, some file in each listed
#     folder (an entry that ends in \), and no file the list does not cover;
#   - every text in it is its source with CR LF line ends, as Notepad and
#     cmd take them;
#   - the zipped programs' version resources and hardening (programs.sh),
#     and the version huemark-view.exe prints;
#   - the zipped check on a small board (it finds what a run will, changes
#     nothing), then the zipped program on it;
#   - board-hook.bat through Wine's cmd: Huemark's statuses come through (0,
#     5 for a read-only message), and a board directory or a program that
#     is not there ends with 3 and a line that says which to set.
#   tests/windows/zip.sh ZIP VERSION
# Wine's environment (WINEPREFIX, a running server) comes from the caller.
set -euo pipefail
zip=$1
version=$2
top=$(cd "$(dirname "$0")/../.." && pwd)
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

listed=$(sed -n 's/^    C:\\huemark\\\([^ ]*\).*/\1/p' "$top/README.md" | tr '\\' / | LC_ALL=C sort -u)
got=$(unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort)
[ -n "$listed" ] || fail "README.md lists no C:\\huemark\\ files"
zip_wrong=0
for entry in $listed; do
  case $entry in
  */) grep -q "^huemark/$entry." <<<"$got" || { echo "the ZIP has no $entry" >&2; zip_wrong=1; } ;;
  *) grep -qx "huemark/$entry" <<<"$got" || { echo "the ZIP has no $entry" >&2; zip_wrong=1; } ;;
  esac
done
while read -r file; do
  covered=0
  for entry in $listed; do
    case $entry in
    */) [[ $file == "huemark/$entry"* ]] && covered=1 ;;
    *) [ "$file" = "huemark/$entry" ] && covered=1 ;;
    esac
  done
  [ $covered = 1 ] || { echo "the README does not list $file of the ZIP" >&2; zip_wrong=1; }
done <<<"$got"
if [ $zip_wrong != 0 ]; then
  echo "the ZIP holds:" >&2
  echo "$got" >&2
  exit 1
fi
echo "ok   the ZIP holds what the README lists"

# Each text of the ZIP against its source: the same lines, every one ended
# by CR LF. The example board's files are CR LF texts of their own.
texts="README.md:README.md LICENSE.txt:LICENSE huemark.txt:doc/windows/huemark.txt
  board-hook.bat:doc/windows/board-hook.bat huemark-check.txt:doc/windows/huemark-check.txt
  huemark-view.txt:doc/windows/huemark-view.txt"
for example in "$top"/example/*; do
  texts+=" example/${example##*/}:example/${example##*/}"
done
for text in $texts; do
  zipped=${text%%:*} source=$top/${text#*:}
  unzip -p "$zip" "huemark/$zipped" >"$unpacked/text"
  [ -s "$unpacked/text" ] || fail "huemark/$zipped in the ZIP is empty or missing"
  tr -d '\r' <"$unpacked/text" | cmp -s - <(tr -d '\r' <"$source") ||
    fail "huemark/$zipped in the ZIP is not ${text#*:}"
  ! grep -q $'[^\r]$' "$unpacked/text" && tail -c 2 "$unpacked/text" | cmp -s - <(printf '\r\n') ||
    fail "huemark/$zipped in the ZIP has a line that does not end in CR LF"
done
echo "ok   every text in the ZIP has CR LF line ends"

unzip -q "$zip" -d "$unpacked"
copyright=$(sed -n '/^Copyright /{p;q}' "$top/LICENSE")
"$top/tests/windows/programs.sh" x86_64-w64-mingw32-objdump x86_64-w64-mingw32-windres \
  "$version" "$copyright" OFF "$unpacked/huemark"/*.exe
view_version=$(wine "$unpacked/huemark/huemark-view.exe" --version </dev/null)
[ "$view_version" = "huemark-view $version" ] ||
  fail "huemark-view.exe --version printed '$view_version', not 'huemark-view $version'"

board="$unpacked/board"
mkdir -p "$board/tags"
printf '0\r\n5\r\ntags\r\n' >"$board/settings.txt"
printf 'Only tagline\r\n' >"$board/tags/TAGLINES.TXT"
printf '1\r\nSYSOP\r\nJane Caller\r\n' >"$board/CHAIN.TXT"
printf 'Hi |14you\r\n[ok]\x1a\r\n' >"$board/input.msg"
# The zipped check on the board first: it finds the files where the run
# will, says nothing is wrong and leaves the board as it was.
check_says() {
  grep -q -a "$1" "$unpacked/check-out" && return 0
  echo "huemark-check.exe did not say $1; it said:" >&2
  cat -v "$unpacked/check-out" >&2
  exit 1
}
before=$(cd "$board" && ls -lR --time-style=full-iso && cat settings.txt input.msg)
(cd "$board" && wine "$unpacked/huemark/huemark-check.exe" 'settings.txt' \
  'input.msg' >"$unpacked/check-out" </dev/null) ||
  { echo "huemark-check.exe ended with status $?:" >&2; cat -v "$unpacked/check-out" >&2; exit 1; }
check_says '^note: taglines file: tags\\Taglines.Txt: 1 tagline, CR LF line ends'
check_says '^note: chain file: chain.txt, caller name "Jane Caller"'
check_says '^warning: the message holds a Ctrl-Z (byte 26) at byte 16: the copy stops there'
check_says '^No problems found (1 warning): runs on this board would succeed\.'
[ "$before" = "$(cd "$board" && ls -lR --time-style=full-iso && cat settings.txt input.msg)" ] ||
  fail "huemark-check.exe changed the board"
printf '0\n5\ntags\n' >"$board/lf-settings.txt"
status=0
(cd "$board" && wine "$unpacked/huemark/huemark-check.exe" 'lf-settings.txt' \
  >"$unpacked/check-out" </dev/null) || status=$?
rm "$board/lf-settings.txt"
[ $status -eq 1 ] || fail "huemark-check.exe on LF settings: status $status, not 1"
check_says '^problem: the settings file has LF-only line ends'
echo "ok   the zipped check"

(cd "$board" && wine "$unpacked/huemark/huemark.exe" 'input.msg' 'settings.txt' \
  >"$unpacked/out" </dev/null) || fail "huemark.exe ended with status $?"
printf '\0039Huemark \0037%s\0032 pipe colours for your board\r\n\0037Thanks\0032 Jane Caller\0037...\r\n' \
  "$version" >"$unpacked/want-out"
# The copy ends at the byte 26; upper-case board files are found.
printf '\0030Hi \033[0;1;33myou\r\0030\n\0030[\0030ok]\0030\0033<\0037[\0035Only tagline\0037]\0033>\r\n' \
  >"$unpacked/want-msg"
cmp "$unpacked/out" "$unpacked/want-out"
cmp "$board/input.msg" "$unpacked/want-msg"
[ ! -e "$board/Tempmsg.\$\$\$" ] || fail "huemark.exe left Tempmsg.\$\$\$"
echo "ok   the zipped program"

# The board's batch file from the ZIP with BOARD and HUEMARK set (Windows
# paths): its status, what Huemark printed and what the batch file itself
# said on the standard error.
hook() {
  local board_dir=$1 program=$2
  # Backslashes doubled for sed.
  sed -e "s|^set BOARD=.*|set BOARD=${board_dir//\\/\\\\}\r|" \
    -e "s|^set HUEMARK=.*|set HUEMARK=${program//\\/\\\\}\r|" \
    "$unpacked/huemark/board-hook.bat" >"$unpacked/hook.bat"
  if ! grep -qF "set BOARD=$board_dir"$'\r' "$unpacked/hook.bat" ||
    ! grep -qF "set HUEMARK=$program"$'\r' "$unpacked/hook.bat"; then
    echo "board-hook.bat has no lines set BOARD= and set HUEMARK= to change" >&2
    echo none
    return
  fi
  local status=0
  (cd "$board" && wine cmd /c "$(winepath -w "$unpacked/hook.bat")" input.msg settings.txt \
    >"$unpacked/out" 2>"$unpacked/err" </dev/null) || status=$?
  echo $status
}
hook_said() {
  tr -d '\r' <"$unpacked/err" | grep -qxF -- "$1" && return 0
  echo "board-hook.bat did not say: $1"$'\n'"it said:" >&2
  cat -v "$unpacked/err" >&2
  exit 1
}
program=$(winepath -w "$unpacked/huemark/huemark.exe")
board_w=$(winepath -w "$board")
printf 'Hi |14you\r\n[ok]\x1a\r\n' >"$board/input.msg"
status=$(hook "$board_w" "$program")
[ "$status" = 0 ] || fail "board-hook.bat ended with status $status, not 0"
cmp "$unpacked/out" "$unpacked/want-out"
cmp "$board/input.msg" "$unpacked/want-msg"
[ ! -s "$unpacked/err" ] || fail "board-hook.bat wrote on the standard error: $(cat -v "$unpacked/err")"
echo "ok   board-hook.bat: status 0, the message replaced"

printf 'Hi\r\n' >"$board/input.msg"
chmod a-w "$board/input.msg"
status=$(hook "$board_w" "$program")
chmod u+w "$board/input.msg"
[ "$status" = 5 ] || fail "board-hook.bat on a read-only message: status $status, not 5"
[ "$(cat "$board/input.msg")" = $'Hi\r' ] || fail "board-hook.bat: the read-only message changed"
echo "ok   board-hook.bat: status 5 for a read-only message, which stays"

status=$(hook 'C:\no-such-board' "$program")
[ "$status" = 3 ] || fail "board-hook.bat for a missing board: status $status, not 3"
hook_said "board-hook.bat: cannot change to the board's directory C:\\no-such-board (it is not there, or this account may not enter it): set BOARD in this file to the board's working directory"
[ ! -s "$unpacked/out" ] || fail "board-hook.bat for a missing board ran Huemark"
[ "$(cat "$board/input.msg")" = $'Hi\r' ] || fail "board-hook.bat for a missing board: the message changed"
echo "ok   board-hook.bat: status 3 and a line for a board directory that is not there"

status=$(hook "$board_w" 'C:\no-such-folder\huemark.exe')
[ "$status" = 3 ] || fail "board-hook.bat for a missing program: status $status, not 3"
hook_said 'board-hook.bat: there is no program C:\no-such-folder\huemark.exe: set HUEMARK in this file to the path of huemark.exe'
[ "$(cat "$board/input.msg")" = $'Hi\r' ] || fail "board-hook.bat for a missing program: the message changed"
echo "ok   board-hook.bat: status 3 and a line for a program that is not there"
