# Makes a manual page (section 1, UTF-8, gzip-compressed) from what a
# program prints for --help and --version, the way Qt's command-line parser
# lays it out:
#
#   Uso: NOME [opções] ARGUMENTOS      -> NOME, SINOPSE
#   description paragraphs             -> DESCRIÇÃO (its first sentence names
#                                         the page, up to ". " or ": ")
#   Opções: / Argumentos: and entries  -> OPÇÕES / ARGUMENTOS, one .TP each
#
#   cmake -DPROGRAMA=/path/to/program -DSAIDA=/path/to/name.1.gz -P paginamanual.cmake
#
# The page's date is that of SOURCE_DATE_EPOCH when set (reproducible
# builds), else today's.

cmake_minimum_required(VERSION 3.25)

foreach(v PROGRAMA SAIDA)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "paginamanual.cmake: falta -D${v}=")
  endif()
endforeach()

# The program answers without a display and without its settings.
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${PROGRAMA}" --help OUTPUT_VARIABLE ajuda ERROR_VARIABLE erros RESULT_VARIABLE r)
if(NOT r EQUAL 0 OR ajuda STREQUAL "")
  message(FATAL_ERROR "${PROGRAMA} --help falhou (${r}): ${erros}")
endif()
execute_process(COMMAND "${PROGRAMA}" --version OUTPUT_VARIABLE versao RESULT_VARIABLE r OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "${PROGRAMA} --version falhou (${r})")
endif()
get_filename_component(nome "${PROGRAMA}" NAME)

# Text for roff: backslashes escaped; a line may not begin with a control
# character.
function(roff saida texto)
  string(REPLACE "\\" "\\e" texto "${texto}")
  if(texto MATCHES "^[.']")
    set(texto "\\&${texto}")
  endif()
  set(${saida} "${texto}" PARENT_SCOPE)
endfunction()
# An option's or argument's names, in bold, with their hyphens as minus signs.
function(termo saida texto)
  roff(texto "${texto}")
  string(REPLACE "-" "\\-" texto "${texto}")
  set(${saida} ".B ${texto}" PARENT_SCOPE)
endfunction()

# Line by line; characters that CMake's lists take for their own are kept
# aside meanwhile.
string(REPLACE ";" "@PV@" ajuda "${ajuda}")
string(REPLACE "[" "@AC@" ajuda "${ajuda}")
string(REPLACE "]" "@FC@" ajuda "${ajuda}")
string(REGEX REPLACE "\n+$" "" ajuda "${ajuda}")
string(REPLACE "\n" ";" linhas "${ajuda}")

set(sinopse "")
set(descricao "")
set(primeiro "")     # the description's first paragraph
set(fimPrimeiro FALSE)
set(secoes "")
set(parte "uso")     # uso, descricao, secao
foreach(linha IN LISTS linhas)
  if(parte STREQUAL "uso")
    if(NOT linha MATCHES "^[^ ]+: ([^ ]+)(.*)$")
      message(FATAL_ERROR "${PROGRAMA} --help não começa pela linha de uso: ${linha}")
    endif()
    termo(b "${nome}")
    roff(resto "${CMAKE_MATCH_2}")
    string(STRIP "${resto}" resto)
    set(sinopse "${b}\n${resto}\n")
    set(parte "descricao")
  elseif(linha MATCHES "^[^ ].*:$" AND NOT linha MATCHES " ")
    # A section ("Opções:", "Argumentos:").
    string(REGEX REPLACE ":$" "" titulo "${linha}")
    string(TOUPPER "${titulo}" titulo)
    string(REPLACE "ç" "Ç" titulo "${titulo}")
    string(REPLACE "õ" "Õ" titulo "${titulo}")
    string(APPEND secoes ".SH ${titulo}\n")
    set(parte "secao")
  elseif(parte STREQUAL "descricao")
    if(linha STREQUAL "")
      string(APPEND descricao ".PP\n")
      if(NOT primeiro STREQUAL "")
        set(fimPrimeiro TRUE)
      endif()
    else()
      if(NOT fimPrimeiro)
        string(APPEND primeiro " ${linha}")
      endif()
      roff(t "${linha}")
      string(APPEND descricao "${t}\n")
    endif()
  elseif(parte STREQUAL "secao" AND NOT linha STREQUAL "")
    if(linha MATCHES "^  ([^ ]+( [^ ]+)*)  +(.*)$")
      # "  -h, --help   Text": a new entry (its names hold no two blanks in a row).
      termo(t "${CMAKE_MATCH_1}")
      roff(d "${CMAKE_MATCH_3}")
      string(APPEND secoes ".TP\n${t}\n${d}\n")
    elseif(linha MATCHES "^  ([^ ]+)$")
      termo(t "${CMAKE_MATCH_1}")
      string(APPEND secoes ".TP\n${t}\n")
    else()
      # The entry's text going on.
      string(STRIP "${linha}" d)
      roff(d "${d}")
      string(APPEND secoes "${d}\n")
    endif()
  endif()
endforeach()

# The name line: the description's first sentence (up to ". " or ": ").
string(STRIP "${primeiro}" primeiro)
string(APPEND primeiro " ")
string(FIND "${primeiro}" ". " ponto)
string(FIND "${primeiro}" ": " doisPontos)
if(ponto LESS 0 OR (doisPontos GREATER_EQUAL 0 AND doisPontos LESS ponto))
  set(ponto ${doisPontos})
endif()
string(SUBSTRING "${primeiro}" 0 ${ponto} primeira)
string(STRIP "${primeira}" primeira)
roff(primeira "${primeira}")
string(REGEX REPLACE "(\n\\.PP)+\n$" "\n" descricao "${descricao}")
string(REGEX REPLACE "^\\.PP\n" "" descricao "${descricao}")

string(TIMESTAMP data "%Y-%m-%d" UTC)
string(TOUPPER "${nome}" NOME)
roff(versao "${versao}")
set(pagina ".\\\" Made from \"${nome} --help\" by instalacao/paginamanual.cmake.\n")
string(APPEND pagina ".TH ${NOME} 1 \"${data}\" \"${versao}\" \"Manual do Pelvantori\"\n")
string(APPEND pagina ".nh\n.ad l\n")  # names of settings and variables stay whole
string(APPEND pagina ".SH NOME\n${nome} \\- ${primeira}\n")
string(APPEND pagina ".SH SINOPSE\n${sinopse}")
string(APPEND pagina ".SH DESCRIÇÃO\n${descricao}")
string(APPEND pagina "${secoes}")
string(REPLACE "@PV@" ";" pagina "${pagina}")
string(REPLACE "@AC@" "[" pagina "${pagina}")
string(REPLACE "@FC@" "]" pagina "${pagina}")

# Written whole or not at all: a half-made page never stays behind.
string(REGEX REPLACE "\\.gz$" "" texto "${SAIDA}")
file(WRITE "${texto}.tmp" "${pagina}")
find_program(GZIP gzip REQUIRED)
execute_process(COMMAND "${GZIP}" -9nc "${texto}.tmp" OUTPUT_FILE "${SAIDA}.tmp" RESULT_VARIABLE r)
file(REMOVE "${texto}.tmp")
if(NOT r EQUAL 0)
  file(REMOVE "${SAIDA}.tmp")
  message(FATAL_ERROR "gzip falhou ao comprimir ${SAIDA}")
endif()
file(RENAME "${SAIDA}.tmp" "${SAIDA}")
