// Look-ups of the outgoing invoice stage: the invoice's alternate
// recipient, its fiscal-printer order, its items and their sums, the
// customer state's discount rule, the IPI base check, the import base and
// freight ICMS settings, and the product and state look-ups that the item
// stages share. Product and state answers are kept for the run; the
// statements asked once per invoice are prepared once per run.

#include "sintegra/core/dmsintegra.h"

#include "base/funcoes.h"
#include "data/firebird.h"
#include "data/funcoesgerais.h"
#include "sintegra/core/consultas.h"

#include <QSqlQuery>

using namespace sintegra;

namespace {

QSqlQuery& preparada(std::unique_ptr<QSqlQuery>& q, const QSqlDatabase& conexao, const QString& sql) {
    if (!q) q = std::make_unique<QSqlQuery>(Prepara(conexao, sql));
    return *q;
}

QString campo(const QSqlRecord& r, const char* nome) { return Apara(r.value(QLatin1String(nome)).toString()); }
double numero(const QSqlRecord& r, const char* nome) { return r.value(QLatin1String(nome)).toDouble(); }

}  // namespace

std::optional<QSqlRecord> TDMSintegra::BuscaComplNf(const QString& codEmpresa, const QString& numNf,
                                                    const QString& serie) {
    QSqlQuery& q = preparada(m_qComplNf, CnVeltraxLocal(), QStringLiteral(
        "SELECT NOME, CGCCPF, INSCEST, ESTADO FROM COMPLNF "
        "WHERE CODEMPRESA = :PCodEmpresa AND NUMNF = :PNumNf AND SERIE = :PSerie"));
    q.bindValue(QStringLiteral(":PCodEmpresa"), codEmpresa);
    q.bindValue(QStringLiteral(":PNumNf"), numNf);
    q.bindValue(QStringLiteral(":PSerie"), serie);
    Executa(q);
    std::optional<QSqlRecord> r;
    if (q.next()) r = sintegra::Registro(q);
    q.finish();
    return r;
}

bool TDMSintegra::NotaPedidoImportacao(const QString& codEmpresa, const QString& numNf, const QString& serie) {
    // The invoice's orders under its series as the invoice keeps it, or in
    // the suite's normal form ("1" or "01").
    QSqlQuery& q = preparada(m_qPedidoImportacao, CnVeltraxLocal(), QStringLiteral(
        "SELECT FIRST 1 CODPEDIDO FROM NFEPEDI "
        "WHERE CODEMPRESA = :PCodEmpresa AND NUMNF = :PNumNf AND SERIE IN (:PSerie, :PSerieNormalizada) "
        "AND TIPOPEDIDO = '56'"));
    q.bindValue(QStringLiteral(":PCodEmpresa"), codEmpresa);
    q.bindValue(QStringLiteral(":PNumNf"), numNf);
    q.bindValue(QStringLiteral(":PSerie"), serie);
    q.bindValue(QStringLiteral(":PSerieNormalizada"), TFuncoesGerais::NormalizaSerie(serie, true, false));
    Executa(q);
    const bool achou = q.next();
    q.finish();
    return achou;
}

bool TDMSintegra::NotaSaidaTemItens(const QString& numNf, const QString& serie) {
    QSqlQuery& q = preparada(m_qTemItensSaida, CnVeltraxLocal(), QStringLiteral(
        "SELECT FIRST 1 NUMNF FROM NFSAIDI WHERE CODEMPRESA = :PCodEmpresa AND NUMNF = :PNumNf AND SERIE = :PSerie"));
    q.bindValue(QStringLiteral(":PCodEmpresa"), CodEmpresa());
    q.bindValue(QStringLiteral(":PNumNf"), numNf);
    q.bindValue(QStringLiteral(":PSerie"), serie);
    Executa(q);
    const bool tem = q.next();
    q.finish();
    return tem;
}

int TDMSintegra::CalcBaseICMSImportacao() {
    const QSqlRecord r =
        LeRegistroUnico(CnVeltraxLocal(), QStringLiteral("SELECT COALESCE(CALCBASEICMSIMPORTACAO, 0) FROM PARANF"));
    return r.isEmpty() ? 0 : r.value(0).toInt();
}

bool TDMSintegra::UsaICMSFreteEstado() {
    const QSqlRecord r = LeRegistroUnico(CnVeltraxLocal(), QStringLiteral("SELECT ICMSFRETEESTADO FROM PARATLM"));
    return Apara(Texto(r, QStringLiteral("ICMSFRETEESTADO"))) == QLatin1String("S");
}

