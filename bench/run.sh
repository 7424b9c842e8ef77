#!/usr/bin/env bash
# Builds huemark for Release, makes realistic inputs on a tmpfs and measures
# huemark against cat and against itself, then prints a table of ratios.
# A second Release tree without the hardening flags (-DHUEMARK_HARDENING=OFF)
# gives the rows H1 to H3: what the hardening costs, measured in the same
# runs as the hardened program.
#   bench/run.sh
# Environment:
#   HUEMARK_BENCH_BUILD  the build directory (default build-bench-release)
#   HUEMARK_BENCH_PLAIN_BUILD  the one without hardening (default build-bench-plain)
#   HUEMARK_BENCH_TMP    where the inputs go (default /dev/shm); a tmpfs keeps
#                        the figures the program's own and not a disk's
#   HUEMARK_BENCH_QUICK  1 for fewer runs of everything (a rough look)
# Needs hyperfine, GNU time, valgrind and Google Benchmark; as root it
# installs what is missing, otherwise it names the packages.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${HUEMARK_BENCH_BUILD:-$top/build-bench-release}
plain_build=${HUEMARK_BENCH_PLAIN_BUILD:-$top/build-bench-plain}
tmp_base=${HUEMARK_BENCH_TMP:-/dev/shm}
quick=${HUEMARK_BENCH_QUICK:-0}

# --- tools -----------------------------------------------------------------
"$top/scripts/install-deps" bench

# --- build -----------------------------------------------------------------
echo "== building Release in $build"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHUEMARK_BENCH=ON \
  -DHUEMARK_TESTS=OFF >/dev/null
cmake --build "$build" --target huemark huemark_make_inputs huemark_micro_bench >/dev/null
echo "== building Release without hardening in $plain_build"
cmake -S "$top" -B "$plain_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHUEMARK_BENCH=ON \
  -DHUEMARK_TESTS=OFF -DHUEMARK_HARDENING=OFF >/dev/null
cmake --build "$plain_build" --target huemark huemark_micro_bench >/dev/null
huemark=$build/huemark
plain=$plain_build/huemark
plain_micro=$plain_build/bench/huemark_micro_bench
make_inputs=$build/bench/huemark_make_inputs
micro=$build/bench/huemark_micro_bench

# --- inputs ----------------------------------------------------------------
work=$(mktemp -d "$tmp_base/huemark-bench.XXXXXX")
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
trap 'exit 130' INT TERM
echo "== making inputs in $work"
"$make_inputs" message "$work/message-4k.txt" 4K &
"$make_inputs" message "$work/message-1m.txt" 1M &
"$make_inputs" message "$work/message-256m.txt" 256M &
"$make_inputs" message "$work/message-1g.txt" 1G &
"$make_inputs" dense "$work/dense-256m.txt" 256M &
"$make_inputs" taglines "$work/taglines-1k.txt" 1K &
"$make_inputs" taglines "$work/taglines-1g.txt" 1G &
"$make_inputs" line "$work/line-1g.txt" 1G &
wait
# Three boards, alike but for their taglines file: 1 KiB, 1 GiB of lines,
# and 1 GiB that is one line with no line break at all.
for board in small big line; do
  mkdir "$work/$board"
  "$make_inputs" board "$work/$board"
done
ln "$work/taglines-1k.txt" "$work/small/Taglines.Txt"
ln "$work/taglines-1g.txt" "$work/big/Taglines.Txt"
ln "$work/line-1g.txt" "$work/line/Taglines.Txt"

if [ "$quick" = 1 ]; then
  big_runs=4 small_runs=60 line_runs=10
else
  big_runs=12 small_runs=400 line_runs=40
fi

# measure OUT RUNS NAME COMMAND [NAME COMMAND...]: hyperfine with the options
# in hf_options, in two rounds of half the runs each, the commands in the
# order given and then the other way round, so that a change in the load of
# the machine while it runs weighs on all of them alike.
measure() {
  local out=$1 runs=$2
  shift 2
  local -a forward=() backward=()
  while [ $# -gt 0 ]; do
    forward+=(-n "$1" "$2")
    backward=(-n "$1" "$2" "${backward[@]}")
    shift 2
  done
  hyperfine --style basic "${hf_options[@]}" --runs $((runs / 2)) --export-json "$out.1.json" \
    "${forward[@]}"
  hyperfine --style basic "${hf_options[@]}" --runs $((runs - runs / 2)) \
    --export-json "$out.2.json" "${backward[@]}"
}
# median_of OUT NAME: the median of every run of NAME in both rounds, seconds.
median_of() {
  jq -s --arg name "$2" '[.[].results[] | select(.command == $name) | .times[]] | sort |
    if length % 2 == 1 then .[length / 2 | floor] else (.[length / 2 - 1] + .[length / 2]) / 2 end' \
    "$1.1.json" "$1.2.json"
}
# max_of OUT NAME: the slowest run of NAME in both rounds, seconds.
max_of() {
  jq -s --arg name "$2" '[.[].results[] | select(.command == $name) | .times[]] | max' \
    "$1.1.json" "$1.2.json"
}
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.9f", a - b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.2f ms", s * 1000 }'; }
meets() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "met" : "MISSED") }'; }

