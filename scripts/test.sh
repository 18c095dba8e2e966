#!/usr/bin/env bash
# Installs, builds and runs every test (no display needed: widgets run on
# Qt's offscreen platform).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
cd build
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
