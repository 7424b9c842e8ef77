#!/usr/bin/env bash
# What each Windows program says it is, and how it is built, read from the
# .exe itself with the MinGW-w64 tools:
#   - its version resource (decompiled by windres): the numeric FILEVERSION
#     and PRODUCTVERSION and the strings ProductName "Huemark", FileVersion
#     and ProductVersion the project's version, OriginalFilename the file's
#     name, a FileDescription, LegalCopyright the licence's copyright line
#     and the MIT License; what Windows shows in the file's properties;
#   - its hardening (objdump -p, -h, -t): ASLR with high-entropy addresses
#     (DYNAMIC_BASE, HIGH_ENTROPY_VA, and the .reloc section it needs), DEP
#     (NX_COMPAT), the stack protector's check inside the program, and no
#     DLL of the compiler's runtime (libssp, libstdc++, libgcc, winpthread).
#
# usage: programs.sh OBJDUMP WINDRES VERSION COPYRIGHT HARDENED PROGRAM.exe...
#   HARDENED is ON for a hardened build (the default), OFF to leave out its
#   checks (-DHUEMARK_HARDENING=OFF).
set -euo pipefail
export LC_ALL=C

[ $# -ge 6 ] || { echo "usage: $0 OBJDUMP WINDRES VERSION COPYRIGHT HARDENED PROGRAM.exe..." >&2; exit 2; }
objdump=$1 windres=$2 version=$3 copyright=$4 hardened=$5
shift 5

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# has TEXT PATTERN: whether TEXT holds a line matching the extended PATTERN.
has() { grep -Eq -- "$2" <<<"$1"; }
# value RC NAME: the string NAME of the decompiled resource RC.
value() { sed -n "s/^ *VALUE \"$2\", \"\\(.*\\)\"\$/\\1/p" <<<"$1"; }

IFS=. read -r major minor patch _ <<<"$version"
numbers="${major:-0}, ${minor:-0}, ${patch:-0}, 0"

for program in "$@"; do
  name=$(basename "$program")
  rc=$("$windres" -i "$program" -J coff -O rc 2>&1) || { fail "$name: windres cannot read its resources: $rc"; continue; }
  has "$rc" '^[0-9]+ VERSIONINFO$' || { fail "$name has no version resource"; continue; }
  has "$rc" "^ FILEVERSION $numbers\$" || fail "$name: FILEVERSION is not $numbers"
  has "$rc" "^ PRODUCTVERSION $numbers\$" || fail "$name: PRODUCTVERSION is not $numbers"
  for field in ProductName:Huemark FileVersion:"$version" ProductVersion:"$version" \
               OriginalFilename:"$name" InternalName:"${name%.exe}"; do
    got=$(value "$rc" "${field%%:*}")
    [ "$got" = "${field#*:}" ] || fail "$name: ${field%%:*} is '$got', not '${field#*:}'"
  done
  [ -n "$(value "$rc" FileDescription)" ] || fail "$name has no FileDescription"
  legal=$(value "$rc" LegalCopyright)
  case $legal in
    "$copyright"*"MIT License"*) ;;
    *) fail "$name: LegalCopyright is '$legal', not '$copyright' and the MIT License" ;;
  esac

  [ "$hardened" = ON ] || continue
  headers=$("$objdump" -p "$program") sections=$("$objdump" -h "$program")
  symbols=$("$objdump" -t "$program")
  for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
    has "$headers" "^[[:space:]]+$flag\$" || fail "$name lacks $flag in its DllCharacteristics"
  done
  has "$sections" ' \.reloc ' || fail "$name has no .reloc section: Windows cannot move it (ASLR)"
  has "$symbols" ' __stack_chk_fail$' || fail "$name has no stack protector check of its own (-fstack-protector-strong, libssp linked in)"
  runtime=$(sed -n 's/^[[:space:]]*DLL Name: \(lib.*\)/\1/p' <<<"$headers")
  [ -z "$runtime" ] || fail "$name needs the DLLs $(echo $runtime): the runtime must be linked in"
done

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "$# program(s): version $version in the resource"
[ "$hardened" = ON ] && echo "and hardened: ASLR, high-entropy VA, DEP, stack protector, the runtime linked in"
exit 0
