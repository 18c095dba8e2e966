/*
 * Keeps the rows of the last opening in m_linhas, so that the current picture can be asked for
 * again without another query. AbreParaUsuario fills that list through leLinhas, while GravaImagem
 * and ApagaImagem change the table first and the list afterwards, so an exception from a statement
 * leaves the list as it was. The presence of CODEMPRESA is asked anew in each of these operations
 * and decides the SQL text and the row matching, which lets the same code serve both layouts of
 * the table and follow a change of connection.
 */
#include "data/imagemfundo.h"

#include "data/funcoesbd.h"
#include "data/querybdedbexpress.h"

namespace {

const QString kTabela = QStringLiteral("IMAGEMFUNDO");

// Compares without outer blanks, so "01 " equals "01". A null branch matches nothing, not even an
// empty text.
bool mesmaEmpresa(const QVariant& a, const QString& b) { return !a.isNull() && a.toString().trimmed() == b.trimmed(); }

}  // namespace

TImagemFundoDados::TImagemFundoDados(const QSqlDatabase& conexao) : m_conexao(conexao) {}

bool TImagemFundoDados::TemCodempresa() const { return ExisteCampo(m_conexao, kTabela, QStringLiteral("CODEMPRESA")); }

// The condition comes without its WHERE, and its values must be given in parametros under the
// names it uses. No rows gives an empty vector, which AbreParaUsuario takes as the sign to try the
// next condition.
std::vector<TLinhaImagemFundo> TImagemFundoDados::leLinhas(const QString& condicao, const QVariantMap& parametros) const {
    const bool comEmpresa = TemCodempresa();
    TQueryBdeDbExpress q(m_conexao);
    // Firebird refuses a statement that names a missing column, so CODEMPRESA is selected, ordered
    // by and read only where it exists.
    q.SQL() << (comEmpresa ? QStringLiteral("SELECT USUARIO, CODEMPRESA, IMAGEM FROM IMAGEMFUNDO")
                           : QStringLiteral("SELECT USUARIO, IMAGEM FROM IMAGEMFUNDO"))
            << QStringLiteral("WHERE ") + condicao;
    // The order matters to callers: Atual and ApagaImagem both work on the first row.
    if (comEmpresa) q.SQL() << QStringLiteral("ORDER BY CODEMPRESA");
    q.defineParametros(parametros);
    q.Open();
    std::vector<TLinhaImagemFundo> linhas;
    for (; !q.Eof(); q.Next()) {
        TLinhaImagemFundo l;
        // A CHAR column comes back padded with blanks; the later comparisons with the caller's
        // login are exact, so the padding must go here.
        l.Usuario = q.FieldByName(QStringLiteral("USUARIO")).toString().trimmed();
        if (comEmpresa) {
            const QVariant e = q.FieldByName(QStringLiteral("CODEMPRESA"));
            l.Codempresa = e.isNull() ? QVariant() : QVariant(e.toString().trimmed());
        }
        const QVariant imagem = q.FieldByName(QStringLiteral("IMAGEM"));
        // Keeps a null column apart from a stored picture of zero bytes, since both give an empty
        // QByteArray.
        l.ImagemNula = imagem.isNull();
        l.Imagem = imagem.toByteArray();
        linhas.push_back(std::move(l));
    }
    return linhas;
}

void TImagemFundoDados::AbreParaUsuario(const QString& usuario, const QString& codEmpresa) {
    m_linhas.clear();
    if (TemCodempresa())
        m_linhas = leLinhas(QStringLiteral("USUARIO = :pUsuario AND CODEMPRESA = :pCodempresa"),
                            {{QStringLiteral("pUsuario"), usuario}, {QStringLiteral("pCodempresa"), codEmpresa}});
    // With login ANA and branch 02, where ANA has only a row of branch 01, the first search finds
    // nothing and this one gives the row of 01; "ALL" is not consulted. A row with a null picture
    // still counts as found and ends the search.
    if (m_linhas.empty()) m_linhas = leLinhas(QStringLiteral("USUARIO = :pUsuario"), {{QStringLiteral("pUsuario"), usuario}});
    if (m_linhas.empty())
        m_linhas = leLinhas(QStringLiteral("USUARIO = :pUsuario"), {{QStringLiteral("pUsuario"), QStringLiteral("ALL")}});
}

