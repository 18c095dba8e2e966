#!/usr/bin/env bash
# Installs, builds, creates the demo database and starts the program on it,
# logged in as the demo user through the suite menu's hand-over.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
# The program folder of the demo: the executable, its database and the
# "Caminho.Dir" that points at it.
mkdir -p demo
./build/criabanco --substituir "$PWD/demo/veltrax.fdb" db/schema.sql db/demo.sql
# February 2024 of the demo company (a fixed seed: the same month every time).
./build/gerademo --semente 17 --tamanho 40 "$PWD/demo/veltrax.fdb"
cp build/Pelvantori demo/Pelvantori
printf '%s\r\n' "$PWD/demo/veltrax.fdb" > demo/Caminho.Dir
parametro=$(./build/parametromenu DEMO 123 01 "$(date +%d/%m/%Y)")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Sem tela gráfica: o programa roda num display virtual (xvfb-run)." >&2
  exec xvfb-run -a ./demo/Pelvantori "$parametro" "$@"
fi
exec ./demo/Pelvantori "$parametro" "$@"