# --- (1) and (1d) a 256 MiB message, usual and dense with codes: huemark
# against cat, and (H1, H1d) against the same program built without the
# hardening flags. Each run gets a fresh message, copied in place by
# --prepare; cat pays the same copy, so all start from the same state of the
# directory.
# big_row RESULTS MESSAGE
big_row() {
  hf_options=(--warmup 1 --prepare "cp ../$2 input.msg")
  (cd "$work/small" && measure "$1" "$big_runs" \
    huemark "$huemark input.msg settings.txt" \
    cat 'cat input.msg > copy.msg' \
    plain "$plain input.msg settings.txt")
  rm -f "$work/small/copy.msg"
}
echo "== (1) 256 MiB message, huemark vs cat"
big_row "$work/big" message-256m.txt
big_huemark=$(median_of "$work/big" huemark)
big_cat=$(median_of "$work/big" cat)
big_plain=$(median_of "$work/big" plain)

echo "== (1d) 256 MiB dense message, huemark vs cat"
big_row "$work/dense" dense-256m.txt
dense_huemark=$(median_of "$work/dense" huemark)
dense_cat=$(median_of "$work/dense" cat)
dense_plain=$(median_of "$work/dense" plain)

# --- (2) peak memory for a 1 GiB message ------------------------------------
echo "== (2) peak resident memory, 1 GiB message"
rss() { # prints the peak RSS in KiB of the command run in the small board
  (cd "$work/small" && cp ../message-1g.txt input.msg &&
    /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null) && cat "$work/rss"
}
rss_huemark=$(rss "$huemark" input.msg settings.txt)
rss_cat=$(rss sh -c 'exec cat input.msg > copy.msg')
rm -f "$work/small/copy.msg"
echo "huemark ${rss_huemark} KiB, cat ${rss_cat} KiB"

# --- (3) a 4 KiB message: the whole process against cat ---------------------
# Both go through sh for cat's redirection, with no shell of hyperfine's own
# (-N); the time of a bare sh -c : is measured alongside and taken off both.
# The row 3b runs both with no shell at all, cat writing to /dev/null, and
# H3 the hardened program against the plain one in the same way.
echo "== (3) 4 KiB message, huemark vs cat"
hf_options=(-N --warmup 20 --prepare 'cp ../message-4k.txt input.msg')
(cd "$work/small" && measure "$work/small" "$small_runs" \
  sh "sh -c :" \
  huemark "sh -c 'exec $huemark input.msg settings.txt'" \
  cat "sh -c 'exec cat input.msg > copy.msg'" \
  huemark-direct "$huemark input.msg settings.txt" \
  cat-direct "cat input.msg" \
  plain-direct "$plain input.msg settings.txt")
rm -f "$work/small/copy.msg"
small_sh=$(median_of "$work/small" sh)
small_huemark=$(minus "$(median_of "$work/small" huemark)" "$small_sh")
small_cat=$(minus "$(median_of "$work/small" cat)" "$small_sh")
direct_huemark=$(median_of "$work/small" huemark-direct)
direct_cat=$(median_of "$work/small" cat-direct)
direct_plain=$(median_of "$work/small" plain-direct)

# --- (4) the tagline pick: a 1 GiB taglines file against a 1 KiB one --------
echo "== (4) whole run on a 4 KiB message, 1 GiB vs 1 KiB taglines file"
hf_options=(-N --warmup 20
  --prepare "sh -c 'cp $work/message-4k.txt $work/small/input.msg && cp $work/message-4k.txt $work/big/input.msg'")
measure "$work/pick" "$small_runs" \
  sh "sh -c :" \
  1k "sh -c 'cd $work/small && exec $huemark input.msg settings.txt'" \
  1g "sh -c 'cd $work/big && exec $huemark input.msg settings.txt'"
pick_sh=$(median_of "$work/pick" sh)
pick_small=$(minus "$(median_of "$work/pick" 1k)" "$pick_sh")
pick_big=$(minus "$(median_of "$work/pick" 1g)" "$pick_sh")

