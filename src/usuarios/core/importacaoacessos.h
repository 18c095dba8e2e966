#pragma once
// Copying another user's rights: the users offered, the rows that would be
// copied and the copy itself (ACESSOS and ACESSOMODULO of every module, or of
// one). The copy runs inside the caller's transaction: the user registration
// does it when the user is saved, so Cancelar leaves the database untouched.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

// The logins of CADUSUA in order, without empty ones and without destino.
QStringList UsuariosParaImportacao(const QSqlDatabase& conexao, const QString& destino);

// True when the user has no ACESSOS and no ACESSOMODULO row (of the module,
// or of any module).
bool SemAcessos(const QSqlDatabase& conexao, const QString& usuario, const std::optional<QString>& sistema);

// A level of a menu option: the option (its item's name), the level and the
// option's menu path as the operator reads it (may be empty).
struct TNivelOpcao {
    QString Opcao;
    QString Nivel;
    QString Extenso;
};

// What origem has in one module: its ACESSOMODULO.TipoAcesso (0 without a
// row) and its ACESSOS levels by option.
struct TModuloCopiado {
    QString Sistema;
    int TipoAcesso = 0;
    std::vector<TNivelOpcao> Niveis;
};
std::vector<TModuloCopiado> AcessosACopiar(const QSqlDatabase& conexao, const QString& origem,
                                           const std::optional<QString>& sistema);

// Replaces destino's rows in the scope by copies of origem's (destino's rows
// are deleted only when he has any). No transaction of its own.
void CopiaAcessos(const QSqlDatabase& conexao, const QString& destino, const QString& origem,
                  const std::optional<QString>& sistema);
