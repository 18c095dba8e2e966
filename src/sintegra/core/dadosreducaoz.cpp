/*
 * Keeps the ECFGERAL rows of one branch, keyed by printer and reduction date, and computes a day's
 * totals from the sales tables. Amounts travel between record and table by position: the column
 * list and the pointer list from valores are walked together for reading, inserting and updating.
 * Writes go through executaEmTransacao, which joins a transaction already open on the connection
 * or runs its own. A statement that fails to prepare or execute surfaces as Erro.
 */
#include "sintegra/core/dadosreducaoz.h"

#include "base/erro.h"
#include "data/conexao.h"
#include "data/funcoesbd.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The amount columns after the key and the counter, in the order of the
// record's fields.
const char* const kColunasValor[] = {"GRADTOTAL",     "CANCELAMENTO",  "TOTVENDLIQ",         "DESCONTOS",
                                     "SANGRIA",       "ACRESCIMOS",    "SUPRIMENTO",         "ACRESFINAN",
                                     "TOTALDINHEIRO", "TOTALCARTAO",   "TOTALCONVENIO",      "TOTALCHEQUE",
                                     "TOTALCHQPRE",   "TOTALAPRAZO",   "TOTALTICKET",        "TOTALFINANCIAMENTO",
                                     "TOTALTROCO"};

// Returns pointers into d, so they are valid only while d stays alive and in place. Order and
// count must match kColunasValor: the loops stop at the size of this list and use the same index
// on the column array, so a field added here needs its column at the same position there.
std::vector<double*> valores(TDadosReducaoZ& d) {
    return {&d.GradTotal,     &d.Cancelamento, &d.TotVendLiq,    &d.Descontos,   &d.Sangria,
            &d.Acrescimos,    &d.Suprimento,   &d.AcresFinan,    &d.TotalDinheiro, &d.TotalCartao,
            &d.TotalConvenio, &d.TotalCheque,  &d.TotalChqPre,   &d.TotalAPrazo, &d.TotalTicket,
            &d.TotalFinanciamento, &d.TotalTroco};
}

// Builds the placeholder used both in the SQL text and in the binding, so the two cannot drift
// apart: "SANGRIA" gives ":PSANGRIA".
QString parametro(const char* coluna) { return QStringLiteral(":P") + QLatin1String(coluna); }

void prepara(QSqlQuery& q, const QString& sql) {
    if (!q.prepare(sql)) throw Erro(q.lastError().text());
}

void executa(QSqlQuery& q) {
    if (!q.exec()) throw Erro(q.lastError().text());
}

// SUM over no rows yields NULL, which counts as zero here.
double soma(const QSqlQuery& q, int i) { return q.value(i).isNull() ? 0.0 : q.value(i).toDouble(); }

// Sales of the branch, printer and day.
const QString kVendasDoDia = QStringLiteral(
    "E.CODEMPRESA = :PEMPRESA AND E.MAQUINA = :PMAQUINA AND E.DT_MOVIMENTO = :PDATA");

}  // namespace

TDadosReducaoZDao::TDadosReducaoZDao(const QSqlDatabase& conexao, const QString& codEmpresa)
    : m_conexao(conexao), m_codEmpresa(codEmpresa) {}

// An empty pdv or an invalid date drops that filter, so with neither given every row of the branch
// is returned.
std::vector<TDadosReducaoZ> TDadosReducaoZDao::Consulta(const QString& pdv, const QDate& data) const {
    QString sql = QStringLiteral("SELECT * FROM ECFGERAL WHERE CODEMPRESA = :PEMPRESA");
    if (!pdv.isEmpty()) sql += QStringLiteral(" AND PDV = :PMAQUINA");
    if (data.isValid()) sql += QStringLiteral(" AND DTULTRED = :PDATA");
    QSqlQuery q(m_conexao);
    q.setForwardOnly(true);
    prepara(q, sql);
    q.bindValue(QStringLiteral(":PEMPRESA"), m_codEmpresa);
    // These conditions must mirror the ones that built the SQL, so that a value is bound only
    // where its placeholder exists.
    if (!pdv.isEmpty()) q.bindValue(QStringLiteral(":PMAQUINA"), pdv);
    if (data.isValid()) q.bindValue(QStringLiteral(":PDATA"), data);
    executa(q);
    std::vector<TDadosReducaoZ> linhas;
    while (q.next()) {
        const QSqlRecord r = q.record();
        TDadosReducaoZ d;
        d.Pdv = r.value(QStringLiteral("PDV")).toString();
        d.DtUltRed = r.value(QStringLiteral("DTULTRED")).toDate();
        d.NumUltRed = r.value(QStringLiteral("NUMULTRED")).toString();
        // The pointers aim at this iteration's d, so the amounts have to be written before d is
        // moved into the result.
        const std::vector<double*> campos = valores(d);
        for (size_t i = 0; i < campos.size(); ++i) {
            const QVariant v = r.value(QLatin1String(kColunasValor[i]));
            *campos[i] = v.isNull() ? 0.0 : v.toDouble();
        }
        linhas.push_back(std::move(d));
    }
    return linhas;
}

