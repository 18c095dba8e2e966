// Invoice look-ups of the stages: the product checks and product data that
// the incoming, outgoing and fiscal-printer stages share (each product read
// once per run), and the outgoing invoice's complement, items, totals, the
// customer state's ICMS-relief rule, the IPI base check and the import-order
// check.

#include "sintegra/core/dmsintegra.h"

#include "base/funcoes.h"
#include "data/firebird.h"
#include "data/funcoesgerais.h"
#include "sintegra/core/consultas.h"

#include <QSqlQuery>

using namespace sintegra;

namespace {

// Returned by VerificaProduto in place of a code that PRODUTO does not have, so the caller's
// record carries this code from then on.
const QString kProdutoAvulso = QStringLiteral("P00001");

// Keeps the two flags in one place, so the look-ups that use this form of the series bind the same
// text. BuscaComplNf does not use it and binds the series as received.
QString normalizada(const QString& serie) { return TFuncoesGerais::NormalizaSerie(serie, true, false); }

}  // namespace

// ---- Products ----------------------------------------------------------------------

QString TDMSintegra::VerificaProduto(const QString& codProd) {
    // The answer is kept for codes found and not found alike, so each code costs one query. Only
    // the existence is kept: the message below is added again on every call with a missing code.
    auto it = m_produtoExiste.constFind(codProd);
    if (it == m_produtoExiste.constEnd()) {
        QSqlQuery q = Prepara(CnVeltraxLocal(), QStringLiteral("SELECT COUNT(*) FROM PRODUTO WHERE CODPROD = :PCodProd"));
        q.bindValue(QStringLiteral(":PCodProd"), codProd);
        Executa(q);
        it = m_produtoExiste.insert(codProd, q.next() && q.value(0).toLongLong() > 0);
    }
    if (*it) return codProd;
    AdicionaMensagem(QStringLiteral("Produto ") + codProd + QStringLiteral(" Não Encontrado !!!\rSera gerado como PRODUTO AVULSO"));
    return kProdutoAvulso;
}

// When several TANQUES rows share the product, the first one the database returns is used and
// kept. No row gives an empty text, which is kept too, so products without a tank are not queried
// again.
QString TDMSintegra::CodigoTabSef(const QString& codProd) {
    auto it = m_codigoTabSef.constFind(codProd);
    if (it == m_codigoTabSef.constEnd()) {
        QSqlQuery q = Prepara(CnVeltraxLocal(), QStringLiteral("SELECT CODTABSEF FROM TANQUES WHERE CODPROD = :PCodProd"));
        q.bindValue(QStringLiteral(":PCodProd"), codProd);
        Executa(q);
        it = m_codigoTabSef.insert(codProd, q.next() ? Texto(q, QStringLiteral("CODTABSEF")) : QString());
    }
    return *it;
}

double TDMSintegra::AliquotaICMSProduto(const QString& codProd) {
    auto it = m_aliquotaProduto.constFind(codProd);
    if (it == m_aliquotaProduto.constEnd()) {
        QSqlQuery q = Prepara(CnVeltraxLocal(), QStringLiteral("SELECT ALIQICMSREG00 FROM PRODUTO WHERE CODPROD = :PCodProd"));
        q.bindValue(QStringLiteral(":PCodProd"), codProd);
        Executa(q);
        // A product that is not registered is kept as 0.0, so the caller cannot tell it from one
        // whose rate is zero.
        it = m_aliquotaProduto.insert(codProd, q.next() ? Numero(q, QStringLiteral("ALIQICMSREG00")) : 0.0);
    }
    return *it;
}

// ---- Outgoing invoices -------------------------------------------------------------

bool TDMSintegra::BuscaComplNf(const QString& codEmpresa, const QString& numero, const QString& serie) {
    QSqlQuery q = Prepara(CnVeltraxLocal(), QStringLiteral(
        "SELECT NOME, CGCCPF, INSCEST, ESTADO FROM COMPLNF "
        "WHERE CODEMPRESA = :PCodEmpresa AND NUMNF = :PNumNf AND SERIE = :PSerie"));
    q.bindValue(QStringLiteral(":PCodEmpresa"), codEmpresa);
    q.bindValue(QStringLiteral(":PNumNf"), numero);
    q.bindValue(QStringLiteral(":PSerie"), serie);
    Executa(q);
    const bool achou = q.next();
    if (achou) {
        ComplNf = firebird::registro(q);
    } else {
        // The record keeps its field names but all values become null. Without this, ComplNf would
        // still hold the recipient of the invoice looked up before.
        ComplNf = q.record();
        ComplNf.clearValues();
    }
    return achou;
}

