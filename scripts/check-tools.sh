#!/usr/bin/env bash
# Every program the scripts run (and the tests start by name), and every font file they
# name, comes from a package of scripts/deps.sh's lists, from a package one of those
# depends on, or from Debian's required base system. So a fresh machine that ran
# deps.sh has them all. Run by `make test`.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts=(scripts/*.sh bench/*.sh)

# The first word of every simple command, as "FILE WORD" lines. Quoted text and
# array literals are no commands; command substitutions are, also inside double quotes;
# case patterns are not.
first_words() {
  awk '
    function push(s) { st[++depth] = s; par[depth] = 0 }
    function endseg(   n, w, i) {
      n = split(seg, w, /[ \t]+/)
      for (i = 1; i <= n; i++) {
        if (w[i] == "") continue
        # An assignment; the compiler named for a build is a program too.
        if (w[i] ~ /^(CC|CXX)=[A-Za-z]/) print FILENAME, substr(w[i], index(w[i], "=") + 1)
        if (w[i] ~ /^[A-Za-z_][A-Za-z0-9_]*(\[[^]]*\])?\+?=/) continue
        if (w[i] ~ /^(then|do|else|elif|if|while|until|exec|time|!)$/) continue
        if (w[i] == "case") pattern_next = 1
        if (w[i] == "esac") pattern_next = 0
        print FILENAME, w[i]
        break
      }
      seg = ""
    }
    BEGIN { depth = 0; st[0] = "N"; par[0] = 0 }
    {
      line = $0
      for (i = 1; i <= length(line); i++) {
        c = substr(line, i, 1); n2 = substr(line, i, 2); s = st[depth]
        if (s == "S") { if (c == "\047") depth--; continue }
        if (c == "\\") { i++; continue }
        if (s == "V") { if (c == "}") depth--; continue }
        if (s == "R") { if (n2 == "))") { depth--; i++ }; continue }
        if (n2 == "${") { push("V"); i++; seg = seg "@"; continue }
        if (substr(line, i, 3) == "$((") { push("R"); i += 2; seg = seg "@"; continue }
        if (n2 == "$(") { outer[depth + 1] = seg "@"; seg = ""; push("C"); i++; continue }
        if (s == "D") { if (c == "\"") depth--; continue }
        # Unquoted text: at the top, in a command substitution or in an array literal
        # (whose words are no commands).
        if (c == "#" && (i == 1 || substr(line, i - 1, 1) ~ /[ \t;]/)) break
        if (c == "\047") { push("S"); seg = seg "@"; continue }
        if (c == "\"") { push("D"); seg = seg "@"; continue }
        if (c == "(" && substr(line, i - 1, 1) == "=") { push("A"); continue }
        if (n2 == "((") { push("R"); i++; continue }
        if (c == "(") { par[depth]++; endseg(); continue }
        if (c == ")" && par[depth] > 0) { par[depth]--; endseg(); continue }
        if (c == ")" && s == "C") { endseg(); seg = outer[depth--]; continue }
        if (c == ")" && s == "A") { depth--; continue }
        if (s == "A") continue
        if (c == "|" && pattern_next) continue
        if (c == ")" && pattern_next) { seg = ""; pattern_next = 0; continue }
        if (n2 == ";;") { endseg(); pattern_next = 1; i++; continue }
        if (c ~ /[;|&{})`]/) { endseg(); continue }
        seg = seg c
      }
      # A line that ends in a backslash goes on in the next.
      if (substr(line, length(line), 1) != "\\" && (st[depth] == "N" || st[depth] == "C")) endseg()
    }
  ' "$@"
}

listed=$(scripts/deps.sh --list runtime build test windows)
mapfile -t listed_packages <<<"$listed"
# What the listed packages pull in directly.
pulled=$(dpkg-query -W -f='${Depends}, ${Pre-Depends}\n' "${listed_packages[@]}" 2>/dev/null |
  tr ',|' '\n' | sed -E 's/\(.*\)//; s/:any//; s/[[:space:]]//g' | grep -v '^$' | sort -u)
functions=$(grep -ohE '^[[:space:]]*[A-Za-z_][A-Za-z0-9_]*\(\)' "${scripts[@]}" | tr -d ' ()')
shell_words=$(compgen -b -k)

allowed() {
  local pkg=$1
  grep -qx "$pkg" <<<"$listed" && return 0
  grep -qx "$pkg" <<<"$pulled" && return 0
  [[ $(dpkg-query -W -f='${Essential} ${Priority}' "$pkg" 2>/dev/null) =~ ^yes|required$ ]]
}

problems=0
report() { echo "check-tools: $*" >&2; problems=$((problems + 1)); }

# Each program once, with the first file that runs it; fonts likewise.
declare -A runs_it names_it
while read -r file word; do
  [[ $word =~ ^[A-Za-z][A-Za-z0-9_.+-]*$ ]] || continue
  grep -qx -- "$word" <<<"$shell_words" && continue
  grep -qx -- "$word" <<<"$functions" && continue
  [[ -n ${runs_it[$word]:-} ]] || runs_it[$word]=$file
done < <(
  first_words "${scripts[@]}"
  # Programs the tests start by name.
  grep -roE '(Run|start)\("[A-Za-z][A-Za-z0-9_.+-]*"' tests | sed -E 's/^([^:]*):[^"]*"([^"]*)"$/\1 \2/'
)
while read -r file font; do
  [[ -n ${names_it[$font]:-} ]] || names_it[$font]=$file
done < <(grep -roE '/usr/share/fonts/[A-Za-z0-9_./-]+\.(ttf|otf|ttc|pfb)' "${scripts[@]}" tests |
  sed -E 's/:/ /')

# Where each lives among the folders packages install programs to (not /usr/local).
declare -A file_of
for word in "${!runs_it[@]}"; do
  if file_of[$word]=$(PATH=/usr/sbin:/usr/bin:/sbin:/bin type -P "$word"); then :; else
    report "${runs_it[$word]} runs \"$word\", which no installed package provides"
    unset "file_of[$word]"
  fi
done
for font in "${!names_it[@]}"; do
  if [[ -e $font ]]; then file_of[$font]=$font; else
    report "${names_it[$font]} names the font $font, which is not installed"
  fi
done

# The packages that hold those files, in one query; a program may be a link (an
# alternative, a versioned compiler), so its final target counts too. Debian's
# database knows files of the merged /usr under their old /bin and /lib names as well.
candidates=()
for f in "${file_of[@]}"; do
  real=$(readlink -f "$f")
  candidates+=("$f" "$real" "${f/#\/usr\///}" "${real/#\/usr\///}")
done
declare -A owner
while IFS= read -r line; do
  pkg=${line%%: *}
  owner[${line#*: }]=${pkg%%:*}
done < <(dpkg-query -S "${candidates[@]}" 2>/dev/null | grep -v '^diversion' || true)
package_of() {
  local f=$1 real
  real=$(readlink -f "$f")
  for c in "$f" "${f/#\/usr\///}" "$real" "${real/#\/usr\///}"; do
    [[ -n ${owner[$c]:-} ]] && { echo "${owner[$c]}"; return; }
  done
}

for word in "${!runs_it[@]}"; do
  [[ -n ${file_of[$word]:-} ]] || continue
  pkg=$(package_of "${file_of[$word]}")
  if [[ -z $pkg ]]; then
    report "${runs_it[$word]} runs \"$word\" (${file_of[$word]}), which no package holds"
  elif ! allowed "$pkg"; then
    report "${runs_it[$word]} runs \"$word\" from $pkg, which is in no list of scripts/deps.sh"
  fi
done
for font in "${!names_it[@]}"; do
  [[ -n ${file_of[$font]:-} ]] || continue
  pkg=$(package_of "$font")
  if [[ -z $pkg ]] || ! grep -qx "$pkg" <<<"$listed"; then
    report "${names_it[$font]} names the font $font from ${pkg:-no package}, which is in no list of scripts/deps.sh"
  fi
done

# Qt's plugins the program and the tests load, each shipped by a listed package (Qt
# aborts, or draws nothing, where one is missing, and a package that only this machine
# has hides that): the platforms named in the sources or in QT_QPA_PLATFORM in a script,
# the Wayland platform's window shell, and the image formats of the pictures named.
platforms=$( {
  grep -rhoE '"(xcb|wayland|wayland-egl|offscreen|minimal|minimalegl|vnc|eglfs|linuxfb|vkkhrdisplay)"' src tests | tr -d '"'
  grep -rhoE 'QT_QPA_PLATFORM=[A-Za-z;-]+' "${scripts[@]}" tests | sed 's/.*=//' | tr ';' '\n' || true
} | sort -u)
plugins=()
for name in $platforms; do
  plugins+=("platforms/libq$name.so|platforms/libq$name-generic.so")
  [[ $name == wayland ]] && plugins+=("wayland-shell-integration/libxdg-shell.so")
done
for format in $(grep -rhoiE '\.(jpg|jpeg|gif)"' src | tr -d '".' | tr '[:upper:]' '[:lower:]' | sed 's/^jpg$/jpeg/' | sort -u); do
  plugins+=("imageformats/libq$format.so")
done
for plugin in "${plugins[@]}"; do
  patterns=()
  IFS='|' read -ra alternatives <<<"$plugin"
  for a in "${alternatives[@]}"; do patterns+=("*/qt6/plugins/$a"); done
  pkg=$(dpkg-query -S "${patterns[@]}" 2>/dev/null | grep -v '^diversion' | head -1 | sed 's/:.*//' || true)
  if [[ -z $pkg ]]; then
    report "Qt's plugin ${plugin//|/ or } is loaded, and no installed package ships it"
  elif ! allowed "$pkg"; then
    report "Qt's plugin ${plugin//|/ or } comes from $pkg, which is in no list of scripts/deps.sh"
  fi
done

if [[ $problems -gt 0 ]]; then
  exit 1
fi
echo "check-tools: the programs, fonts and Qt plugins the scripts and tests use are all in the install lists"
