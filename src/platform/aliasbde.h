#pragma once
// Named sets of connection parameters, in place of the BDE's aliases. They
// are kept in the file "Veltrax.alias" of the program folder, one section per
// alias name, one parameter line per line in the order the BDE lists them:
//
//   [VELTRAX]
//   SERVER NAME=servidor:/dados/veltrax.fdb
//   USER NAME=SYSDBA
//
// Lines are returned as written (blank lines and ';' comments skipped).

#include <QString>
#include <QStringList>

namespace platform {

inline constexpr const char* ArquivoAliases = "Veltrax.alias";

// Parameter lines of an alias. Throws ErroPlataforma when the alias file or the alias
// does not exist, or the alias has no parameters.
QStringList parametrosAlias(const QString& alias);

// The value of the parameter line "NOME=valor" of that name (any case);
// empty when no line has it.
QString parametroAlias(const QStringList& linhas, const QString& nome);

}  // namespace platform