int TDMSintegra::CalcBaseICMSImportacao() {
    // The setting is held as an optional, so a stored 0 counts as already read and PARANF is
    // queried once. Without a row the value is null, which converts to 0.
    if (!m_calcBaseICMSImportacao) {
        const QSqlRecord r = LeRegistroUnico(CnVeltraxLocal(), QStringLiteral(
            "SELECT COALESCE(CALCBASEICMSIMPORTACAO, 0) AS CALCBASEICMSIMPORTACAO FROM PARANF"));
        m_calcBaseICMSImportacao = r.value(0).toInt();
    }
    return *m_calcBaseICMSImportacao;
}

// The reference returned is to NfSaidI itself, and the next call empties and refills it. Finish
// with the items, or copy them, before opening another invoice.
const std::vector<QSqlRecord>& TDMSintegra::AbreItensNfSaida(const QString& numero, const QString& serie) {
    // Worked values: a price of 10.00, quantity 6 and QTDEUNIDPADRAO 12 give PRECOUNIDPADRAO 5.00.
    // With TOTDESCITEM zero or null, DESCONTOVLR 0.50 and DESCRATEADO 1.20, TOTDESC is 0.50 * 6 +
    // 1.20 = 4.20. CST and PRODUTO are outer joins, so an item missing from either is still
    // returned, with nulls in those columns.
    const QString sql = QStringLiteral(
        "SELECT I.*, "
        "CASE WHEN I.QTDEUNIDPADRAO > 0 THEN I.PRECOUNIT * I.QUANTIDADE / I.QTDEUNIDPADRAO ELSE I.PRECOUNIT END "
        "AS PRECOUNIDPADRAO, "
        "CASE WHEN I.TOTDESCITEM > 0 THEN I.TOTDESCITEM "
        "ELSE I.DESCONTOVLR * I.QUANTIDADE + COALESCE(I.DESCRATEADO, 0) END AS TOTDESC, "
        "I.QUANTIDADE * I.PRECOUNIT AS TOTAL, CST.ISENTOOUTRAS, P.SUBSTRIBSAIDA, P.SUBSTRIB, P.LUCROSUBSTRIB "
        "FROM NFSAIDC C "
        "INNER JOIN NFSAIDI I ON I.CODEMPRESA = C.CODEMPRESA AND I.NUMNF = C.NUMNF AND I.SERIE = C.SERIE "
        "LEFT JOIN CST ON CST.CODTRIBUT = I.CODTRIBUT "
        "LEFT JOIN PRODUTO P ON P.CODPROD = I.CODPROD "
        "WHERE C.CODEMPRESA = :PCodEmpresa AND C.NUMNF = :PNumNf AND C.SERIE = :PSerie "
        "ORDER BY I.ITEM, I.ID_ITEM");
    auto le = [&](const QString& s) {
        NfSaidI.clear();
        QSqlQuery q = Prepara(CnVeltraxLocal(), sql);
        q.bindValue(QStringLiteral(":PCodEmpresa"), CodEmpresa());
        q.bindValue(QStringLiteral(":PNumNf"), numero);
        q.bindValue(QStringLiteral(":PSerie"), s);
        Executa(q);
        while (q.next()) NfSaidI.push_back(firebird::registro(q));
    };
    // An invoice is kept under the letter form of its series; older ones
    // under the series as typed.
    le(normalizada(serie));
    // The second attempt runs when the first found nothing, so items stored under the two forms of
    // the series are not mixed.
    if (NfSaidI.empty()) le(serie);
    return NfSaidI;
}

