/*
 * Builds and takes apart the "/"-joined code texts of a user and reads or writes the tables behind
 * them. MontaSqlSelecao writes a statement whose Codigo and Descricao columns ItensSelecao reads
 * back. A text becomes a list in CodigosDaSelecao, is changed there by AlternaCodigo and becomes
 * text again in TextoDaSelecao. The operation types are kept as rows instead, and
 * GravaTiposOperacao replaces them with one delete and several inserts, so a caller that needs
 * both or neither must hold a transaction around the call.
 */
#include "usuarios/core/selecoes.h"

#include "base/textoutf8.h"
#include "data/querybdedbexpress.h"

QString MontaSqlSelecao(const QString& tabela, const QString& campoCodigo, const QString& campoDescricao,
                        const QString& condicao) {
    QStringList l;
    l << P("select") << campoCodigo + P(" as Marca,") << campoCodigo + P(" as Codigo,");
    // TIPO is appended to the description here: "Tarifa" with TIPO 'D' reads "Tarifa - DÉBITO",
    // and a TIPO other than D or C is shown as it stands.
    if (tabela.trimmed().toUpper() == QLatin1String("TIPOLAN")) {
        l << campoDescricao + P(" || ' - ' || ") << P("CASE ") << P("   WHEN TIPO = 'D' THEN 'DÉBITO' ")
          << P("   WHEN TIPO = 'C' THEN 'CRÉDITO' ") << P("ELSE TIPO") << P("END AS Descricao");
    } else {
        l << campoDescricao + P(" as Descricao");
    }
    l << P("from") << tabela;
    if (!condicao.trimmed().isEmpty()) l << P("Where ") + condicao;
    // A UNION needs the same three columns in the same order as the select above. RDB$DATABASE
    // holds one row in Firebird, so one "Sem Status" entry is added.
    if (tabela.trimmed().toUpper() == QLatin1String("STATUSPREVENDA"))
        l << P("UNION") << P("SELECT '' as Marca,'0' as Codigo, 'Sem Status' as Descricao FROM RDB$DATABASE");
    return l.join(QLatin1Char('\n'));
}

QStringList CodigosDaSelecao(const QString& selecionados) {
    QStringList r;
    for (const QString& c : selecionados.split(QLatin1Char('/')))
        if (!c.trimmed().isEmpty()) r << c.trimmed();
    return r;
}

QString TextoDaSelecao(const QStringList& codigos) { return codigos.join(QLatin1Char('/')); }

void AlternaCodigo(QStringList& marcados, const QString& codigo) {
    const QString c = codigo.trimmed();
    // The comparison is exact, so the entries of marcados must already be trimmed, as
    // CodigosDaSelecao leaves them. removeAll takes duplicates out too.
    if (marcados.contains(c)) marcados.removeAll(c);
    else marcados << c;
}

QString CondicaoTiposOperacao() {
    // The Ativo test is grouped: a type whose Ativo is null is offered only
    // when it passes the other conditions too.
    return P("TpOperacao in ('1','2','3','4','B') and DEVVENDA = 'N' and DEVCMP = 'N' "
             "and (CdOperc.Ativo = 'S' or CdOperc.Ativo is null)");
}

QString CondicaoTiposVenda() { return P(" Ativo = 1 "); }

std::vector<bool> PrecosDaSelecao(const QString& selecionados) {
    const char chaves[] = {'1', '2', '3', '4', 'C'};
    std::vector<bool> r;
    // Looks for the character anywhere in the text: "1/3/C" gives true, false, true, false, true.
    for (char c : chaves) r.push_back(selecionados.contains(QLatin1Char(c)));
    return r;
}

QString SelecaoDePrecos(const std::vector<bool>& marcados) {
    QString r;
    // Marks 0, 2 and 4 give "1/3/C". A vector shorter than five counts as unmarked beyond its end.
    for (int i = 0; i < 4 && i < static_cast<int>(marcados.size()); ++i)
        if (marcados[i]) r += QString::number(i + 1) + P("/");
    if (marcados.size() > 4 && marcados[4]) r += P("C");
    return r;
}

std::vector<TTipoOperacaoUsuario> CarregaTiposOperacao(const QSqlDatabase& conexao, const QString& usuario) {
    TQueryBdeDbExpress q(conexao);
    // The user is tested in the join, not in the Where, so that types the user does not have still
    // come back, with an empty Marca.
    q.SQL() << P("Select IIf(U.CodOper is null, '', 'X') as Marca, C.CodOper, C.Descricao")
            << P("From CdOperc C Left Join CdOperC_CadUsua U On U.CodOper = C.CodOper And U.Usuario = :PUsuario")
            << P("Where C.Ativo = 'S' Order By C.CodOper");
    q.ParamByName(P("PUsuario")) = usuario;
    q.Open();
    std::vector<TTipoOperacaoUsuario> r;
    for (; !q.Eof(); q.Next())
        r.push_back({q.FieldByName(P("CODOPER")).toString().trimmed(), q.FieldByName(P("DESCRICAO")).toString(),
                     q.FieldByName(P("MARCA")).toString().trimmed() == QLatin1String("X")});
    q.Close();
    return r;
}

void GravaTiposOperacao(const QSqlDatabase& conexao, const QString& usuario, const QStringList& codigos) {
    if (codigos.isEmpty()) return;
    ExcluiTiposOperacao(conexao, usuario);
    // Comes after the delete on purpose: the old rows are gone and "XXX" itself is not stored as a
    // code.
    if (codigos.size() == 1 && codigos.front() == QLatin1String("XXX")) return;
    for (const QString& c : codigos) {
        TQueryBdeDbExpress q(conexao);
        q.SQL() << P(" Insert Into CdOperC_CadUsua          (CodOper,Usuario    )  Values (:PCodOper,:PUsuario) ");
        q.ParamByName(P("PCodOper")) = c.trimmed();
        q.ParamByName(P("PUsuario")) = usuario;
        q.ExecSQL();
    }
}

void ExcluiTiposOperacao(const QSqlDatabase& conexao, const QString& usuario) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P(" Delete From CdOperC_CadUsua   Where Usuario = :PUsuario  ");
    q.ParamByName(P("PUsuario")) = usuario;
    q.ExecSQL();
}

std::vector<TItemSelecao> ItensSelecao(const QSqlDatabase& conexao, const QString& sql) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << sql;
    q.Open();
    std::vector<TItemSelecao> r;
    for (; !q.Eof(); q.Next())
        r.push_back({q.FieldByName(P("CODIGO")).toString().trimmed(), q.FieldByName(P("DESCRICAO")).toString()});
    return r;
}

std::vector<TUsuarioReplicacao> UsuariosReplicacao(const QSqlDatabase& conexao) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P(
        "Select Usuario From CadUsua Where ativo = 'S' And Usuario Not In ('ADMIN', 'MESTRE') Order By Usuario");
    q.Open();
    std::vector<TUsuarioReplicacao> r;
    for (; !q.Eof(); q.Next()) r.push_back({q.FieldByName(P("USUARIO")).toString().trimmed(), QString()});
    return r;
}
