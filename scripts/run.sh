#!/usr/bin/env bash
# Installs what is missing, builds Korvane, lays out the application folder
# (default ~/Korvane) and starts the program. The data in that folder
# (base.db, logos, PDF, sauvegardes) is never touched by a rebuild.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
app_dir=${1:-"$HOME/Korvane"}

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_BUILD_TESTS=OFF -DKORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build" --target korvane -j"$(nproc)"
cmake --install "$root/build" --prefix "$app_dir" >/dev/null
exec "$app_dir/korvane"
