#!/usr/bin/env bash
# Builds the program (optimised, with debug symbols) and runs the SINTEGRA
# generation benchmark: the months of 5,000, 20,000 and 80,000 outgoing
# invoices (or, with --tamanho N, N and a quarter of it). The months are
# created once in build/bench-meses/ and kept.
#   bash scripts/benchmark.sh [--tamanho N [--sem-quarto]] [--repeticoes N] ...
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec ./build/benchsintegra "$@"
