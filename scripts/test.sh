#!/usr/bin/env bash
# Installs, builds and runs every test (no display needed: widgets run on
# Qt's offscreen platform). Then builds the core's tests and the headless
# tool a second time, with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan: those two targets only, not the whole program), and runs the
# SINTEGRA core's tests there: a use after free, an uninitialised read or
# undefined arithmetic fails the test that met it.
set -euo pipefail
cd "$(dirname "$0")/.."
# Warnings are errors here: a change that adds one fails the test command.
bash scripts/build.sh -DPELVANTORI_WERROR=ON
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
(cd build && ctest --output-on-failure --parallel "$(nproc)" --timeout 300)

# -O1 with line tables only: the sanitizers' reports name file and line, and
# the second build stays well inside CI's time.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DPELVANTORI_SANITIZADORES=ON > /dev/null
cmake --build build-asan --parallel --target testes_nucleo gerasintegra
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
(cd build-asan && ctest --output-on-failure --parallel "$(nproc)" --timeout 600 -R '^Sintegra')
