#!/usr/bin/env bash
# Tessal.scr is a Windows GUI program that imports Windows' own DLLs only (everything else
# is linked in), so one file installs it.
# Usage: tests/win32/scr_imports.sh OBJDUMP TESSAL.SCR
set -euo pipefail
objdump=$1 scr=$2
headers=$("$objdump" -p "$scr")
grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$headers" || { echo "$scr: not a GUI program" >&2; exit 1; }
system='^(kernel32|user32|gdi32|comdlg32|shell32|ole32|oleaut32|winmm|msvcrt|advapi32|windowscodecs)\.dll$'
status=0
while read -r dll; do
  if ! grep -Eqi "$system" <<<"$dll"; then
    echo "$scr imports $dll, which Windows does not have" >&2
    status=1
  fi
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
exit $status
