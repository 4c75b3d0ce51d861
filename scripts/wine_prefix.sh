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
  # The font file is registered as a system font and the dialog's faces are replaced by it.
  win_font=$(winepath -w "$font")
  printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\Fonts]' \
    "\"IPAPGothic (TrueType)\"=\"${win_font//\\/\\\\}\"" '' \
    '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
    '"ＭＳ Ｐゴシック"="IPAPGothic"' '"MS PGothic"="IPAPGothic"' '"ＭＳ ゴシック"="IPAPGothic"' \
    >"$prefix/fonts.reg"
  iconv -f UTF-8 -t UTF-16LE "$prefix/fonts.reg" | { printf '\xff\xfe'; cat; } >"$prefix/fonts-utf16.reg"
  wine regedit /S "$(winepath -w "$prefix/fonts-utf16.reg")" >/dev/null 2>&1
  wineserver -w
  touch "$prefix/.tessal-ready"
fi
