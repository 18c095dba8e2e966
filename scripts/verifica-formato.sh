#!/usr/bin/env bash
# Checks the layout (.clang-format) of the lines a change touches, and only
# those: the C++ lines that differ between the base and the working tree
# (commits of the branch and changes not yet committed alike). Prints what
# clang-format would write instead and fails when there is any.
#
#   scripts/verifica-formato.sh            # against where the branch left main
#   scripts/verifica-formato.sh HEAD       # only what is not committed yet
#   scripts/verifica-formato.sh origin/main
#
# To apply the suggestions: git clang-format <base> (same base).
# Without git or clang-format there is nothing to check: exit 77 (the test
# command counts it as skipped).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! git rev-parse --git-dir > /dev/null 2>&1; then
  echo "verifica-formato: não é um repositório git." >&2
  exit 77
fi
if ! command -v git-clang-format > /dev/null 2>&1; then
  echo "verifica-formato: git-clang-format não encontrado (pacote clang-format)." >&2
  exit 77
fi
if [ $# -ge 1 ]; then
  base="$1"
elif git rev-parse --verify --quiet main > /dev/null && [ "$(git rev-parse --abbrev-ref HEAD)" != main ]; then
  base="$(git merge-base HEAD main)"
else
  base=HEAD
fi
saida="$(git clang-format --diff --extensions cpp,h "$base" -- src tests tools bench 2>&1)" || true
case "$saida" in
  "" | "no modified files to format" | "clang-format did not modify any files")
    echo "verifica-formato: as linhas alteradas desde ${base:0:12} seguem o .clang-format."
    exit 0
    ;;
esac
printf '%s\n' "$saida"
echo "verifica-formato: linhas alteradas fora do .clang-format (acima, o que ele escreveria)." >&2
exit 1
