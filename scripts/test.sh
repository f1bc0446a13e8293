#!/usr/bin/env bash
# Installs what is missing, builds Korvane with its tests and runs every test.
# Pass -DKORVANE_SANITIZE=ON (or any other CMake option) to change the build;
# a sanitizer build goes to its own folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-tests"
for arg in "$@"; do
  case "$arg" in -DKORVANE_SANITIZE=ON) build="$root/build-sanitize" ;; esac
done

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/install-test-tools.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)"
