#!/usr/bin/env bash
# Makes the Wine prefix the Windows build's tests run in (once; about 14 s) and prints
# nothing else. The Japanese dialog font is replaced by the IPA font the test list
# installs, named by its file, so a Wine without Japanese fonts of its own shows the text.
# Usage: scripts/wine_prefix.sh PREFIX
set -euo pipefail
prefix=$(realpath -m "${1:?usage: scripts/wine_prefix.sh PREFIX}")  # Wine takes absolute paths only
font=/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf
[[ -f "$font" ]] || { echo "scripts/wine_prefix.sh: $font is missing (fonts-ipafont-gothic)" >&2; exit 1; }

export WINEPREFIX=$prefix WINEDEBUG=-all
# No Mono or Gecko installer: the program uses neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f "$prefix/.tessal-ready" ]]; then
  mkdir -p "$prefix"
  wine wineboot --init >/dev/null 2>&1
  # Wine finds fonts through fontconfig; the replacement names the installed face.
  cat >"$prefix/fonts.reg" <<REG
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]
"ＭＳ Ｐゴシック"="IPAPGothic"
"MS PGothic"="IPAPGothic"
"ＭＳ ゴシック"="IPAGothic"
REG
  iconv -f UTF-8 -t UTF-16LE "$prefix/fonts.reg" | { printf '\xff\xfe'; cat; } >"$prefix/fonts-utf16.reg"
  wine regedit /S "$(winepath -w "$prefix/fonts-utf16.reg")" >/dev/null 2>&1
  wineserver -w
  touch "$prefix/.tessal-ready"
fi
