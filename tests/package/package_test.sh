#!/usr/bin/env bash
# The Debian package, end to end:
#   1. cpack -G DEB in the given build tree, into a scratch directory;
#   2. the package's control fields and file list (dpkg-deb -f, dpkg-deb -c);
#   3. the package unpacked into a scratch root (dpkg-deb -x), and the
#      huemark in it run on a copy of the example board it carries;
#   4. lintian --pedantic on the package, when lintian is installed: no
#      error, no warning and no hardening tag may be left;
#   5. as root, when HUEMARK_PACKAGE_DPKG=1 or CI=true: dpkg -i, a run of
#      /usr/bin/huemark, dpkg -r, and nothing of the package left behind.
# Exits 77 (the test's skip code) when the Debian packaging tools are missing.
#
# usage: package_test.sh CPACK BUILD_DIR CONFIG EXAMPLE_DIR HAS_VIEW VERSION LICENSE
#   VERSION is the project's version, LICENSE the licence file of the sources.
set -euo pipefail
export LC_ALL=C

skip=77
usage="usage: $0 CPACK BUILD_DIR CONFIG EXAMPLE_DIR HAS_VIEW VERSION LICENSE"
[ $# -eq 7 ] || { echo "$usage" >&2; exit 2; }
cpack=$1 build=$2 config=$3 example=$4 has_view=$5 version=$6 license=$7

for tool in dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev file:file; do
  if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
    echo "SKIP: ${tool%%:*} not found; install the Debian package ${tool#*:} (scripts/install-deps test)"
    exit $skip
  fi
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
die() { echo "FAIL: $*"; exit 1; }
# Whether file $1 holds the bytes $2 anywhere ($2 has no line end).
has_bytes() { grep -q -a -F -e "$2" -- "$1"; }
C3=$'\x03' ESC=$'\x1b' CR=$'\r'

work=$(mktemp -d "${TMPDIR:-/tmp}/huemark-package.XXXXXX")
# Present while this test has the package installed with dpkg, so that a run
# killed in between (a time-out) is recognised and cleaned up by the next.
marker=/var/tmp/huemark-package-test.installed
installed_here=0
cleanup() {
  if [ $installed_here -eq 1 ]; then
    echo "removing the package this test installed"
    dpkg -r huemark >/dev/null 2>&1 && rm -f "$marker"
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Runs huemark $1 in board directory $2 the way the board does, with a
# plain environment; leaves its output in $2.out and its status in $2.status.
run_board() {
  local program=$1 board=$2 status=0
  (cd "$board" && env -i PATH=/usr/bin:/bin "$program" input.msg settings.txt) \
    >"$board.out" 2>"$board.err" </dev/null || status=$?
  echo "$status" >"$board.status"
}

# Checks the board in $1 after run_board: status 0, the message colourised
# and framed, no temporary file left, the caller thanked by name.
check_board() {
  local board=$1 what=$2
  local status
  status=$(cat "$board.status")
  if [ "$status" != 0 ]; then
    fail "$what: exit status $status, not 0; it printed:"
    cat -v "$board.out" "$board.err"
    return
  fi
  has_bytes "$board/input.msg" "${C3}3<${C3}7[" \
    || fail "$what: the message has no framed tagline (bytes 3 '3' '<' 3 '7' '[')"
  has_bytes "$board/input.msg" "${ESC}[0;1;33mwelcome" \
    || fail "$what: |14 was not turned into ESC[0;1;33m"
  has_bytes "$board/input.msg" '|14' && fail "$what: a pipe code is still in the message"
  [ -e "$board/Tempmsg.\$\$\$" ] && fail "$what: Tempmsg.\$\$\$ was left behind"
  has_bytes "$board.out" "${C3}7Thanks${C3}2 Marty Caller${C3}7...$CR" \
    || { fail "$what: no thanks line naming the caller; it printed:"; cat -v "$board.out"; }
}

# --- 1. the package ---------------------------------------------------------
[ -f "$build/CPackConfig.cmake" ] || die "$build/CPackConfig.cmake is missing: is cmake/install.cmake included?"
out="$work/out"
cpack_args=(-G DEB --config "$build/CPackConfig.cmake" -B "$out")
[ -n "$config" ] && cpack_args+=(-C "$config")
if ! (cd "$build" && "$cpack" "${cpack_args[@]}") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  die "cpack -G DEB failed in $build"
fi
shopt -s nullglob
debs=("$out"/*.deb)
shopt -u nullglob
[ ${#debs[@]} -eq 1 ] || { cat "$work/cpack.log"; die "cpack made ${#debs[@]} .deb files, not 1"; }
deb=${debs[0]}
echo "package: $(basename "$deb")"
[ "$(basename "$deb")" = "huemark_${version}_$(dpkg --print-architecture).deb" ] \
  || fail "the package is named $(basename "$deb"), not for version $version"

# --- 2. control fields and contents ----------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = huemark ] || fail "Package is '$(field Package)', not huemark"
[ "$(field Maintainer)" = "Huemark developers <huemark@localhost>" ] \
  || fail "Maintainer is '$(field Maintainer)'"
[ "$(field Section)" = misc ] || fail "Section is '$(field Section)', not misc"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] \
  || fail "Architecture is '$(field Architecture)', not $(dpkg --print-architecture)"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not the project's $version"
[ -n "$(field Description)" ] || fail "no Description"
# Depends comes from dpkg-shlibdeps: without it the C and C++ libraries the
# programs need would be missing from the list.
depends=$(field Depends)
echo "Depends: $depends"
# The package names in it, without versions and alternatives.
depends_names=$(printf '%s\n' "$depends" | tr ',' '\n' | sed -e 's/[(|].*//' -e 's/[[:space:]]//g')
for lib in libc6 libstdc++6; do
  grep -qxF "$lib" <<<"$depends_names" || fail "Depends lacks $lib: '$depends'"
done

dpkg-deb -c "$deb" >"$work/contents" || die "dpkg-deb -c cannot read $deb"
# Entries as paths, with the kind and mode of each.
awk '{ print $1, $6 }' "$work/contents" >"$work/entries"
entry_mode() { awk -v p="$1" '$2 == p { print $1 }' "$work/entries"; }
expect_file() {
  local mode
  mode=$(entry_mode "$1")
  [ -n "$mode" ] || { fail "the package lacks $1"; return; }
  [ "$mode" = "$2" ] || fail "$1 has mode $mode, not $2"
}
expect_file ./usr/bin/huemark -rwxr-xr-x
if grep -q ' \./usr/share/man/man1/huemark\.1\.gz$' "$work/entries"; then
  expect_file ./usr/share/man/man1/huemark.1.gz -rw-r--r--
  man_page=usr/share/man/man1/huemark.1.gz
else
  expect_file ./usr/share/man/man1/huemark.1 -rw-r--r--
  man_page=usr/share/man/man1/huemark.1
fi
expect_file ./usr/share/doc/huemark/README.md -rw-r--r--
expect_file ./usr/share/doc/huemark/changelog.gz -rw-r--r--
expect_file ./usr/share/doc/huemark/copyright -rw-r--r--
expect_file ./usr/share/lintian/overrides/huemark -rw-r--r--
for f in input.msg settings.txt Taglines.Txt chain.txt "$example"/*; do
  expect_file "./usr/share/doc/huemark/examples/$(basename "$f")" -rw-r--r--
done
if [ "$has_view" = 1 ]; then
  expect_file ./usr/bin/huemark-view -rwxr-xr-x
  expect_file ./usr/bin/huemark-check -rwxr-xr-x
  for page in huemark-view huemark-check; do
    case $man_page in
      *.gz) expect_file "./usr/share/man/man1/$page.1.gz" -rw-r--r-- ;;
      *) expect_file "./usr/share/man/man1/$page.1" -rw-r--r-- ;;
    esac
  done
fi
# Everything under /usr: nothing installed to an absolute path of the build machine.
stray=$(awk '$2 != "./" && $2 !~ /^\.\/usr(\/|$)/ { print $2 }' "$work/entries")
[ -z "$stray" ] || fail "the package holds files outside /usr or from the build: $stray"

# --- 3. unpacked into a scratch root ----------------------------------------
root="$work/root"
dpkg-deb -x "$deb" "$root" || die "dpkg-deb -x failed"
for f in "$root/usr/share/doc/huemark/examples"/*; do
  cmp -s "$f" "$example/$(basename "$f")" \
    || fail "the packaged example $(basename "$f") differs from example/$(basename "$f")"
done
case $man_page in
  *.gz)
    gzip -t "$root/$man_page" || fail "$man_page is not a sound gzip file"
    gzip -dc "$root/$man_page" | grep -q '^\.TH HUEMARK 1' || fail "$man_page is not the huemark(1) page"
    ;;
  *) grep -q '^\.TH HUEMARK 1' "$root/$man_page" || fail "$man_page is not the huemark(1) page" ;;
esac

# The changelog: CHANGELOG.md in Debian's form, its newest entry the
# package's version.
changelog=$root/usr/share/doc/huemark/changelog.gz
if gzip -t "$changelog" 2>/dev/null; then
  first=$(gzip -dc "$changelog" | sed -n 1p)
  [ "$first" = "huemark ($version) unstable; urgency=medium" ] \
    || fail "the changelog begins '$first', not with an entry for $version"
  if command -v dpkg-parsechangelog >/dev/null 2>&1; then
    gzip -dc "$changelog" >"$work/changelog"
    parsed=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1) \
      || fail "dpkg-parsechangelog cannot read the changelog: $parsed"
    [ "$parsed" = "$version" ] || fail "dpkg-parsechangelog reads version '$parsed', not $version"
  else
    echo "dpkg-parsechangelog not installed (Debian: dpkg-dev): the changelog is not read with it"
  fi
else
  fail "usr/share/doc/huemark/changelog.gz is not a sound gzip file"
fi

# The copyright file: DEP-5, with the licence of the sources word for word
# (the text after its copyright line, each line indented by a blank, empty
# lines as " .").
copyright=$root/usr/share/doc/huemark/copyright
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  || fail "the copyright file is not in the machine-readable format"
grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$license")" "$copyright" \
  || fail "the copyright file lacks the copyright line of $license"
sed -n '/^License: Expat$/,$p' "$copyright" | sed -e '1d' -e 's/^ //' -e 's/^\.$//' >"$work/license.got"
sed -e '1,/^Copyright (c) /d' "$license" | sed -e '1{/^$/d}' >"$work/license.want"
cmp -s "$work/license.got" "$work/license.want" || {
  fail "the copyright file's Expat text differs from $license:"
  diff "$work/license.want" "$work/license.got" || true
}

board="$work/board"
mkdir "$board"
cp "$root/usr/share/doc/huemark/examples"/* "$board"/
run_board "$root/usr/bin/huemark" "$board"
check_board "$board" "the unpacked usr/bin/huemark"

if [ "$has_view" = 1 ] && [ "$(cat "$board.status")" = 0 ]; then
  view_status=0
  "$root/usr/bin/huemark-view" "$board/input.msg" >"$work/view.out" 2>&1 </dev/null || view_status=$?
  [ $view_status -eq 0 ] || fail "the unpacked huemark-view ended with status $view_status"
  grep -q -a -F welcome "$work/view.out" || fail "huemark-view did not show the message"
  has_bytes "$work/view.out" "$C3" && fail "huemark-view left host colour codes unrendered"
  view_status=0
  "$root/usr/bin/huemark-view" --html "$board/input.msg" >"$work/view.html" 2>&1 </dev/null || view_status=$?
  [ $view_status -eq 0 ] || fail "huemark-view --html ended with status $view_status"
  grep -q -a -F welcome "$work/view.html" || fail "huemark-view --html did not show the message"
  grep -q -a -i '<html\|<pre\|<span' "$work/view.html" || fail "huemark-view --html wrote no HTML"
fi

if [ "$has_view" = 1 ]; then
  # The check on a fresh copy of the example board: nothing wrong, and
  # nothing written.
  check_board_dir="$work/check-board"
  mkdir "$check_board_dir"
  cp "$root/usr/share/doc/huemark/examples"/* "$check_board_dir"/
  before=$(cd "$check_board_dir" && ls -l --time-style=full-iso && stat -c %y . && cat -- *)
  check_status=0
  (cd "$check_board_dir" && env -i "$root/usr/bin/huemark-check" settings.txt input.msg) \
    >"$work/check.out" 2>&1 </dev/null || check_status=$?
  [ $check_status -eq 0 ] || { fail "the unpacked huemark-check ended with status $check_status:"; cat -v "$work/check.out"; }
  grep -q -a '^No problems found' "$work/check.out" || fail "huemark-check found problems on the example board"
  after=$(cd "$check_board_dir" && ls -l --time-style=full-iso && stat -c %y . && cat -- *)
  [ "$before" = "$after" ] || fail "huemark-check changed the example board"
fi

# --- 4. lintian -------------------------------------------------------------
# Every tag but the overridden ones, information included; E: and W: lines
# and hardening tags fail the test, the rest is shown.
if command -v lintian >/dev/null 2>&1; then
  lintian_status=0
  # Lintian leaves its databases (mldbm-elf-*) in TMPDIR: keep them in the
  # work directory, which is removed on exit.
  mkdir "$work/lintian-tmp"
  TMPDIR="$work/lintian-tmp" lintian --pedantic --display-info --tag-display-limit 0 "$deb" \
    >"$work/lintian.out" 2>"$work/lintian.err" || lintian_status=$?
  if grep -qv '^running with root privileges is not recommended!$' "$work/lintian.err"; then
    cat "$work/lintian.err"
  fi
  echo "lintian --pedantic --display-info: $(wc -l <"$work/lintian.out") tag(s)"
  cat "$work/lintian.out"
  grep -E '^[EW]: ' "$work/lintian.out" >"$work/lintian.bad" || true
  grep -E '^[A-Z]: [^ ]+ hardening-' "$work/lintian.out" >>"$work/lintian.bad" || true
  [ -s "$work/lintian.bad" ] && fail "lintian reports $(sort -u "$work/lintian.bad" | wc -l) error, warning or hardening tag(s)"
  # Lintian's own status: 0, or 1 when it reports tags of a failing level;
  # anything else is lintian failing to run.
  [ $lintian_status -le 1 ] || fail "lintian itself failed (status $lintian_status)"
else
  echo "lintian not installed (Debian: lintian): the package is not checked with it"
fi

# --- 5. installed for real with dpkg -----------------------------------------
if [ "$(id -u)" -eq 0 ] && { [ "${HUEMARK_PACKAGE_DPKG:-}" = 1 ] || [ "${CI:-}" = true ]; }; then
  if [ -e "$marker" ] && dpkg-query -W huemark >/dev/null 2>&1; then
    echo "removing the package an interrupted run of this test left installed"
    dpkg -r huemark >/dev/null 2>&1 || fail "dpkg -r of the leftover package failed"
  fi
  rm -f "$marker"
  if ! command -v dpkg >/dev/null 2>&1; then
    fail "dpkg is missing, so the package cannot be installed"
  elif dpkg-query -W -f='${db:Status-Status}' huemark 2>/dev/null | grep -q '^installed$'; then
    echo "NOTE: huemark is already installed on this machine; dpkg -i / dpkg -r left out so as not to remove it"
  else
    echo "dpkg -i $(basename "$deb")"
    : >"$marker"
    installed_here=1
    if ! dpkg -i "$deb" >"$work/dpkg-i.log" 2>&1; then
      cat "$work/dpkg-i.log"
      fail "dpkg -i failed"
    else
      dpkg -L huemark | while read -r path; do
        [ -e "$path" ] && [ ! -d "$path" ] && echo "$path"
      done >"$work/installed" || true
      grep -qx /usr/bin/huemark "$work/installed" || fail "dpkg -L does not list /usr/bin/huemark"
      [ -x /usr/bin/huemark ] || fail "/usr/bin/huemark is not there after dpkg -i"

      sysboard="$work/sysboard"
      mkdir "$sysboard"
      cp "$root/usr/share/doc/huemark/examples"/* "$sysboard"/
      run_board /usr/bin/huemark "$sysboard"
      check_board "$sysboard" "the installed /usr/bin/huemark"

      echo "dpkg -r huemark"
      if ! dpkg -r huemark >"$work/dpkg-r.log" 2>&1; then
        cat "$work/dpkg-r.log"
        fail "dpkg -r huemark failed"
      else
        installed_here=0
        rm -f "$marker"
        [ -e /usr/bin/huemark ] && fail "/usr/bin/huemark is still there after dpkg -r"
        while read -r path; do
          [ -e "$path" ] && fail "$path is still there after dpkg -r"
        done <"$work/installed"
        [ -d /usr/share/doc/huemark ] && fail "/usr/share/doc/huemark is still there after dpkg -r"
        state=$(dpkg-query -W -f='${db:Status-Status}' huemark 2>/dev/null || true)
        [ "$state" = installed ] && fail "dpkg still counts huemark as installed"
      fi
    fi
  fi
else
  echo "dpkg -i / dpkg -r left out (they run as root with HUEMARK_PACKAGE_DPKG=1 or CI=true)"
fi

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package checks passed"
