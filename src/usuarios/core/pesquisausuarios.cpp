/*
 * Searches users by login prefix, status and access kind, and words the count of those found. The
 * statement text is built apart from its execution, and both steps test the same filter fields. A
 * condition added to one therefore needs its parameter bound in the other. The status and access
 * kind are computed in an inner select, which lets the outer one filter on them by name.
 */
#include "usuarios/core/pesquisausuarios.h"

#include "base/textoutf8.h"
#include "data/querybdedbexpress.h"
#include "signon/core/usuariologin.h"

QString MontaSqlPesquisaUsuarios(const TFiltroPesquisaUsuarios& filtro) {
    QStringList l;
    l << P("SELECT DISTINCT USUARIO, ATIVO, STATUSATIVO, CODEMPRESA, TIPOACESSO,")
      << P("  CASE TIPOACESSO WHEN 0 THEN 'TOTAL' WHEN 1 THEN 'TOTAL AO MÓDULO' ELSE 'PERSONALIZADO' END AS NOMEACESSO")
      << P("FROM (SELECT C.USUARIO, C.ATIVO,")
      << P("  CASE WHEN COALESCE(TRIM(C.ATIVO), '') = 'N' THEN 'INATIVO' ELSE 'ATIVO' END AS STATUSATIVO,")
      << P("  COALESCE(C.CODEMPRESA, '') AS CODEMPRESA,")
      << P("  CASE WHEN TRIM(COALESCE(C.ALFA, '')) = :PMARCADOR THEN 0 WHEN M.TIPOACESSO = 1 THEN 1 ELSE 2 END AS TIPOACESSO")
      << P("  FROM CADUSUA C LEFT JOIN ACESSOMODULO M ON M.USUARIO = C.USUARIO AND M.SISTEMAC = :PSISTEMA) X")
      << P("WHERE 1=1");
    // A login of blanks alone counts as no filter. The "WHERE 1=1" before it lets each condition
    // begin with AND, whichever of them are present.
    if (!filtro.Usuario.trimmed().isEmpty()) l << P(" AND USUARIO STARTING WITH :PUSUARIO");
    if (filtro.Status != 0) l << P(" AND STATUSATIVO = :PSTATUS");
    if (filtro.Acesso != 0) l << P(" AND TIPOACESSO = :PTIPOACESSO");
    // Column 1 is USUARIO, so the result comes by login.
    l << P(" ORDER BY 1 ");
    return l.join(QLatin1Char('\r'));
}

std::vector<TUsuarioPesquisado> PesquisaUsuarios(const QSqlDatabase& conexao, const TFiltroPesquisaUsuarios& filtro,
                                                 const QString& sistema) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << MontaSqlPesquisaUsuarios(filtro);
    q.ParamByName(P("PMARCADOR")) = P(MarcadorAcessoTotal);
    q.ParamByName(P("PSISTEMA")) = sistema;
    if (!filtro.Usuario.trimmed().isEmpty()) q.ParamByName(P("PUSUARIO")) = filtro.Usuario.trimmed();
    // Any status other than 0 and 1 searches the inactive users.
    if (filtro.Status != 0) q.ParamByName(P("PSTATUS")) = filtro.Status == 1 ? P("ATIVO") : P("INATIVO");
    if (filtro.Acesso != 0) q.ParamByName(P("PTIPOACESSO")) = filtro.Acesso - 1;
    q.Open();
    std::vector<TUsuarioPesquisado> r;
    for (; !q.Eof(); q.Next()) {
        TUsuarioPesquisado u;
        u.Usuario = q.FieldByName(P("USUARIO")).toString().trimmed();
        u.Ativo = q.FieldByName(P("ATIVO")).toString().trimmed();
        u.StatusAtivo = q.FieldByName(P("STATUSATIVO")).toString().trimmed();
        u.CodEmpresa = q.FieldByName(P("CODEMPRESA")).toString().trimmed();
        u.TipoAcesso = q.FieldByName(P("TIPOACESSO")).toInt();
        u.NomeAcesso = q.FieldByName(P("NOMEACESSO")).toString().trimmed();
        r.push_back(u);
    }
    q.Close();
    return r;
}

// Zero takes the plural: "0 usuários encontrados."
QString TextoContadorUsuarios(int quantidade) {
    return quantidade == 1 ? P("1 usuário encontrado.") : QString::number(quantidade) + P(" usuários encontrados.");
}
