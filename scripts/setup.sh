#!/usr/bin/env bash
# Installs every Debian package that the build, the program and the tests use,
# then configures and builds. Idempotent: apt-get runs only when a package is missing.
#
#   scripts/setup.sh            install + build (Release; VESMAR_BUILD_TYPE=RelWithDebInfo for a debugger)
#   scripts/setup.sh --no-build install only
#   VESMAR_SANITIZE=address,undefined   with those sanitizers (give it a VESMAR_BUILD_DIR of its own)
set -euo pipefail

# Build tools and libraries.
BUILD_PACKAGES=(
  g++ cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-serialport-dev qt6-charts-dev qt6-svg-dev
  libsqlite3-dev libcurl4-openssl-dev zlib1g-dev
  libgtest-dev libgmock-dev
)
# Run-time: Japanese fonts the screens and printouts are drawn with, the Qt platform plugins,
# Qt's Japanese texts (its own dialogs).
RUNTIME_PACKAGES=(
  fonts-ipafont-gothic fonts-ipafont-mincho qt6-qpa-plugins
  qt6-translations-l10n
)
# Real peers the tests talk to, and gdb for the backtrace of a test program that dies.
TEST_PACKAGES=(
  sqlite3 crudini python3 poppler-utils socat lhasa zbar-tools zint
  python3-holidays python3-pyftpdlib python3-aiosmtpd dovecot-pop3d desktop-file-utils xvfb xauth
  libxml2-utils nkf openssl fp-compiler fp-units-rtl
  gdb
)

ALL=("${BUILD_PACKAGES[@]}" "${RUNTIME_PACKAGES[@]}" "${TEST_PACKAGES[@]}")

missing=()
for p in "${ALL[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

[ "${1:-}" = "--no-build" ] && exit 0

top="$(cd "$(dirname "$0")/.." && pwd)"
build="${VESMAR_BUILD_DIR:-$top/build}"
jobs="$(nproc)"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${VESMAR_BUILD_TYPE:-Release}" \
  -DVESMAR_SANITIZE="${VESMAR_SANITIZE:-}"
cmake --build "$build" -j "$jobs"
