#!/usr/bin/env bash
# Builds the program (optimised, with debug symbols) and runs the SINTEGRA
# generation benchmark: the large month (20,000 outgoing invoices) and a
# quarter of it. The months are created once in build/bench-meses/ and kept.
#   bash scripts/benchmark.sh [--tamanho N] [--repeticoes N] ...
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec ./build/benchsintegra "$@"
