/*
 * Reads and replaces the rights of a user, which lie in two tables: one row per module with the
 * access type, and one row per menu option with its level. The scope is an optional module code,
 * and each statement gets its module condition and parameter only when the code is given.
 * AcessosACopiar returns in memory what a copy would bring without changing anything, while
 * CopiaAcessos does the work inside the database with deletes followed by inserts.
 */
#include "usuarios/core/importacaoacessos.h"

#include "base/funcoes.h"
#include "base/textoutf8.h"
#include "data/querybdedbexpress.h"

#include <map>

QStringList UsuariosParaImportacao(const QSqlDatabase& conexao, const QString& destino) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P("Select Usuario From CadUsua Order By Usuario");
    q.Open();
    QStringList r;
    for (; !q.Eof(); q.Next()) {
        const QString u = q.FieldByName(P("USUARIO")).toString();
        // Both sides are trimmed, so padding in the stored login does not let the destination be
        // offered as its own source. The comparison keeps case.
        if (EstaVazio(u) || u.trimmed() == destino.trimmed()) continue;
        r << u.trimmed();
    }
    q.Close();
    return r;
}

bool SemAcessos(const QSqlDatabase& conexao, const QString& usuario, const std::optional<QString>& sistema) {
    // A row in either table is enough to answer false. The table name cannot be a bound parameter,
    // so it is joined into the text from this fixed list.
    for (const char* tabela : {"ACESSOS", "ACESSOMODULO"}) {
        TQueryBdeDbExpress q(conexao);
        q.SQL() << P("SELECT DISTINCT USUARIO, SISTEMAC FROM ") + P(tabela) + P(" WHERE USUARIO = :PUSUARIO");
        if (sistema) q.SQL() << P("AND SISTEMAC = :PSISTEMA");
        q.ParamByName(P("PUSUARIO")) = usuario;
        if (sistema) q.ParamByName(P("PSISTEMA")) = *sistema;
        q.Open();
        const bool vazio = q.IsEmpty();
        q.Close();
        if (!vazio) return false;
    }
    return true;
}

std::vector<TModuloCopiado> AcessosACopiar(const QSqlDatabase& conexao, const QString& origem,
                                           const std::optional<QString>& sistema) {
    // Keyed by the trimmed module code so that the rows of both tables meet in one entry. A module
    // found only in ACESSOS keeps access type 0, and one found only in ACESSOMODULO has no levels.
    // The map also gives the result its order by module code.
    std::map<QString, TModuloCopiado> m;
    {
        TQueryBdeDbExpress q(conexao);
        q.SQL() << P("SELECT SISTEMAC, COALESCE(TIPOACESSO,0) AS TIPOACESSO FROM ACESSOMODULO WHERE USUARIO = :PUSUARIO");
        if (sistema) q.SQL() << P("AND SISTEMAC = :PSISTEMA");
        q.ParamByName(P("PUSUARIO")) = origem;
        if (sistema) q.ParamByName(P("PSISTEMA")) = *sistema;
        q.Open();
        for (; !q.Eof(); q.Next()) {
            const QString s = q.FieldByName(P("SISTEMAC")).toString().trimmed();
            m[s].Sistema = s;
            m[s].TipoAcesso = q.FieldByName(P("TIPOACESSO")).toInt();
        }
        q.Close();
    }
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P("SELECT SISTEMAC, OPCAOMENU, NIVELACESS, EXTENSO FROM ACESSOS WHERE USUARIO = :PUSUARIO");
    if (sistema) q.SQL() << P("AND SISTEMAC = :PSISTEMA");
    q.ParamByName(P("PUSUARIO")) = origem;
    if (sistema) q.ParamByName(P("PSISTEMA")) = *sistema;
    q.Open();
    for (; !q.Eof(); q.Next()) {
        const QString s = q.FieldByName(P("SISTEMAC")).toString().trimmed();
        m[s].Sistema = s;
        m[s].Niveis.push_back({q.FieldByName(P("OPCAOMENU")).toString(), q.FieldByName(P("NIVELACESS")).toString(),
                               q.FieldByName(P("EXTENSO")).toString().trimmed()});
    }
    q.Close();
    std::vector<TModuloCopiado> r;
    for (auto& [s, mod] : m) r.push_back(std::move(mod));
    return r;
}

// The deletes must come before the inserts, or the old rights would remain beside the copied ones.
// For the same reason origem must differ from destino: its rows would be gone before they are
// read. An origem without rows in the scope leaves destino with none there. If an insert fails
// after the deletes, only the caller's rollback brings the old rows back.
void CopiaAcessos(const QSqlDatabase& conexao, const QString& destino, const QString& origem,
                  const std::optional<QString>& sistema) {
    // The check looks at every module even when the copy is for one; the deletes themselves keep
    // to the scope, and may then find nothing to remove.
    if (!SemAcessos(conexao, destino, std::nullopt)) {
        TQueryBdeDbExpress a(conexao);
        a.SQL() << P("DELETE FROM ACESSOS WHERE USUARIO = :PUSUARIO");
        if (sistema) a.SQL() << P(" AND ACESSOS.SISTEMAC = :PSISTEMA");
        a.ParamByName(P("PUSUARIO")) = destino;
        if (sistema) a.ParamByName(P("PSISTEMA")) = *sistema;
        a.ExecSQL();
        TQueryBdeDbExpress m(conexao);
        m.SQL() << P("DELETE FROM ACESSOMODULO WHERE USUARIO = :PUSUARIO");
        if (sistema) m.SQL() << P(" AND ACESSOMODULO.SISTEMAC = :PSISTEMA");
        m.ParamByName(P("PUSUARIO")) = destino;
        if (sistema) m.ParamByName(P("PSISTEMA")) = *sistema;
        m.ExecSQL();
    }
    // The cast gives the parameter a type, as in a select list there is no column to take it from.
    TQueryBdeDbExpress a(conexao);
    a.SQL() << P("INSERT INTO ACESSOS (USUARIO, SISTEMAC, OPCAOMENU, NIVELACESS, EXTENSO)")
            << P("SELECT CAST(:PUSUARIODESTINO AS VARCHAR(20)), SISTEMAC, OPCAOMENU, NIVELACESS, EXTENSO")
            << P("FROM ACESSOS WHERE ACESSOS.USUARIO = :PUSUARIOCOPIADO");
    if (sistema) a.SQL() << P("AND ACESSOS.SISTEMAC = :PSISTEMA");
    a.ParamByName(P("PUSUARIODESTINO")) = destino;
    a.ParamByName(P("PUSUARIOCOPIADO")) = origem;
    if (sistema) a.ParamByName(P("PSISTEMA")) = *sistema;
    a.ExecSQL();
    // The access type is copied as stored, so a null stays null here, though AcessosACopiar
    // reports it as 0.
    TQueryBdeDbExpress m(conexao);
    m.SQL() << P("INSERT INTO ACESSOMODULO (USUARIO, SISTEMAC, TIPOACESSO)")
            << P("SELECT CAST(:PUSUARIODESTINO AS VARCHAR(20)), SISTEMAC, TIPOACESSO")
            << P("FROM ACESSOMODULO WHERE USUARIO = :PUSUARIOCOPIADO");
    if (sistema) m.SQL() << P("AND SISTEMAC = :PSISTEMA");
    m.ParamByName(P("PUSUARIODESTINO")) = destino;
    m.ParamByName(P("PUSUARIOCOPIADO")) = origem;
    if (sistema) m.ParamByName(P("PSISTEMA")) = *sistema;
    m.ExecSQL();
}
