#!/usr/bin/env bash
# Fails when one of the required sections of the README (for the program's
# users) or of the maintainers' page (docs/MANUTENCAO.md: the layers, the
# register map, the recipes for a stage and a writer) is missing: a section
# is never dropped in passing, nor lost when text moves between the two. A
# section added for good goes into its list. Run by the test command
# (ctest: Readme.SecoesObrigatorias).
#
#   verifica-readme.sh [README.md [docs/MANUTENCAO.md]]
set -euo pipefail
raiz="$(dirname "$0")/.."
readme="${1:-$raiz/README.md}"
pagina="${2:-$raiz/docs/MANUTENCAO.md}"
secoesReadme=(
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
)
secoesPagina=(
  "# Pelvantori: for maintainers"
  "## How the code is written"
  "### Layers"
  "### Names"
  "### Which database API where"
  "### The register map"
  "### Adding a gathering stage"
  "### Adding a register writer"
)
faltam=0
# confere ARQUIVO NOME SEÇÃO...
confere() {
  local arquivo="$1" nome="$2"
  shift 2
  if [ ! -f "$arquivo" ]; then
    echo "$nome não encontrado: $arquivo" >&2
    faltam=1
    return
  fi
  local secao
  for secao in "$@"; do
    if ! grep -qxF -- "$secao" "$arquivo"; then
      echo "Falta a seção do $nome: $secao" >&2
      faltam=1
    fi
  done
}
confere "$readme" "README" "${secoesReadme[@]}"
confere "$pagina" "guia dos mantenedores" "${secoesPagina[@]}"
exit "$faltam"
