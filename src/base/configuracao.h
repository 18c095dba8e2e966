#pragma once
// Program settings that stand in for values the suite builds into its
// executables (the default database password, the cipher keys). Each is read
// from the environment variable PELVANTORI_<NOME> first, then from the key of
// that name in section [Configuracao] of "Pelvantori.ini" in the program
// folder, else its default. Values are never logged or shown.

#include <QString>

namespace configuracao {

// Names of the settings.
inline constexpr const char* SenhaPadraoBanco = "SenhaPadraoBanco";
inline constexpr const char* ChaveCifra = "ChaveCifra";
inline constexpr const char* ChaveServico = "ChaveServico";
inline constexpr const char* ModuloDeslocamento = "ModuloDeslocamento";
inline constexpr const char* MultiplicadorEstado = "MultiplicadorEstado";
inline constexpr const char* ModuloEstado = "ModuloEstado";

QString valor(const char* nome, const QString& padrao);
int valorInteiro(const char* nome, int padrao);

// The default administrator password of the suite's database.
QString senhaPadraoBanco();

}  // namespace configuracao