std::vector<QSqlRecord> TDMSintegra::AbreItensNfSaida(const QString& numNf, const QString& serie) {
    // The tax code and the product are looked up one value at a time, so
    // that an item is never read twice. The items are read once, under the
    // invoice's series as the invoice keeps it or in the suite's normal form
    // ("1" or "01"); should both hold items, those of the invoice's own
    // series are its items.
    QSqlQuery& q = preparada(m_qItensSaida, CnVeltraxLocal(), QStringLiteral(
        "SELECT I.*, "
        "CASE WHEN I.QTDEUNIDPADRAO > 0 THEN I.PRECOUNIT * I.QUANTIDADE / I.QTDEUNIDPADRAO "
        "ELSE I.PRECOUNIT END AS PRECOUNIDPADRAO, "
        "CASE WHEN I.TOTDESCITEM > 0 THEN I.TOTDESCITEM "
        "ELSE I.DESCONTOVLR * I.QUANTIDADE + COALESCE(I.DESCRATEADO, 0) END AS TOTDESC, "
        "I.QUANTIDADE * I.PRECOUNIT AS TOTAL, "
        "(SELECT FIRST 1 C.ISENTOOUTRAS FROM CST C WHERE C.CODTRIBUT = I.CODTRIBUT) AS ISENTOOUTRAS, "
        "(SELECT FIRST 1 P.SUBSTRIBSAIDA FROM PRODUTO P WHERE P.CODPROD = I.CODPROD) AS SUBSTRIBSAIDA, "
        "(SELECT FIRST 1 P.SUBSTRIB FROM PRODUTO P WHERE P.CODPROD = I.CODPROD) AS PRODUTOSUBSTRIB, "
        "(SELECT FIRST 1 P.LUCROSUBSTRIB FROM PRODUTO P WHERE P.CODPROD = I.CODPROD) AS PRODUTOLUCROSUBSTRIB "
        "FROM NFSAIDI I WHERE I.CODEMPRESA = :PCodEmpresa AND I.NUMNF = :PNumNf "
        "AND I.SERIE IN (:PSerie, :PSerieNormalizada)"));
    q.bindValue(QStringLiteral(":PCodEmpresa"), CodEmpresa());
    q.bindValue(QStringLiteral(":PNumNf"), numNf);
    q.bindValue(QStringLiteral(":PSerie"), serie);
    q.bindValue(QStringLiteral(":PSerieNormalizada"), TFuncoesGerais::NormalizaSerie(serie, true, false));
    Executa(q);
    std::vector<QSqlRecord> propria, normalizada;
    while (q.next()) {
        const QSqlRecord r = sintegra::Registro(q);
        (Apara(Texto(r, QStringLiteral("SERIE"))) == Apara(serie) ? propria : normalizada).push_back(r);
    }
    q.finish();
    return propria.empty() ? normalizada : propria;
}

bool TDMSintegra::DescAbateICMSEstado(const QString& numNf, const QString& serie) {
    // The invoice's own row, under its series as it keeps it.
    QSqlQuery& q = preparada(m_qDescAbate, CnVeltraxLocal(), QStringLiteral(
        "SELECT FIRST 1 E.DESCABATEICMS FROM NFSAIDC N "
        "INNER JOIN CLIENTE C ON C.CODCLIENTE = N.CODCLIENTE "
        "INNER JOIN ESTADOS E ON E.ESTADO = C.ESTADO "
        "WHERE N.CODEMPRESA = :PCodEmpresa AND N.NUMNF = :PNumNf AND N.SERIE = :PSerie"));
    q.bindValue(QStringLiteral(":PCodEmpresa"), CodEmpresa());
    q.bindValue(QStringLiteral(":PNumNf"), numNf);
    q.bindValue(QStringLiteral(":PSerie"), serie);
    Executa(q);
    const bool abate = q.next() && q.value(0).toInt() == 1;
    q.finish();
    return abate;
}

// True when the invoice's IPI book is not kept ("2"), the branch does not
// use IPI, the item has no discount or the invoice no IPI; otherwise false
// when the invoice's IPI base, rounded, is above its net value: the total
// less IPI and ST, less the charges and the freight that bear no IPI.
bool TDMSintegra::BaseIPIConfere(const QSqlRecord& nota, const QSqlRecord& item) const {
    if (campo(nota, "GERALIVROIPI") == QLatin1String("2")) return true;
    if (!UsarIPI) return true;
    if (!(numero(item, "TOTDESC") > 0)) return true;
    if (!(numero(nota, "TOTALIPI") > 0)) return true;
    double liquido = numero(nota, "TOTALNF") - numero(nota, "TOTALIPI") - numero(nota, "TOTALICMSSUBSTRIB");
    if (campo(nota, "OUTRASDESPESASTRIBUTADAS") != QLatin1String("S")) liquido -= numero(nota, "OUTRASDESPESAS");
    if (campo(nota, "IPIINCIDEFRETE") != QLatin1String("S")) liquido -= numero(nota, "FRETE");
    return !(ArredondaPorMascara(numero(nota, "BASEIPI"), 2) > ArredondaPorMascara(liquido, 2));
}

QString TDMSintegra::VerificaProduto(const QString& codProd) {
    if (Cadastros().Produto(codProd)) return codProd;
    AdicionaMensagem(QStringLiteral("Produto ") + codProd + QStringLiteral(" Não Encontrado !!!\r") +
                     QStringLiteral("Sera gerado como PRODUTO AVULSO"));
    return QStringLiteral("P00001");
}

QString TDMSintegra::CodigoTabSef(const QString& codProd) { return Cadastros().CodigoTabSef(codProd); }

double TDMSintegra::AliquotaICMSProduto(const QString& codProd) {
    const sintegra::TProdutoCadastro* p = Cadastros().Produto(codProd);
    return p ? p->AliqICMSReg00 : 0.0;
}

double TDMSintegra::AliquotaICMSEstado(const QString& uf) {
    if (Apara(uf).isEmpty()) return 0;
    const sintegra::TEstadoCadastro* e = Cadastros().Estado(uf);
    return e ? e->Aliqicm : 0.0;
}
