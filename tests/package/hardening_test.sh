#!/usr/bin/env bash
# The programs are built hardened, as the distribution builds its own:
#   - each is a position-independent executable (PIE) bound at start-up
#     (BIND_NOW) with its relocations read-only afterwards (GNU_RELRO), and
#     calls the stack protector's check;
#   - where dpkg-buildflags is installed, every hardening flag it gives for
#     Debian's own packages (DEB_BUILD_MAINT_OPTIONS=hardening=+all) is
#     among the build's, so that a flag the distribution adds is not missed.
# The Debian package is also checked with lintian (package_test.sh).
#
# usage: hardening_test.sh "COMPILE_FLAGS" "LINK_FLAGS" PROGRAM...
#   COMPILE_FLAGS and LINK_FLAGS are the build's hardening flags, each list
#   separated by blanks.
set -euo pipefail
export LC_ALL=C

[ $# -ge 3 ] || { echo "usage: $0 COMPILE_FLAGS LINK_FLAGS PROGRAM..." >&2; exit 2; }
compile_flags=$1 link_flags=$2
shift 2
command -v readelf >/dev/null 2>&1 || { echo "SKIP: readelf not found (Debian: binutils)"; exit 77; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# has TEXT PATTERN: whether TEXT holds a line matching the extended PATTERN.
has() { grep -Eq -- "$2" <<<"$1"; }
for program in "$@"; do
  name=$(basename "$program")
  header=$(readelf -h "$program") dynamic=$(readelf -d "$program")
  segments=$(readelf -lW "$program") symbols=$(readelf --dyn-syms -W "$program")
  has "$header" 'Type: *DYN' || fail "$name is not position-independent (ELF type is not DYN)"
  has "$dynamic" 'FLAGS_1.*PIE' || fail "$name lacks the PIE flag"
  has "$dynamic" 'FLAGS_1.* NOW|\(BIND_NOW\)' || fail "$name is not bound at start-up (-z now)"
  has "$segments" 'GNU_RELRO' || fail "$name has no read-only relocations segment (-z relro)"
  has "$symbols" ' __stack_chk_fail' \
    || fail "$name does not call the stack protector's check (-fstack-protector-strong)"
done

if command -v dpkg-buildflags >/dev/null 2>&1; then
  ours=" $compile_flags $link_flags "
  for var in CPPFLAGS CXXFLAGS LDFLAGS; do
    for flag in $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get $var); do
      case $flag in
        # Debugging, optimisation and reproducibility, not hardening: the
        # build type decides them.
        -g|-O*|-ffile-prefix-map=*|-fdebug-prefix-map=*|-Wdate-time) continue ;;
      esac
      case $ours in
        *" $flag "*) ;;
        *) fail "dpkg-buildflags' $var has $flag, which the build's hardening flags lack (cmake/hardening.cmake)" ;;
      esac
    done
  done
else
  echo "dpkg-buildflags not installed (Debian: dpkg-dev): the flags are not compared with it"
fi

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "$# program(s) hardened: PIE, BIND_NOW, RELRO, stack protector"
