#!/usr/bin/env bash
# The Debian 12 packages Tessal needs, in three lists:
#   runtime  what an installed tessal needs (libraries, fonts, translations, URL opener)
#   build    compilers, CMake and the headers of the runtime's libraries
#   test     tests, benchmarks and fuzzers: virtual displays, sound server, media tools
#   windows  the Windows build (mingw-w64 cross compilers) and its tests under Wine
# and display, the part of the test list that `make run` needs without a display.
#
# Usage: scripts/deps.sh [--check | --warn | --list] LIST...
#   (no option)  install what is missing: as root with apt-get, otherwise print the one
#                command to run and fail
#   --check      install nothing; print what is missing and fail
#   --warn       install nothing; print what is missing as a note
#   --list       print the packages of the lists, one a line
set -euo pipefail

runtime=(
  libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins qt6-wayland qt6-translations-l10n
  libxcb1 libxcb-shm0 libxcb-randr0 libxcb-xinerama0 libwayland-client0 libxkbcommon0
  libsdl2-2.0-0 libsdl2-mixer-2.0-0 libmpg123-0 libcdio19 libcdio-cdda2 libcdio-paranoia2 libgif7
  fonts-ipafont-gothic xdg-utils
)
build=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev libxcb-xinerama0-dev
  libwayland-dev wayland-protocols libxkbcommon-dev
  libsdl2-dev libsdl2-mixer-dev libmpg123-dev libcdio-dev libcdio-paranoia-dev libgif-dev libjpeg-dev
)
display=(xvfb x11-utils xdotool imagemagick fonts-dejavu-core)
test=(
  "${display[@]}" x11-xserver-utils openbox icewm xfwm4 dbus-bin
  xserver-xorg-core xserver-xorg-video-dummy libxcb-screensaver0-dev xss-lock
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev bc
  pulseaudio pulseaudio-utils sox libsox-fmt-mp3 lame
  sway grim wtype swaybg swayidle swaylock weston
  desktop-file-utils shellcheck python3 strace python3-fusepy fuse3
  dbus at-spi2-core python3-pyatspi
)
# wine32 is an i386 package: the list adds that architecture to dpkg when it installs.
# Wine plays MP3 through GStreamer of the program's own width: both widths' plugins.
windows=(
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest
  wine wine64 wine32:i386 fonts-ipafont-gothic
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  gstreamer1.0-plugins-base:i386 gstreamer1.0-plugins-good:i386 gstreamer1.0-libav:i386
)
# make test builds Tessal.scr and runs it under Wine: the test list holds the Windows one.
test+=("${windows[@]}")

mode=install
case "${1:-}" in
  --check | --warn | --list) mode=${1#--}; shift ;;
esac
[[ $# -gt 0 ]] || { echo "usage: scripts/deps.sh [--check | --warn | --list] runtime|build|test|display|windows..." >&2; exit 2; }

packages=()
for list in "$@"; do
  case "$list" in
    runtime) packages+=("${runtime[@]}") ;;
    build) packages+=("${build[@]}") ;;
    test) packages+=("${test[@]}") ;;
    display) packages+=("${display[@]}") ;;
    windows) packages+=("${windows[@]}") ;;
    *) echo "scripts/deps.sh: no list \"$list\" (runtime, build, test, display, windows)" >&2; exit 2 ;;
  esac
done

if [[ $mode == list ]]; then
  printf '%s\n' "${packages[@]}" | sort -u
  exit 0
fi

native=$(dpkg --print-architecture)
missing=()
for p in "${packages[@]}"; do
  # One line per installed architecture (wine32 brings i386 copies of libraries we need):
  # a plain name wants this machine's architecture or "all", NAME:ARCH that one.
  want=${p#*:}
  [[ $want == "$p" ]] && want=$native
  status=$(dpkg-query -W -f='${Architecture} ${Status}\n' "${p%%:*}" 2>/dev/null || true)
  grep -qE "^($want|all) install ok installed$" <<<"$status" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)

case "$mode" in
  check)
    echo "Tessal needs these Debian packages first. Install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1 ;;
  warn)
    echo "Note: the installed Tessal will also need: sudo apt-get install ${missing[*]}" >&2
    exit 0 ;;
esac

if [[ $(id -u) -eq 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  # Another install running beside this one (a second checkout's make) holds dpkg's
  # lock: wait for it rather than fail.
  apt-get -o DPkg::Lock::Timeout=900 update -qq
  apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Tessal needs these Debian packages. Install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
