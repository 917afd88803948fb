#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, and only those that are missing.
# Safe to run again: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-translations-l10n
  libqt6svg6  # Qt's SVG plug-ins, which draw the toolbar's and the splash's pictures
  libsqlite3-dev libzip-dev libpugixml-dev libxlsxwriter-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libreoffice-calc poppler-utils
  libreoffice-l10n-zh-tw
  fonts-arphic-uming
  ccache  # shares compiled objects between the session's build and a fresh clone's
  libxcb1-dev  # the toolbar's reserved strip on X11
  xvfb openbox x11-utils  # the layout tests under a real window manager
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "bootstrap: installing missing packages: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "bootstrap: run as root or install sudo" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "bootstrap: done"
