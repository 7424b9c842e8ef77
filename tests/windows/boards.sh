#!/usr/bin/env bash
# Runs huemark.exe under Wine and the Linux huemark on the same boards, each
# as its board would call it (Windows with "\" paths and ";" lists, Linux
# with "/" and ":"), and compares what each run leaves: its standard output,
# its exit status and every file of the board, byte for byte.
#   tests/windows/boards.sh LINUX_HUEMARK WINDOWS_HUEMARK_EXE
# Wine's environment (WINEPREFIX, a running server) comes from the caller.
set -euo pipefail
linux=$1
windows=$2
work=$(mktemp -d)
drive_d="$WINEPREFIX/dosdevices/d:"
# A second drive for the Windows runs, on another filesystem when it can be.
other=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work" "$other"; rm -f "$drive_d"' EXIT
ln -sfn "$other" "$drive_d"
failures=0
cases=0

# The board every case starts from: one tagline, so the pick is certain.
make_board() {
  local dir=$1
  mkdir -p "$dir/tags" "$dir/sub"
  printf '0\r\n5\r\ntags\r\n' >"$dir/settings.txt"
  printf 'Only tagline\r\n' >"$dir/tags/Taglines.Txt"
  printf '1\r\nSYSOP\r\nJane Caller\r\n' >"$dir/chain.txt"
  printf 'Hi |14you\r\n[ok] |3x |99 |1\r\n' >"$dir/input.msg"
}

# Everything a run left: each file's name and bytes, in name order. The
# settings file is left out: each platform spells its list its own way.
snapshot() {
  (cd "$1" && find . -type f ! -name settings.txt | LC_ALL=C sort | while read -r f; do
    printf '%s ' "$f"
    od -An -c "$f" | tr -s ' \n' ' '
    echo
  done)
}

# run_case NAME SETUP "LINUX ARGS" "WINDOWS ARGS" [STDIN]
# SETUP is a function given the board directory, the platform (linux or
# windows) and the second-drive directory; the arguments are split at
# blanks.
run_case() {
  local name=$1 setup=$2 linux_args=$3 windows_args=$4 input=${5-}
  cases=$((cases + 1))
  local l="$work/$name.linux" w="$work/$name.windows"
  local l_other="$work/$name.linux-other" w_other="$other/$name"
  mkdir -p "$l_other" "$w_other"
  make_board "$l"
  make_board "$w"
  "$setup" "$l" linux "$l_other"
  "$setup" "$w" windows "$w_other"
  local l_status=0 w_status=0
  # shellcheck disable=SC2086
  (cd "$l" && printf '%b' "$input" | env -i PATH=/usr/bin:/bin ${CASE_ENV-} "$linux" $linux_args \
    >"$work/$name.linux.out") || l_status=$?
  # shellcheck disable=SC2086
  (cd "$w" && printf '%b' "$input" | env ${CASE_ENV-} wine "$windows" $windows_args \
    >"$work/$name.windows.out") || w_status=$?
  local ok=1
  [ "$l_status" = "$w_status" ] || { echo "$name: status $l_status on Linux, $w_status on Windows"; ok=0; }
  if ! cmp -s "$work/$name.linux.out" "$work/$name.windows.out"; then
    echo "$name: standard output differs; on Linux, then on Windows:"
    cat -v "$work/$name.linux.out" "$work/$name.windows.out" | head -n 40
    ok=0
  fi
  [ "$(snapshot "$l")" = "$(snapshot "$w")" ] || { echo "$name: the board's files differ"; ok=0; }
  [ "$(snapshot "$l_other")" = "$(snapshot "$w_other")" ] ||
    { echo "$name: the other drive's files differ"; ok=0; }
  if [ $ok = 1 ]; then
    echo "ok   $name (status $l_status)"
  else
    failures=$((failures + 1))
    echo "FAIL $name"
  fi
}

plain() { :; }
# The tag directory as this platform spells a list.
tag_list() {
  local dir=$1 platform=$2 list=$3
  [ "$platform" = windows ] && list=${list//:/;}
  printf '0\r\n5\r\n%s\r\n' "$list" >"$dir/settings.txt"
}
message_in_sub() { mv "$1/input.msg" "$1/sub/input.msg"; }
list_of_dirs() { tag_list "$1" "$2" "nowhere:tags"; }
upper_case_files() {
  mv "$1/tags/Taglines.Txt" "$1/tags/TAGLINES.TXT"
  mv "$1/chain.txt" "$1/CHAIN.TXT"
}
instance_two() { printf '1\r\n2\r\nSecond node\r\n' >"$1/chain.002"; }
no_taglines() { rm "$1/tags/Taglines.Txt"; }
read_only_message() { chmod 444 "$1/input.msg"; }
odd_message() {
  {
    printf '|01a|02b|1 |1x|15\f[[]]\r\r\n\n'
    head -c 300 /dev/zero | tr '\0' 'L'
    printf '\r\nafter\x1ahidden\r\n'
  } >"$1/input.msg"
}
drive_entry() {
  # Windows finds the taglines through the entry "D:", the current
  # directory of drive D (its root here); Linux through the directory.
  if [ "$2" = windows ]; then
    mv "$1/tags/Taglines.Txt" "$other/Taglines.Txt"
    printf '0\r\n5\r\nnowhere;D:\r\n' >"$1/settings.txt"
  else
    mkdir -p "$work/linux-d"
    mv "$1/tags/Taglines.Txt" "$work/linux-d/Taglines.Txt"
    tag_list "$1" linux "nowhere:$work/linux-d"
  fi
}
message_elsewhere() { mv "$1/input.msg" "$3/input.msg"; }

run_case basic plain "input.msg settings.txt" "input.msg settings.txt"
run_case subdirectory message_in_sub "sub/input.msg settings.txt" 'sub\input.msg settings.txt'
run_case tag-list list_of_dirs "input.msg settings.txt" "input.msg settings.txt"
run_case upper-case upper_case_files "input.msg settings.txt" "input.msg settings.txt"
CASE_ENV=WWIV_INSTANCE=2 run_case instance-two instance_two "input.msg settings.txt" \
  "input.msg settings.txt"
run_case no-arguments plain "" ""
run_case not-a-message plain "chain.txt settings.txt" "chain.txt settings.txt"
run_case no-settings plain "input.msg missing.txt" "input.msg missing.txt"
run_case settings-from-stdin plain "input.msg" "input.msg" '0\r\n5\r\ntags\r\n'
run_case no-taglines no_taglines "input.msg settings.txt" "input.msg settings.txt" '\r\n'
run_case odd-message odd_message "input.msg settings.txt" "input.msg settings.txt"
run_case drive-entry drive_entry "input.msg settings.txt" "input.msg settings.txt"
run_case other-drive message_elsewhere "$work/other-drive.linux-other/input.msg settings.txt" \
  'D:\other-drive\input.msg settings.txt'
# Wine, run as root, lets root write over a read-only file; the program
# checks the attribute itself, so the outcome is the board's either way.
run_case read-only read_only_message "input.msg settings.txt" "input.msg settings.txt"

echo "$((cases - failures)) of $cases boards the same on Windows and Linux"
[ $failures -eq 0 ]
