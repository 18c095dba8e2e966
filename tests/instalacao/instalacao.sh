#!/usr/bin/env bash
# The program as installed (run by ctest; needs a finished build).
#
#   instalacao.sh instala BUILD PREFIXO
#     `cmake --install` into a staging folder (DESTDIR) gives the program
#     folder PREFIXO with the program, its tools and the demo's scripts, a
#     valid menu entry that starts the installed program, the icon and a
#     manual page for each program. The installed programs answer --help and
#     --version without a display; the program starts on a demo database made
#     with the installed tools, logs in through the menu's hand-over and ends
#     on SIGTERM; the installed gerasintegra writes the demo month's file.
#
#   instalacao.sh pacote BUILD PREFIXO SETUP
#     cpack makes the .deb: it depends on exactly the runtime packages of
#     scripts/setup.sh (SETUP), holds the program folder, the menu entry and
#     the manual pages, and its menu entry is valid.
set -euo pipefail
modo=$1
build=$(cd "$2" && pwd)
prefixo=$3
stage=$(mktemp -d)
pid=""
limpa() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$stage"
}
trap limpa EXIT
falha() {
  echo "FALHOU: $*" >&2
  exit 1
}

valida_desktop() {  # FILE PROGRAM
  command -v desktop-file-validate > /dev/null || falha "desktop-file-validate ausente (pacote desktop-file-utils)"
  desktop-file-validate "$1" || falha "entrada do menu inválida: $1"
  grep -qxF "Exec=$2" "$1" || falha "Exec de $1 não é $2: $(grep '^Exec=' "$1")"
  grep -qxF "Icon=pelvantori" "$1" || falha "Icon de $1"
}

