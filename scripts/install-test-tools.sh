#!/usr/bin/env bash
# Installs what the tests run besides the program: the packages of the
# stand-in e-invoicing platform (tests/platform), which checks every request
# against the flow service's OpenAPI contract. They go to
# tests/platform/node_modules, at the versions package-lock.json pins.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v npm >/dev/null; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends nodejs npm
fi
cd "$root/tests/platform"
# Already installed from this very lock file: nothing to do.
if cmp -s package-lock.json node_modules/.installed-lock.json; then
  exit 0
fi
npm ci --no-audit --no-fund --loglevel=error
cp package-lock.json node_modules/.installed-lock.json
