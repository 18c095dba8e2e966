#!/usr/bin/env bash
# Installs, builds, creates the demo database and starts the program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
mkdir -p demo
./build/criabanco --substituir "$PWD/demo/veltrax.fdb" db/schema.sql db/demo.sql
# The program finds its database through these variables (path, user, password).
export CAMINHOBANCOVELTRAX="$PWD/demo/veltrax.fdb"
export USUARIOBANCOVELTRAX=SYSDBA
export SENHABANCOVELTRAX=masterkey
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Sem tela gráfica: o programa roda num display virtual (xvfb-run)." >&2
  exec xvfb-run -a ./build/Pelvantori "$@"
fi
exec ./build/Pelvantori "$@"