void TImagemFundoDados::GravaImagem(const QString& usuario, const QString& codEmpresa, const QByteArray& imagem) {
    const bool comEmpresa = TemCodempresa();
    {
        TQueryBdeDbExpress q(m_conexao);
        q.SQL() << QStringLiteral("UPDATE IMAGEMFUNDO SET IMAGEM = :IMAGEM WHERE USUARIO = :USUARIO");
        if (comEmpresa) q.SQL() << QStringLiteral("AND CODEMPRESA = :CODEMPRESA");
        q.ParamByName(QStringLiteral("IMAGEM")) = imagem;
        q.ParamByName(QStringLiteral("USUARIO")) = usuario;
        if (comEmpresa) q.ParamByName(QStringLiteral("CODEMPRESA")) = codEmpresa;
        // No row updated means that none exists for this key, so one is inserted. A row of the
        // login with a null branch is not matched by "=", so it stays and the new row goes beside
        // it.
        if (q.ExecSQL() == 0) {
            TQueryBdeDbExpress ins(m_conexao);
            ins.SQL() << (comEmpresa
                              ? QStringLiteral("INSERT INTO IMAGEMFUNDO (USUARIO, CODEMPRESA, IMAGEM) VALUES (:USUARIO, :CODEMPRESA, :IMAGEM)")
                              : QStringLiteral("INSERT INTO IMAGEMFUNDO (USUARIO, IMAGEM) VALUES (:USUARIO, :IMAGEM)"));
            ins.ParamByName(QStringLiteral("USUARIO")) = usuario;
            if (comEmpresa) ins.ParamByName(QStringLiteral("CODEMPRESA")) = codEmpresa;
            ins.ParamByName(QStringLiteral("IMAGEM")) = imagem;
            ins.ExecSQL();
        }
    }
    // The open rows may belong to another login or branch after a fallback, so each is checked
    // before it takes the new picture.
    bool achou = false;
    for (TLinhaImagemFundo& l : m_linhas) {
        if (l.Usuario != usuario || (comEmpresa && !mesmaEmpresa(l.Codempresa, codEmpresa))) continue;
        l.Imagem = imagem;
        l.ImagemNula = false;
        achou = true;
    }
    if (!achou) {
        TLinhaImagemFundo nova;
        nova.Usuario = usuario;
        if (comEmpresa) nova.Codempresa = codEmpresa;
        nova.Imagem = imagem;
        nova.ImagemNula = false;
        m_linhas.push_back(std::move(nova));
    }
}

bool TImagemFundoDados::ApagaImagem(const QString& usuario, const QString& codEmpresa) {
    const bool comEmpresa = TemCodempresa();
    QVariant empresaApagada;  // the branch of the deleted row (null: none, or without the column)
    bool apagou = false;
    if (comEmpresa) {
        TQueryBdeDbExpress q(m_conexao);
        q.SQL() << QStringLiteral("DELETE FROM IMAGEMFUNDO WHERE USUARIO = :USUARIO AND CODEMPRESA = :CODEMPRESA");
        q.ParamByName(QStringLiteral("USUARIO")) = usuario;
        q.ParamByName(QStringLiteral("CODEMPRESA")) = codEmpresa;
        apagou = q.ExecSQL() > 0;
        if (apagou) {
            empresaApagada = codEmpresa;
        } else {
            // The first row of the login, as the opening would show it.
            const auto linhas = leLinhas(QStringLiteral("USUARIO = :pUsuario"), {{QStringLiteral("pUsuario"), usuario}});
            if (!linhas.empty()) {
                TQueryBdeDbExpress d(m_conexao);
                // With "=" a null branch would match nothing; IS NOT DISTINCT FROM treats two
                // nulls as equal, so a row without a branch can be deleted too.
                d.SQL() << QStringLiteral("DELETE FROM IMAGEMFUNDO WHERE USUARIO = :USUARIO")
                        << QStringLiteral("AND CODEMPRESA IS NOT DISTINCT FROM :CODEMPRESA");
                d.ParamByName(QStringLiteral("USUARIO")) = usuario;
                d.ParamByName(QStringLiteral("CODEMPRESA")) =
                    linhas.front().Codempresa.isNull() ? QVariant(QMetaType(QMetaType::QString)) : linhas.front().Codempresa;
                apagou = d.ExecSQL() > 0;
                empresaApagada = linhas.front().Codempresa;
            }
        }
    } else {
        // Without the column the login alone is the key, so every row of it goes.
        TQueryBdeDbExpress q(m_conexao);
        q.SQL() << QStringLiteral("DELETE FROM IMAGEMFUNDO WHERE USUARIO = :USUARIO");
        q.ParamByName(QStringLiteral("USUARIO")) = usuario;
        apagou = q.ExecSQL() > 0;
    }
    if (!apagou) return false;
    // Removes from the open rows what the statement deleted, by the branch really deleted and not
    // the one asked for. If ANA has rows of 01 and 02 and branch 03 is asked, the table loses 01,
    // so 01 leaves the list and 02 stays.
    std::erase_if(m_linhas, [&](const TLinhaImagemFundo& l) {
        if (l.Usuario != usuario) return false;
        if (!comEmpresa) return true;
        return empresaApagada.isNull() ? l.Codempresa.isNull() : mesmaEmpresa(l.Codempresa, empresaApagada.toString());
    });
    return true;
}