if [ "$modo" = instala ]; then
  DESTDIR="$stage/raiz" cmake --install "$build" --strip > "$stage/instalacao.log" 2>&1 ||
    { cat "$stage/instalacao.log" >&2; falha "cmake --install"; }
  pasta="$stage/raiz$prefixo"
  for p in Pelvantori criabanco gerademo gerasintegra parametromenu; do
    [ -x "$pasta/$p" ] || falha "$p não foi instalado em $prefixo"
  done
  [ -f "$pasta/db/schema.sql" ] && [ -f "$pasta/db/demo.sql" ] || falha "os scripts do banco não foram instalados"

  mapfile -t entradas < <(find "$stage/raiz" -name pelvantori.desktop)
  [ "${#entradas[@]}" -eq 1 ] || falha "esperada uma entrada de menu, há ${#entradas[@]}"
  [[ "${entradas[0]}" == */share/applications/pelvantori.desktop ]] || falha "entrada do menu fora de share/applications"
  valida_desktop "${entradas[0]}" "$prefixo/Pelvantori"
  icones=$(find "$stage/raiz" -path '*/share/icons/hicolor/*/apps/pelvantori.*' | wc -l)
  [ "$icones" -eq 8 ] || falha "esperados 8 ícones (7 PNG e o SVG), há $icones"
  for p in Pelvantori criabanco gerademo gerasintegra parametromenu; do
    manual=$(find "$stage/raiz" -path "*/share/man/man1/$p.1.gz")
    [ -n "$manual" ] || falha "sem página de manual de $p"
    zcat "$manual" | grep -q '^\.SH OPÇÕES' || falha "a página de $p não tem as opções"
  done

  # --help and --version without a display (and without the program's settings).
  for p in Pelvantori criabanco gerademo gerasintegra parametromenu; do
    ajuda=$(cd "$stage" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$pasta/$p" --help) ||
      falha "$p --help terminou com $?"
    [[ "$ajuda" == "Uso: $p [opções]"* ]] || falha "$p --help: $(head -1 <<< "$ajuda")"
    versao=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$pasta/$p" --version) || falha "$p --version"
    [[ "$versao" == "$p v."* ]] || falha "$p --version: $versao"
  done
  [ ! -e "$pasta/log" ] || falha "--help ou --version gravou na pasta do programa"

  # The demo database, made with what was installed.
  mkdir "$stage/demo"
  banco="$stage/demo/veltrax.fdb"
  "$pasta/criabanco" "$banco" "$pasta/db/schema.sql" "$pasta/db/demo.sql" > /dev/null
  "$pasta/gerademo" --semente 17 --tamanho 40 "$banco" > /dev/null
  printf '%s\r\n' "$banco" > "$pasta/Caminho.Dir"
  parametro=$("$pasta/parametromenu" DEMO 123 01 "$(date +%d/%m/%Y)")
  QT_QPA_PLATFORM=offscreen "$pasta/Pelvantori" "$parametro" > "$stage/programa.log" 2>&1 &
  pid=$!
  logado=""
  for _ in $(seq 1 240); do
    if LC_ALL=C grep -aqs "Usu.rio DEMO entrou no sistema" "$pasta"/log/*.txt; then logado=1; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
  done
  [ -n "$logado" ] || { cat "$stage/programa.log" >&2; falha "o programa instalado não entrou no sistema"; }
  sleep 0.3
  kill -TERM "$pid"
  situacao=0
  wait "$pid" || situacao=$?
  pid=""
  [ "$situacao" -eq 143 ] || falha "o programa terminou com $situacao depois do SIGTERM (esperado 143)"

  "$pasta/gerasintegra" --banco "$banco" --filial 01 --inicio 01/02/2024 --fim 29/02/2024 \
    --saida "$stage/demo/Lerme.txt" > /dev/null 2>&1 || falha "gerasintegra instalado terminou com $?"
  [ -s "$stage/demo/Lerme.txt" ] || falha "gerasintegra instalado não escreveu o arquivo"
  echo "instalação em $prefixo: programa, ferramentas, menu, ícone e manuais conferidos"

elif [ "$modo" = pacote ]; then
  setup=$4
  cpack --config "$build/CPackConfig.cmake" -B "$stage/pacote" > "$stage/cpack.log" 2>&1 ||
    { cat "$stage/cpack.log" >&2; falha "cpack"; }
  mapfile -t debs < <(find "$stage/pacote" -maxdepth 1 -name 'pelvantori_*.deb')
  [ "${#debs[@]}" -eq 1 ] || falha "esperado um .deb, há ${#debs[@]}"
  deb=${debs[0]}
  # The runtime packages of setup.sh, in its order.
  esperadas=$(sed -n '/^RUNTIME=(/,/^)/p' "$setup" | sed -e '1d' -e '$d' -e 's/#.*//' | tr -s ' \n' '\n' |
              sed '/^$/d' | paste -sd, | sed 's/,/, /g')
  [ -n "$esperadas" ] || falha "a lista RUNTIME de $setup está vazia"
  dependencias=$(dpkg-deb -f "$deb" Depends)
  [ "$dependencias" = "$esperadas" ] || falha "Depends: $dependencias; setup.sh: $esperadas"
  [ "$(dpkg-deb -f "$deb" Package)" = pelvantori ] || falha "nome do pacote"
  conteudo=$(dpkg-deb -c "$deb")
  for f in "$prefixo/Pelvantori" "$prefixo/gerasintegra" /usr/share/applications/pelvantori.desktop \
           /usr/share/icons/hicolor/48x48/apps/pelvantori.png /usr/share/man/man1/Pelvantori.1.gz; do
    grep -qF " .$f" <<< "$conteudo" || falha "o .deb não tem $f"
  done
  dpkg-deb -x "$deb" "$stage/extraido"
  valida_desktop "$stage/extraido/usr/share/applications/pelvantori.desktop" "$prefixo/Pelvantori"
  env -u DISPLAY -u QT_QPA_PLATFORM "$stage/extraido$prefixo/Pelvantori" --version | grep -q '^Pelvantori v\.' ||
    falha "o Pelvantori do .deb não responde --version"
  echo "pacote $(basename "$deb"): dependências de setup.sh, conteúdo e menu conferidos"
else
  falha "modo desconhecido: $modo"
fi
