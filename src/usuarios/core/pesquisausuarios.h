#pragma once
// The user search: users by the beginning of the login, by status and by
// access kind in this module.
//
// An empty ATIVO counts as active, as at the login. The access kind is the
// one the user registration reads (LeTipoAcesso): the marker in Alfa gives
// TOTAL, a module row with 1 TOTAL AO MÓDULO, anything else PERSONALIZADO.
// The login text is a bound prefix: "%" and "_" in it are plain characters.

#include <QSqlDatabase>
#include <QString>
#include <vector>

struct TFiltroPesquisaUsuarios {
    QString Usuario;   // the beginning of the login; empty: any
    int Status = 0;    // 0 "TODOS", 1 "ATIVO", 2 "INATIVO"
    int Acesso = 0;    // 0 "TODOS", 1 "TOTAL", 2 "TOTAL AO MÓDULO", 3 "PERSONALIZADO"
};

struct TUsuarioPesquisado {
    QString Usuario;
    QString Ativo;
    QString StatusAtivo;  // "ATIVO" / "INATIVO"
    QString CodEmpresa;
    int TipoAcesso = 2;
    QString NomeAcesso;   // "TOTAL", "TOTAL AO MÓDULO", "PERSONALIZADO"
};

// The statement (parameters PMARCADOR, PSISTEMA and those of the filter).
QString MontaSqlPesquisaUsuarios(const TFiltroPesquisaUsuarios& filtro);
std::vector<TUsuarioPesquisado> PesquisaUsuarios(const QSqlDatabase& conexao, const TFiltroPesquisaUsuarios& filtro,
                                                 const QString& sistema);
// "1 usuário encontrado." or "N usuários encontrados."
QString TextoContadorUsuarios(int quantidade);