// Shares the optional filters of Consulta: with an empty pdv and an invalid date it tells whether
// the branch has any row at all.
bool TDadosReducaoZDao::Existe(const QString& pdv, const QDate& data) const { return !Consulta(pdv, data).empty(); }

void TDadosReducaoZDao::executaEmTransacao(const QString& sql,
                                           const std::vector<std::pair<QString, QVariant>>& parametros) {
    // Only the call that opens the transaction commits or cancels it; inside an outer transaction
    // both are left to the caller.
    const bool inicia = !TConexao::getInstancia().emTransacao(&m_conexao);
    // Stays outside the try, so a failed start does not lead to cancelling a transaction that was
    // never opened.
    if (inicia) IniciaTransacao(m_conexao, -1);
    try {
        QSqlQuery q(m_conexao);
        prepara(q, sql);
        for (const auto& [nome, valor] : parametros) q.bindValue(nome, valor);
        executa(q);
        // Releases the statement before the commit.
        q.finish();
        if (inicia) ConfirmaTransacao(m_conexao, -1);
    } catch (...) {
        if (inicia) {
            // A failure while cancelling is swallowed so that the original error is the one
            // rethrown below.
            try {
                CancelaTransacao(m_conexao, -1);
            } catch (...) {
            }
        }
        throw;
    }
}

void TDadosReducaoZDao::Insere(const TDadosReducaoZ& dados) {
    // A copy is needed because valores takes a non-const reference.
    TDadosReducaoZ d = dados;
    QStringList colunas = {QStringLiteral("CODEMPRESA"), QStringLiteral("PDV"), QStringLiteral("DTULTRED"),
                           QStringLiteral("NUMULTRED")};
    std::vector<std::pair<QString, QVariant>> p = {{QStringLiteral(":PCODEMPRESA"), m_codEmpresa},
                                                   {QStringLiteral(":PPDV"), d.Pdv},
                                                   {QStringLiteral(":PDTULTRED"), d.DtUltRed},
                                                   {QStringLiteral(":PNUMULTRED"), d.NumUltRed}};
    const std::vector<double*> campos = valores(d);
    for (size_t i = 0; i < campos.size(); ++i) {
        colunas << QLatin1String(kColunasValor[i]);
        p.emplace_back(parametro(kColunasValor[i]), *campos[i]);
    }
    QStringList nomes;
    // Placeholders come from p, which was filled in the same order as colunas, so each column
    // lines up with its value.
    for (const auto& par : p) nomes << par.first;
    executaEmTransacao(QStringLiteral("INSERT INTO ECFGERAL (") + colunas.join(QStringLiteral(", ")) +
                           QStringLiteral(") VALUES (") + nomes.join(QStringLiteral(", ")) + QStringLiteral(")"),
                       p);
}

// Printer and date only select the row and are not changed themselves. If no row matches, nothing
// is updated and no error is raised, so a caller that needs the row must check with Existe first.
void TDadosReducaoZDao::Altera(const TDadosReducaoZ& dados) {
    TDadosReducaoZ d = dados;
    QStringList atribuicoes = {QStringLiteral("NUMULTRED = :PNUMULTRED")};
    std::vector<std::pair<QString, QVariant>> p = {{QStringLiteral(":PNUMULTRED"), d.NumUltRed}};
    const std::vector<double*> campos = valores(d);
    for (size_t i = 0; i < campos.size(); ++i) {
        atribuicoes << QLatin1String(kColunasValor[i]) + QStringLiteral(" = ") + parametro(kColunasValor[i]);
        p.emplace_back(parametro(kColunasValor[i]), *campos[i]);
    }
    p.emplace_back(QStringLiteral(":PCODEMPRESA"), m_codEmpresa);
    p.emplace_back(QStringLiteral(":PPDV"), d.Pdv);
    p.emplace_back(QStringLiteral(":PDTULTRED"), d.DtUltRed);
    executaEmTransacao(QStringLiteral("UPDATE ECFGERAL SET ") + atribuicoes.join(QStringLiteral(", ")) +
                           QStringLiteral(" WHERE CODEMPRESA = :PCODEMPRESA AND PDV = :PPDV AND DTULTRED = :PDTULTRED"),
                       p);
}

