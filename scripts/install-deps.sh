#!/usr/bin/env bash
# Installs the Debian packages Korvane needs to build, run and test.
# Only what is missing is installed; sudo is used when not run as root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-charts-dev qt6-translations-l10n qt6-image-formats-plugins
  # Qt Charts' CMake files need Qt OpenGL's, which its package does not pull in
  libqt6opengl6-dev
  libgl-dev libzip-dev libsqlite3-dev zlib1g-dev
  weasyprint fonts-dejavu-core
  # the page font's generator, scripts/make-page-font.py (weasyprint pulls it in too)
  python3-fonttools
  poppler-utils zip unzip python3
  # opening PDFs with the desktop's viewer, and knowing when none can
  xdg-utils
  qpdf libqpdf-dev
  clang libclang-rt-14-dev clang-format
  # the Debian package: its icons, its dependencies and its checks
  librsvg2-bin dpkg-dev desktop-file-utils appstream lintian
  # the e-invoice checks: schema and business rules
  libxml2-utils default-jre-headless libsaxonhe-java
  # sending by e-mail, and the desktop's secret store for the server's password
  libcurl4-openssl-dev qtkeychain-qt6-dev
  # the mail tests: a real SMTP server, its certificates, a real Secret Service
  python3-aiosmtpd openssl dbus-daemon gnome-keyring
  # the stand-in e-invoicing platform of the tests (its packages:
  # scripts/install-test-tools.sh) and its self-signed certificate
  nodejs
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
