#!/usr/bin/env bash
# Cross-builds the core, vorn-batch and the core tests and runs the tests under
# emulation:
#   scripts/cross-test.sh aarch64   g++-aarch64-linux-gnu, run by qemu-user, in build-aarch64/
#   scripts/cross-test.sh windows   g++-mingw-w64-x86-64, run by wine, in build-windows/
# GoogleTest is built from Debian's sources with the cross compiler first.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-}
case "$target" in
    aarch64) packages=(g++-aarch64-linux-gnu qemu-user); toolchain=aarch64-linux-gnu ;;
    windows) packages=(g++-mingw-w64-x86-64 wine wine64); toolchain=mingw-w64 ;;
    *) echo "usage: $0 aarch64|windows" >&2; exit 2 ;;
esac
packages+=(cmake make googletest libcli11-dev)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=()
    [[ $(id -u) -ne 0 ]] && sudo=(sudo -n)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q < /dev/null
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        "${missing[@]}" < /dev/null
fi

build=build-$target
toolchain_file=$PWD/cmake/toolchains/$toolchain.cmake
jobs=$(nproc)
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

if [[ ! -f $build/deps/lib/cmake/GTest/GTestConfig.cmake ]]; then
    cmake -S /usr/src/googletest -B "$build/googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$PWD/$build/deps" \
        -Dgtest_disable_pthreads=OFF "${launcher[@]}"
    cmake --build "$build/googletest" -j"$jobs"
    cmake --install "$build/googletest"
fi

if [[ $target == windows ]]; then
    export WINEDEBUG=-all WINEPREFIX=$PWD/$build/wine
fi
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORN_WITH_UI=OFF -DVORN_BUILD_BENCH=OFF -DGTest_DIR="$PWD/$build/deps/lib/cmake/GTest" \
    -DCMAKE_PREFIX_PATH="$PWD/$build/deps" "${launcher[@]}"
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 900