// Shared by the two public totals; soTributados narrows the sum to items with a rate above zero.
double TDMSintegra::totalRateadoNfSaida(const QString& numero, const QString& serie, bool soTributados) {
    QSqlQuery q = Prepara(CnVeltraxLocal(), QStringLiteral(
        "SELECT SUM(TOTALRATEADO) FROM NFSAIDI WHERE CODEMPRESA = :PCodEmpresa AND NUMNF = :PNumNf "
        "AND SERIE = :PSerie%1").arg(soTributados ? QStringLiteral(" AND ALIQICM > 0") : QString()));
    q.bindValue(QStringLiteral(":PCodEmpresa"), CodEmpresa());
    q.bindValue(QStringLiteral(":PNumNf"), numero);
    q.bindValue(QStringLiteral(":PSerie"), normalizada(serie));
    Executa(q);
    return q.next() ? q.value(0).toDouble() : 0.0;
}

double TDMSintegra::TotalRateadoNfSaida(const QString& numero, const QString& serie) {
    return totalRateadoNfSaida(numero, serie, false);
}

double TDMSintegra::TotalRateadoTributadoNfSaida(const QString& numero, const QString& serie) {
    return totalRateadoNfSaida(numero, serie, true);
}

// The state is the one in the customer's current registration. An invoice, customer or state that
// is not found gives no row, and the answer is then false.
bool TDMSintegra::DescAbateICMSEstado(const QString& numero, const QString& serie) {
    QSqlQuery q = Prepara(CnVeltraxLocal(), QStringLiteral(
        "SELECT E.DESCABATEICMS FROM NFSAIDC C "
        "INNER JOIN CLIENTE CL ON CL.CODCLIENTE = C.CODCLIENTE "
        "INNER JOIN ESTADOS E ON E.ESTADO = CL.ESTADO "
        "WHERE C.CODEMPRESA = :PCodEmpresa AND C.NUMNF = :PNumNf AND C.SERIE = :PSerie"));
    q.bindValue(QStringLiteral(":PCodEmpresa"), CodEmpresa());
    q.bindValue(QStringLiteral(":PNumNf"), numero);
    q.bindValue(QStringLiteral(":PSerie"), normalizada(serie));
    Executa(q);
    return q.next() && q.value(0).toInt() == 1;
}

bool TDMSintegra::BaseIPIConfere(const QSqlRecord& nota, const QSqlRecord& item) const {
    auto texto = [](const QSqlRecord& r, const char* campo) { return Apara(Texto(r, QLatin1String(campo))); };
    auto numero = [](const QSqlRecord& r, const char* campo) { return r.value(QLatin1String(campo)).toDouble(); };
    const QString s = QStringLiteral("S");
    // In these cases there is nothing to compare, and true tells the caller that the base is
    // accepted.
    if (texto(nota, "GeraLivroIPI") == QLatin1String("2") || texto(Filiais, "UsarIPI") != s ||
        numero(item, "TotDesc") <= 0 || numero(nota, "TotalIPI") <= 0)
        return true;
    // Example: a total of 1150.00 less IPI 100.00 and ST 50.00 gives 1000.00; charges of 30.00 and
    // freight of 20.00, neither marked 'S', bring it to 950.00. A base of 950.00 passes and 950.01
    // does not.
    double liquido = numero(nota, "Totalnf") - numero(nota, "TotalIPI") - numero(nota, "TotalICMSSubstrib");
    if (texto(nota, "OutrasDespesasTributadas") != s) liquido -= numero(nota, "OutrasDespesas");
    if (texto(nota, "IpiIncideFrete") != s) liquido -= numero(nota, "Frete");
    // Both sides are rounded first, so that residues of the double arithmetic do not decide the
    // result. A base below the net value also passes.
    return !(ArredondaPorMascara(numero(nota, "BaseIPI"), 2) > ArredondaPorMascara(liquido, 2));
}

// Tests existence alone: the first matching row is enough. The branch comes from the argument,
// unlike the invoice look-ups above that take it from CodEmpresa().
bool TDMSintegra::NotaPedidoImportacao(const QString& codEmpresa, const QString& numero, const QString& serie) {
    QSqlQuery q = Prepara(CnVeltraxLocal(), QStringLiteral(
        "SELECT CODPEDIDO FROM NFEPEDI WHERE CODEMPRESA = :PCodEmpresa AND NUMNF = :PNumNf AND SERIE = :PSerie "
        "AND TIPOPEDIDO = '56'"));
    q.bindValue(QStringLiteral(":PCodEmpresa"), codEmpresa);
    q.bindValue(QStringLiteral(":PNumNf"), numero);
    q.bindValue(QStringLiteral(":PSerie"), normalizada(serie));
    Executa(q);
    return q.next();
}
