#!/usr/bin/env bash
# One version everywhere: the project's version (CMake's project(VERSION))
# must be the one that
#   - huemark's banner names (run as the board runs it, in a scratch board
#     whose settings file is missing, so that it stops after the banner);
#   - huemark-view --version (and every other companion program's) prints;
#   - CPack gives the Debian package and the Windows ZIP (CPackConfig.cmake);
#   - the newest entry of CHANGELOG.md carries;
#   - every man page in doc/ names in its title line.
# The .deb itself is checked by package_test.sh, the Windows programs'
# resources, the ZIP's name and huemark.exe's banner by scripts/test-windows.
#
# usage: version_test.sh VERSION SOURCE_DIR CPACK_CONFIG HUEMARK [COMPANION...]
set -euo pipefail
export LC_ALL=C

[ $# -ge 4 ] || { echo "usage: $0 VERSION SOURCE_DIR CPACK_CONFIG HUEMARK [COMPANION...]" >&2; exit 2; }
version=$1 source=$2 cpack_config=$3
huemark=$(cd "$(dirname "$4")" && pwd)/$(basename "$4")
shift 4

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d "${TMPDIR:-/tmp}/huemark-version.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The banner. No settings file: the run ends with the failure line after it.
printf 'm\r\n' >"$work/input.msg"
(cd "$work" && "$huemark" input.msg missing-settings.txt) >"$work/out" 2>&1 </dev/null || true
want_banner=$(printf '\0039Huemark \0037%s\0032 pipe colours for your board\r' "$version")
banner=$(head -1 "$work/out")
[ "$banner" = "$want_banner" ] \
  || fail "huemark's banner is '$(printf %s "$banner" | cat -v)', not '$(printf %s "$want_banner" | cat -v)'"

for program in "$@"; do
  name=$(basename "$program")
  got=$("$program" --version 2>&1 </dev/null) || fail "$name --version ended with status $?"
  [ "$got" = "$name $version" ] || fail "$name --version printed '$got', not '$name $version'"
done

for var in CPACK_PACKAGE_VERSION CPACK_PACKAGE_FILE_NAME CPACK_SOURCE_PACKAGE_FILE_NAME; do
  value=$(sed -n "s/^set($var \"\\(.*\\)\")\$/\\1/p" "$cpack_config")
  case $var in
    CPACK_PACKAGE_VERSION) [ "$value" = "$version" ] || fail "$var is '$value', not $version" ;;
    *) case $value in
         *-"$version"|*-"$version"-*) ;;
         *) fail "$var '$value' does not name $version" ;;
       esac ;;
  esac
done

newest=$(sed -n 's/^## \([^ ]*\) (.*/\1/p' "$source/CHANGELOG.md" | head -1)
[ "$newest" = "$version" ] || fail "the newest entry of CHANGELOG.md is '$newest', not $version"

pages=0
for page in "$source"/doc/*.[1-8]; do
  [ -e "$page" ] || continue
  pages=$((pages + 1))
  title=$(grep -m1 '^\.TH ' "$page" || true)
  case $title in
    *"\"huemark $version\""*) ;;
    *) fail "$(basename "$page") has the title line '$title', not one naming \"huemark $version\"" ;;
  esac
done
[ $pages -gt 0 ] || fail "no man page in $source/doc"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "huemark, $# companion program(s), CPack, CHANGELOG.md and $pages man page(s) all say $version"
