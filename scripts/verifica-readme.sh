#!/usr/bin/env bash
# Fails when one of the README's sections is missing: the README is for the
# program's users and maintainers, and a section is never dropped in passing.
# A section added for good goes into this list. Run by the test command
# (ctest: Readme.SecoesObrigatorias).
set -euo pipefail
readme="${1:-$(dirname "$0")/../README.md}"
secoes=(
  "# Pelvantori"
  "## Set-up on a fresh Debian 12 machine"
  "## Where things live"
  "## The demo"
  "## The generation benchmark"
  "## Files the program keeps"
  "## Installing: \`cmake --install\` and the .deb"
  "## How passwords and the menu's hand-over are kept"
  "## Who may give what in the user registration"
  "## Printing text reports"
  "## How updates arrive"
  "## What this build does not do"
  "## For maintainers"
  "### Layers"
  "### Adding a gathering stage"
  "### Adding a register writer"
)
if [ ! -f "$readme" ]; then
  echo "README não encontrado: $readme" >&2
  exit 1
fi
faltam=0
for secao in "${secoes[@]}"; do
  if ! grep -qxF -- "$secao" "$readme"; then
    echo "Falta a seção do README: $secao" >&2
    faltam=1
  fi
done
exit "$faltam"
