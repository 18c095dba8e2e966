#!/usr/bin/env bash
# Installs what is needed and builds the program, the tools and the tests.
# Arguments go to CMake's configure step (scripts/test.sh passes
# -DPELVANTORI_WERROR=ON; the cache keeps it for later builds).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > /dev/null
cmake --build build --parallel