// Unlike in Consulta, both keys always apply: an empty pdv does not widen the deletion. Matching
// no row is not an error.
void TDadosReducaoZDao::Exclui(const QString& pdv, const QDate& data) {
    executaEmTransacao(
        QStringLiteral("DELETE FROM ECFGERAL WHERE CODEMPRESA = :PCODEMPRESA AND PDV = :PPDV AND DTULTRED = :PDTULTRED"),
        {{QStringLiteral(":PCODEMPRESA"), m_codEmpresa}, {QStringLiteral(":PPDV"), pdv}, {QStringLiteral(":PDTULTRED"), data}});
}

// Looks the column up in the Firebird system catalogue. TotaisDoDia names ENCERRA.CANCELADO in its
// queries, so it depends on this being true.
bool TDadosReducaoZDao::ColunaCancelado() const {
    QSqlQuery q(m_conexao);
    prepara(q, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME = :PCAMPO "
                              "AND RDB$RELATION_NAME = :PTABELA"));
    q.bindValue(QStringLiteral(":PCAMPO"), QStringLiteral("CANCELADO"));
    q.bindValue(QStringLiteral(":PTABELA"), QStringLiteral("ENCERRA"));
    executa(q);
    return q.next() && q.value(0).toInt() > 0;
}

TTotaisDiaECF TDadosReducaoZDao::TotaisDoDia(const QString& pdv, const QDate& data) const {
    TTotaisDiaECF t;
    auto liga = [&](QSqlQuery& q) {
        q.bindValue(QStringLiteral(":PEMPRESA"), m_codEmpresa);
        q.bindValue(QStringLiteral(":PMAQUINA"), pdv);
        q.bindValue(QStringLiteral(":PDATA"), data);
        executa(q);
        // An aggregate without GROUP BY gives one row even when no sale matches, and this call
        // moves onto it before soma reads it.
        q.next();
    };
    // A null flag counts as not cancelled.
    const QString naoCancelada = QStringLiteral(" AND (E.CANCELADO IS NULL OR E.CANCELADO = 'N')");
    {
        QSqlQuery q(m_conexao);
        prepara(q, QStringLiteral("SELECT SUM(E.VLRDINHEIRO), SUM(E.VLRTROCO), SUM(E.VLRCARTAO), SUM(E.VLRCONVENIO), "
                                  "SUM(E.VLRTICKET), SUM(E.VLRCHEQUE), SUM(E.VLRCHPREDATADO), SUM(E.VLRRECEBER), "
                                  "SUM(E.VLRFINANCEIRA), SUM(E.VLRDESCONTO), SUM(E.VLRACRESCIMO) FROM ENCERRA E WHERE ") +
                       kVendasDoDia + naoCancelada);
        liga(q);
        // Indexes follow the order of the SELECT list, so a sum inserted in the middle shifts
        // those after it.
        t.TotalDinheiro = soma(q, 0);
        t.TotalTroco = soma(q, 1);
        t.TotalCartao = soma(q, 2);
        t.TotalConvenio = soma(q, 3);
        t.TotalTicket = soma(q, 4);
        t.TotalCheque = soma(q, 5);
        t.TotalChqPre = soma(q, 6);
        t.TotalAPrazo = soma(q, 7);
        t.TotalFinanciamento = soma(q, 8);
        t.Descontos = soma(q, 9);
        t.Acrescimos = soma(q, 10);
    }
    // Ties each item to its closing record by branch, PDV and coupon; the day and printer filters
    // then apply to the closing record.
    const QString itens = QStringLiteral(
        " FROM VENDPDV V JOIN ENCERRA E ON E.CODEMPRESA = V.CODEMPRESA AND E.PDV = V.PDV AND E.CUPOM = V.CUPOM WHERE ");
    {
        QSqlQuery q(m_conexao);
        prepara(q, QStringLiteral("SELECT SUM(V.VLRDESC)") + itens + kVendasDoDia + naoCancelada +
                       QStringLiteral(" AND (V.CANCELADO IS NULL OR V.CANCELADO = 'N')"));
        liga(q);
        // Adds item discounts to the coupon discounts read above, so that block must run first:
        // 5.00 on coupons and 3.00 on items give 8.00.
        t.Descontos += soma(q, 0);
    }
    {
        QSqlQuery q(m_conexao);
        // Leaves out naoCancelada, since cancelled coupons are wanted here. An item counts if it
        // or its whole coupon was cancelled, and once if both were: a cancelled coupon with 2 x
        // 10.00 and 1 x 5.00 adds 25.00. The parentheses keep the OR from escaping the branch,
        // printer and day filter.
        prepara(q, QStringLiteral("SELECT SUM(V.QUANTIDADE * V.VLRUNIT)") + itens + kVendasDoDia +
                       QStringLiteral(" AND (V.CANCELADO = 'S' OR E.CANCELADO = 'S')"));
        liga(q);
        t.Cancelamentos = soma(q, 0);
    }
    return t;
}
