#pragma once
// Program settings that stand in for values the suite builds into its
// executables (the default database password, the cipher keys). Each is read
// from the environment variable PELVANTORI_<NOME> first, then from the key of
// that name in section [Configuracao] of "Pelvantori.ini" in the program
// folder, else its default. Values are never logged or shown.

#include <QString>
#include <limits>

namespace configuracao {

// Names of the settings.
inline constexpr const char* SenhaPadraoBanco = "SenhaPadraoBanco";
inline constexpr const char* ChaveCifra = "ChaveCifra";
inline constexpr const char* ChaveServico = "ChaveServico";
inline constexpr const char* ModuloDeslocamento = "ModuloDeslocamento";
inline constexpr const char* MultiplicadorEstado = "MultiplicadorEstado";
inline constexpr const char* ModuloEstado = "ModuloEstado";

QString valor(const char* nome, const QString& padrao);
// The setting as a whole number from minimo to maximo (blanks around it are
// ignored). Any other value, empty included, raises Erro naming the setting
// ("A configuração ModuloEstado é inválida: ..."); the value itself never
// appears in the message.
int valorInteiro(const char* nome, int padrao, int minimo = std::numeric_limits<int>::min(),
                 int maximo = std::numeric_limits<int>::max());

// The default administrator password of the suite's database.
QString senhaPadraoBanco();

}  // namespace configuracao
