#!/usr/bin/env bash
# Builds Tessal.scr for Windows: x86_64 in build-windows/, i686 in build-windows-32/.
# Extra arguments go to both configures (make test adds the tests and -Werror).
# Usage: scripts/windows.sh [CMAKE_OPTION...]
set -euo pipefail
cd "$(dirname "$0")/.."
for target in x86_64:build-windows i686:build-windows-32; do
  arch=${target%%:*} dir=${target#*:}
  cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/mingw-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
  cmake --build "$dir" -j"${TESSAL_JOBS:-$(nproc)}"
  echo "$dir/Tessal.scr ($arch)"
done
