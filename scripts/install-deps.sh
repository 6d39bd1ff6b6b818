#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing need. Quick when all
# are present: it asks dpkg first and calls apt-get only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  lld  # links about three times faster than the default linker
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libjpeg62-turbo-dev
  libtiff-tools libpixman-1-dev
  libasound2-dev
  libfreetype-dev libfontconfig-dev  # the core's text rasteriser (letter brush)
  # the GUI layer: Qt 6 Widgets, its platform plug-ins, the X keymap, the fonts
  # the program's face names map to; Xvfb and ImageMagick for screenshots
  qt6-base-dev qt6-qpa-plugins libxkbcommon-dev libxkbcommon-x11-dev
  libxcb1-dev  # the key watch asks the X server for the keyboard while a script runs
  fonts-dejavu-core fonts-ipafont-gothic xvfb imagemagick
  locales  # locale sources: a test compiles a comma-decimal locale from them
  nodejs   # runs the generator of PSD files written by another program's writer
  libmypaint-dev  # the dab-rate benchmark compares our dab with its dab
  libcairo2-dev   # the lasso fill benchmark compares our outline fill with its fill
  libvips-dev libturbojpeg0-dev  # the image export benchmark's peers
  angelscript-dev  # the script engine and its add-ons
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm comes with some nodejs builds and is a package of its own in Debian's.
if ! command -v npm >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends npm || true
fi

# The PSD peer tests' generator package; the tests skip when it is missing.
peers="$(dirname "$0")/../tests/formats/psd_peers"
if command -v npm >/dev/null 2>&1 && [ ! -d "$peers/node_modules/ag-psd" ]; then
  (cd "$peers" && npm ci --no-audit --no-fund --loglevel=error) ||
    echo "npm ci failed in $peers: the PSD peer tests will be skipped"
fi
