#!/usr/bin/env bash
# Fuzzes the file readers and the outline fill's rasteriser with clang's
# libFuzzer, each target for a bounded time (FUZZ_SECONDS, default 60),
# seeded from the corpus under tests/data/.
# Inputs that fail land in build-fuzz/findings/; copy them to
# tests/data/psd/found/ so the corpus tests keep them.
#   fuzz.sh --compile-only   configures the tree and builds the targets, runs
#                            nothing and installs nothing (CI's check that
#                            clang still compiles them).
set -euo pipefail
cd "$(dirname "$0")/.."
compile_only=false
[ "${1:-}" = "--compile-only" ] && compile_only=true
seconds=${FUZZ_SECONDS:-60}
# FUZZ_TARGETS picks some of the targets below (e.g. "key2 key_txt");
# FUZZ_JOBS bounds the build on a shared machine.
all_targets="psd_reader kvi side_file apd image_import vector_layer kv packed_dib key2 key_txt brush_text
  settings_text settings_binary fill_raster"
targets=${FUZZ_TARGETS:-$all_targets}
jobs=${FUZZ_JOBS:-$(nproc)}

if ! $compile_only && ! command -v clang++ >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clang
fi

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f build-fuzz/CMakeCache.txt ]; then
  cmake -S . -B build-fuzz "${generator[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_SANITIZE=address,undefined,fuzzer-no-link -DKV_FUZZ=ON \
    -DKV_BUILD_BENCH=OFF
fi
# The processor sections' test is built beside the targets: clang spells
# their pragmas differently from GCC, and only this tree compiles with it.
build_targets=(base_cpu_targets_test)
for target in $targets; do build_targets+=("${target}_fuzz"); done
cmake --build build-fuzz -j "$jobs" --target "${build_targets[@]}"
$compile_only && exit 0

mkdir -p build-fuzz/corpus/psd build-fuzz/corpus/kvi build-fuzz/corpus/side_file build-fuzz/findings \
  build-fuzz/corpus/apd build-fuzz/corpus/image_import build-fuzz/corpus/vector_layer build-fuzz/corpus/kv \
  build-fuzz/corpus/packed_dib build-fuzz/corpus/key2 build-fuzz/corpus/key_txt build-fuzz/corpus/brush_text \
  build-fuzz/corpus/settings_text build-fuzz/corpus/settings_binary build-fuzz/corpus/fill_raster
cp tests/data/psd/*.psd build-fuzz/corpus/psd/
find tests/data/psd/found -type f -exec cp {} build-fuzz/corpus/psd/ \; 2>/dev/null || true
cp tests/data/kvi/*.kvi build-fuzz/corpus/kvi/
cp tests/data/side_file/* build-fuzz/corpus/side_file/
cp tests/data/apd/*.apd build-fuzz/corpus/apd/
cp tests/data/image_import/*.seed build-fuzz/corpus/image_import/
cp tests/data/kw/*.kw build-fuzz/corpus/vector_layer/
cp tests/data/kv/*.kv build-fuzz/corpus/kv/
cp tests/data/packed_dib/* build-fuzz/corpus/packed_dib/
cp tests/data/key/*.dat build-fuzz/corpus/key2/
cp tests/data/key/*.txt build-fuzz/corpus/key_txt/
cp tests/data/brush_text/* resources/sample_brush/*.kvb build-fuzz/corpus/brush_text/
cp tests/data/settings/*.cfg build-fuzz/corpus/settings_text/
cp tests/data/settings/*.cfgb build-fuzz/corpus/settings_binary/
cp tests/data/fill_raster/*.seed build-fuzz/corpus/fill_raster/
for target in $targets; do
  corpus=${target%_reader}
  ./build-fuzz/tests/${target}_fuzz build-fuzz/corpus/$corpus -max_total_time="$seconds" \
    -rss_limit_mb=3072 -max_len=262144 -artifact_prefix=build-fuzz/findings/
done