# --- (4l) a taglines file of one 1 GiB line ----------------------------------
# Each run starts at a random byte and walks back to the start of the file,
# so the runs differ: the median and the slowest are both shown.
echo "== (4l) whole run on a 4 KiB message, a 1 GiB taglines file of one line"
hf_options=(-N --warmup 2 --prepare "cp $work/message-4k.txt $work/line/input.msg")
measure "$work/line" "$line_runs" \
  line "sh -c 'cd $work/line && exec $huemark input.msg settings.txt'"
line_median=$(median_of "$work/line" line)
line_max=$(max_of "$work/line" line)

echo "== micro-benchmarks"
HUEMARK_BENCH_LARGE_TAGLINES=$work/taglines-1g.txt \
  HUEMARK_BENCH_ONE_LINE_TAGLINES=$work/line-1g.txt "$micro" \
  --benchmark_out="$work/micro.json" --benchmark_out_format=json \
  --benchmark_repetitions=$([ "$quick" = 1 ] && echo 1 || echo 7) \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
# The copy loop in memory, hardened and plain, in turns: H2.
echo "== micro-benchmark of the copy loop in memory, hardened and plain"
for round in 1 2 3; do
  for tree in hardened plain; do
    program=$micro
    [ $tree = plain ] && program=$plain_micro
    "$program" --benchmark_filter='^BM_CopyColourisedInMemory/1048576$' \
      --benchmark_out="$work/micro-$tree-$round.json" --benchmark_out_format=json \
      --benchmark_repetitions=$([ "$quick" = 1 ] && echo 1 || echo 5) \
      --benchmark_report_aggregates_only=true >/dev/null
  done
done
# The median of the repetitions, or the one run; of the file named last, or
# of the micro-benchmarks' run.
micro_field() {
  jq -r --arg name "$1" --arg field "$2" \
    '[.benchmarks[] | select(.run_name == $name and (.aggregate_name // "median") == "median")][0][$field]' \
    "${3:-$work/micro.json}"
}
# The median over the three rounds of a tree's copy loop in memory.
copy_in_memory() {
  for round in 1 2 3; do
    micro_field BM_CopyColourisedInMemory/1048576 bytes_per_second "$work/micro-$1-$round.json"
  done | sort -g | sed -n 2p
}
copy_hardened=$(copy_in_memory hardened)
copy_plain=$(copy_in_memory plain)
pick_micro_small=$(micro_field BM_PickTagline/small real_time)
pick_micro_big=$(micro_field BM_PickTagline/large real_time)
pick_micro_line=$(micro_field BM_PickTagline/one_line_farthest real_time)  # in ms
copy_micro=$(micro_field BM_CopyColourised/16777216 bytes_per_second)
copy_memory=$(micro_field BM_CopyColourisedInMemory/1048576 bytes_per_second)

