#!/usr/bin/env bash
# Linux nodes and huemark.exe under Wine on one board take turns on one
# lock: the Linux program's open-file lock of the first byte of
# Huemark.lck, and the LockFileEx of that byte that Wine's server holds
# as a POSIX byte-range lock. Each way round, a run of one kind is stopped
# (SIGSTOP) while it holds the lock, shown in /proc/locks; a run of the
# other kind then waits the minute out and ends with 5, its message
# untouched; the stopped run, let go on, finishes with its own text.
#   tests/windows/lock.sh LINUX_HUEMARK WINDOWS_HUEMARK_EXE
# Wine's environment (WINEPREFIX, a running server) comes from the caller.
set -euo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0

board() {
  mkdir -p "$1"
  printf '7\r\n3\r\n.\r\n' >"$1/settings.txt"
  printf 'Only tagline\r\n' >"$1/Taglines.Txt"
}
# A message of `mib` MiB at `path`, and its text as a run alone makes it.
message() {
  local path=$1 mib=$2
  head -c $((mib * 1024 * 1024)) < <(yes $'Line of the |14holder [and] more\r') >"$path"
  local alone=$path.alone
  board "$alone"
  cp "$path" "$alone/input.msg"
  (cd "$alone" && "$linux" input.msg settings.txt </dev/null >/dev/null)
  mv "$alone/input.msg" "$path.own"
  rm -rf "$alone"
}
# True while some process holds a byte-range lock of the file's first byte.
locked() {
  local inode
  inode=$(stat -c %i "$1" 2>/dev/null) || return 1
  grep -Eq "(POSIX|OFDLCK) +ADVISORY +WRITE +[-0-9]+ +[0-9a-f]+:[0-9a-f]+:$inode +0 +0\$" /proc/locks
}
# A run in `dir` of message `name`; each replaces the shell it runs in, so
# it is started in the background or in a subshell, and the pid of a run
# in the background is the program's own.
run_linux() { cd "$1" && exec "$linux" "$2" settings.txt </dev/null >"$1/$2.out" 2>&1; }
run_windows() { cd "$1" && exec wine "$windows" "$2" settings.txt </dev/null >"$1/$2.out" 2>&1; }

# case NAME HOLDER WAITER: HOLDER (linux or windows) holds, WAITER waits.
lock_case() {
  local name=$1 holder=$2 waiter=$3 dir="$work/$1"
  local problems=()
  # Run in the background: what it started is ended on any exit of its own.
  trap 'for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done' EXIT
  board "$dir"
  message "$dir/held.input.msg" 64
  printf 'Waiting |14node\r\n' >"$dir/waits.input.msg"
  local tries stopped=""
  for tries in 1 2 3 4 5; do
    rm -f "$dir/Tempmsg.\$\$\$"
    head -c $((64 * 1024 * 1024)) < <(yes $'Line of the |14holder [and] more\r') >"$dir/held.input.msg"
    "run_$holder" "$dir" held.input.msg &
    local launcher=$!
    pids+=("$launcher")
    # Wine runs the Windows program in the process it was started as.
    local pid=$launcher
    while kill -0 "$launcher" 2>/dev/null && ! locked "$dir/Huemark.lck"; do :; done
    if kill -STOP "$pid" 2>/dev/null && locked "$dir/Huemark.lck"; then
      stopped=$pid
      pids+=("$pid")
      break
    fi
    # It finished first: again.
    kill -CONT "$pid" 2>/dev/null || true
    wait "$launcher" || true
  done
  if [ -z "$stopped" ]; then
    echo "FAIL $name: the $holder run was never caught holding the lock"
    failures=$((failures + 1))
    return
  fi
  local status=0
  ("run_$waiter" "$dir" waits.input.msg) || status=$?
  [ "$status" -eq 5 ] || problems+=("the $waiter run ended $status, not 5")
  grep -q 'Another node held the working directory too long.' "$dir/waits.input.msg.out" ||
    problems+=("the $waiter run did not say why")
  [ "$(cat "$dir/waits.input.msg")" = "$(printf 'Waiting |14node\r\n')" ] ||
    problems+=("the waiting run's message changed")
  kill -CONT "$stopped"
  status=0
  wait "$launcher" || status=$?
  [ "$status" -eq 0 ] || problems+=("the $holder holder ended $status")
  cmp -s "$dir/held.input.msg" "$dir/held.input.msg.own" ||
    problems+=("the holder's message is not its own text")
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok   $name"
  else
    failures=$((failures + 1))
    echo "FAIL $name: ${problems[*]}"
  fi
}

# Side by side: each waits its minute.
lock_case linux-holds-windows-waits linux windows >"$work/1.log" 2>"$work/1.err" &
first=$!
lock_case windows-holds-linux-waits windows linux >"$work/2.log" 2>"$work/2.err" &
second=$!
pids+=("$first" "$second")
wait "$first" || true
wait "$second" || true
cat "$work/1.log" "$work/2.log"
passed=$(cat "$work/1.log" "$work/2.log" | grep -c '^ok' || true)
if [ "$passed" -ne 2 ]; then
  echo "what the cases said on their way:"
  cat "$work/1.err" "$work/2.err"
fi
echo "$passed of 2 cases: Linux and Windows runs kept each other out"
[ "$passed" -eq 2 ]
