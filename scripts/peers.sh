#!/usr/bin/env bash
# Runs every test that checks our files against other programs' (ImageMagick,
# the ag-psd package under Node, GIMP), after installing those programs; in
# `make test` such tests skip themselves when their program is missing, and CI
# does not install GIMP.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh  # ImageMagick, Node and the ag-psd package among them
if ! command -v gimp-console >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends gimp
fi

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
[ -f build/CMakeCache.txt ] || cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)" --target formats_psd_reader_test formats_psd_writer_test
# A peer test that still skips lacks its program: that is a failure here.
ctest --test-dir build --output-on-failure -j "$(nproc)" \
  -R 'PsdPeerTest\.|PsdWriterTest\.(ImageMagick|AgPsd)' | tee build/peers.log
if grep -q 'Skipped' build/peers.log; then
  echo "some peer tests were skipped" >&2
  exit 1
fi