# --- (5) instructions per message byte -------------------------------------
echo "== (5) instructions per message byte, 256 MiB message (callgrind)"
instructions() { # counts the instructions of the command run in the small board
  (cd "$work/small" && cp ../message-256m.txt input.msg &&
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/Collected :/ { print $NF }')
}
insn_huemark=$(instructions "$huemark" input.msg settings.txt)
insn_cat=$(instructions cat input.msg)
insn_plain=$(instructions "$plain" input.msg settings.txt)
msg_bytes=$(stat -c %s "$work/message-256m.txt")
# H4: the instructions of a whole run on the 4 KiB message, start-up included.
echo "== (H4) instructions of a whole run, 4 KiB message, hardened and plain (callgrind)"
small_instructions() {
  (cd "$work/small" && cp ../message-4k.txt input.msg &&
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/Collected :/ { print $NF }')
}
insn_small_huemark=$(small_instructions "$huemark" input.msg settings.txt)
insn_small_plain=$(small_instructions "$plain" input.msg settings.txt)
ipb_huemark=$(awk -v n="$insn_huemark" -v b="$msg_bytes" 'BEGIN { printf "%.2f", n / b }')
ipb_cat=$(awk -v n="$insn_cat" -v b="$msg_bytes" 'BEGIN { printf "%.3f", n / b }')

# --- table -----------------------------------------------------------------
r1=$(ratio "$big_huemark" "$big_cat")
r1d=$(ratio "$dense_huemark" "$dense_cat")
r3=$(ratio "$small_huemark" "$small_cat")
r3b=$(ratio "$direct_huemark" "$direct_cat")
r4=$(ratio "$pick_big" "$pick_small")
r4m=$(ratio "$pick_micro_big" "$pick_micro_small")
rh1=$(ratio "$big_huemark" "$big_plain")
rh1d=$(ratio "$dense_huemark" "$dense_plain")
rh3=$(ratio "$direct_huemark" "$direct_plain")
rh2=$(ratio "$copy_plain" "$copy_hardened")
rh4=$(ratio "$insn_small_huemark" "$insn_small_plain")
rh5=$(ratio "$insn_huemark" "$insn_plain")
rss_mib=$(awk -v k="$rss_huemark" 'BEGIN { printf "%.1f", k / 1024 }')
rss_cat_mib=$(awk -v k="$rss_cat" 'BEGIN { printf "%.1f", k / 1024 }')
gbs() { awk -v b="$1" 'BEGIN { printf "%.2f GB/s", b / 1e9 }'; }
echo
echo "Medians. Ratios are huemark over the reference; lower is better."
echo
echo "| # | comparison | huemark | reference | ratio | target | |"
echo "|---|---|---|---|---|---|---|"
echo "| 1 | 256 MiB message, wall time | $(ms "$big_huemark") | cat $(ms "$big_cat") | $r1 | <= 1.5 | $(meets "$r1" 1.5) |"
echo "| 1d | 256 MiB dense message (a code every 15 bytes), wall time | $(ms "$dense_huemark") | cat $(ms "$dense_cat") | $r1d | - | |"
echo "| 2 | 1 GiB message, peak RSS | $rss_mib MiB | cat $rss_cat_mib MiB | - | <= 8 MiB | $(meets "$rss_mib" 8) |"
echo "| 3 | 4 KiB message, whole process (sh taken off) | $(ms "$small_huemark") | cat $(ms "$small_cat") | $r3 | <= 1.5 | $(meets "$r3" 1.5) |"
echo "| 3b | 4 KiB message, no shell, cat to /dev/null | $(ms "$direct_huemark") | cat $(ms "$direct_cat") | $r3b | <= 1.5 | $(meets "$r3b" 1.5) |"
echo "| 4 | whole run, 1 GiB vs 1 KiB taglines | $(ms "$pick_big") | $(ms "$pick_small") | $r4 | <= 1.10 | $(meets "$r4" 1.10) |"
echo "| 4m | PickTagline micro, 1 GiB vs 1 KiB | $(printf %.0f "$pick_micro_big") ns | $(printf %.0f "$pick_micro_small") ns | $r4m | <= 1.10 | $(meets "$r4m" 1.10) |"
echo "| 4l | whole run, 1 GiB taglines file of one line: median, slowest | $(ms "$line_median"), $(ms "$line_max") | - | - | slowest < 1000 ms | $(meets "$line_max" 0.999999) |"
echo "| 4lm | PickTagline micro, 1 GiB line, from its farthest start | $(printf %.1f "$pick_micro_line") ms | - | - | < 1000 ms | $(meets "$pick_micro_line" 999.999) |"
echo "| 5 | instructions per message byte, 256 MiB | $ipb_huemark | cat $ipb_cat | - | - | |"
echo "| - | CopyColourised micro, 16 MiB message, file to file | $(gbs "$copy_micro") | - | - | - | |"
echo "| - | CopyColourised micro, 1 MiB message, memory to nowhere | $(gbs "$copy_memory") | - | - | - | |"
echo
echo "The hardening's cost: the hardened huemark against the same sources built"
echo "with -DHUEMARK_HARDENING=OFF, in the same runs (H2: time per byte, from the"
echo "throughput; H4 and H5 count instructions, which no load of the machine moves)."
echo
echo "| # | comparison | hardened | plain | ratio |"
echo "|---|---|---|---|---|"
echo "| H1 | 256 MiB message, wall time | $(ms "$big_huemark") | $(ms "$big_plain") | $rh1 |"
echo "| H1d | 256 MiB dense message, wall time | $(ms "$dense_huemark") | $(ms "$dense_plain") | $rh1d |"
echo "| H2 | CopyColourised micro, 1 MiB message, memory to nowhere | $(gbs "$copy_hardened") | $(gbs "$copy_plain") | $rh2 |"
echo "| H3 | 4 KiB message, whole process, no shell | $(ms "$direct_huemark") | $(ms "$direct_plain") | $rh3 |"
echo "| H4 | 4 KiB message, instructions of the whole process | $insn_small_huemark | $insn_small_plain | $rh4 |"
echo "| H5 | 256 MiB message, instructions per message byte | $(awk -v n="$insn_huemark" -v b="$msg_bytes" 'BEGIN { printf "%.3f", n / b }') | $(awk -v n="$insn_plain" -v b="$msg_bytes" 'BEGIN { printf "%.3f", n / b }') | $rh5 |"
