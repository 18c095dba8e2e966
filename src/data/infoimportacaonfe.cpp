/*
 * Gathers the import declaration of an invoice and the values of its items into one object. Create
 * runs three queries in a fixed order: the invoice's operation decides whether there is anything
 * to read, then comes the declaration, then its items. When either of the first two finds nothing
 * suitable it returns an object with nothing read into it, never a null pointer. getProdutoAdicao
 * afterwards searches the items in memory.
 */
#include "data/infoimportacaonfe.h"

#include "base/erro.h"
#include "data/conexao.h"
#include "data/firebird.h"
#include "data/funcoesgerais.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Each statement given here must use the three placeholders bound below. The query returns
// executed but before its first row, so the caller has to call next() before reading; forward-only
// means that rows can be read just once, in order.
QSqlQuery abre(const QSqlDatabase& conexao, const QString& sql, const QString& codEmpresa, const QString& numNf,
               const QString& serie) {
    QSqlQuery q(conexao);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw Erro(TraduzErroBanco(q.lastError().text()));
    q.bindValue(QStringLiteral(":CodEmpresa"), codEmpresa);
    q.bindValue(QStringLiteral(":NumNf"), numNf);
    q.bindValue(QStringLiteral(":Serie"), serie);
    if (!q.exec()) throw Erro(TraduzErroBanco(q.lastError().text()));
    return q;
}

QString texto(const QSqlQuery& q, const char* campo) { return firebird::valor(q, QLatin1String(campo)).toString(); }
// A null column gives 0.
double numero(const QSqlQuery& q, const char* campo) { return q.value(QLatin1String(campo)).toDouble(); }

// The length is tested first, so a short or empty text gives false instead of an access past its
// end.
bool tres(const QString& nop, int posicao) { return nop.size() > posicao && nop.at(posicao) == QLatin1Char('3'); }

}  // namespace

// Looks at the first and sixth characters of both texts: "5102/3102" is accepted for the '3' at
// position 5, while "1302" is not, its '3' being at position 1.
bool EhOperacaoImportacao(const QString& nop, const QString& nop2) {
    return tres(nop, 0) || tres(nop, 5) || tres(nop2, 0) || tres(nop2, 5);
}

std::unique_ptr<TInfoImportacaoNFE> TInfoImportacaoNFE::Create(const QSqlDatabase& conexao, const QString& codEmpresa,
                                                               const QString& numNf, const QString& serie) {
    auto vazio = std::make_unique<TInfoImportacaoNFE>();

    QString codCliente;
    {
        // The inner join also filters: an invoice whose operation is not registered in CDOPERC, or
        // has a type other than A in either case, gives no row and ends as the empty result.
        QSqlQuery q = abre(conexao, QStringLiteral(
            "SELECT NFSAIDC.CODCLIENTE, NFSAIDC.NOP, NFSAIDC.NOP2 FROM NFSAIDC "
            "INNER JOIN CDOPERC ON CDOPERC.CODOPER = NFSAIDC.CODOPER AND UPPER(CDOPERC.TPOPERACAO) = 'A' "
            "WHERE NFSAIDC.CODEMPRESA = :CodEmpresa AND NFSAIDC.NUMNF = :NumNf AND NFSAIDC.SERIE = :Serie"),
                           codEmpresa, numNf, TFuncoesGerais::NormalizaSerie(serie, true, false));
        if (!q.next()) return vazio;
        if (!EhOperacaoImportacao(texto(q, "NOP"), texto(q, "NOP2"))) return vazio;
        codCliente = texto(q, "CODCLIENTE");
    }

    auto di = std::make_unique<TInfoImportacaoNFE>();
    {
        QSqlQuery q = abre(conexao, QStringLiteral(
            "SELECT NRODOCIMP, DTREGDI, DTDESEMBARACO, NOMELOCEMBARQUE, UFLOCEMBARQUE, VIATRANSP, AFRMM, SISCOMEX "
            "FROM COMPLNFE WHERE CODEMPRESA = :CodEmpresa AND NUMNF = :NumNf AND SERIE = :Serie"),
                           codEmpresa, numNf, serie);
        if (!q.next()) return vazio;
        di->CodCliente = codCliente;
        // Only a null number becomes "0"; null dates below become invalid dates and a null
        // VIATRANSP becomes 0.
        di->NroDocImp = q.value(QStringLiteral("NRODOCIMP")).isNull() ? QStringLiteral("0") : texto(q, "NRODOCIMP");
        di->DtRegDI = q.value(QStringLiteral("DTREGDI")).toDate();
        di->DtDesembaraco = q.value(QStringLiteral("DTDESEMBARACO")).toDate();
        di->NomeLocEmbarque = texto(q, "NOMELOCEMBARQUE");
        di->UfLocEmbarque = texto(q, "UFLOCEMBARQUE");
        di->VIATRANSP = q.value(QStringLiteral("VIATRANSP")).toInt();
        di->AFRMM = numero(q, "AFRMM");
        di->SISCOMEX = numero(q, "SISCOMEX");
        // Set once the declaration's row has been read, so it stays true for an invoice without
        // items and is not set on the empty result.
        di->Carregado = true;
    }

    QSqlQuery q = abre(conexao, QStringLiteral(
        "SELECT CODPROD, CODFABRIC, VLRBCII, VLRDESPADU, VLRII, VLRIOF, VLRBCPISCOFINS, AFRMMITEM, SISCOMEXITEM "
        "FROM COMPLNFEI WHERE CODEMPRESA = :CodEmpresa AND NUMNF = :NumNf AND SERIE = :Serie"),
                       codEmpresa, numNf, serie);
    while (q.next()) {
        TProdutoAdicao a;
        a.CodProd = texto(q, "CODPROD");
        a.CodFabric = texto(q, "CODFABRIC");
        a.VlrBCII = numero(q, "VLRBCII");
        a.VlrDespAdu = numero(q, "VLRDESPADU");
        a.VlrII = numero(q, "VLRII");
        a.VlrIOF = numero(q, "VLRIOF");
        a.VlrBCPisCofins = numero(q, "VLRBCPISCOFINS");
        a.AFRMMItem = numero(q, "AFRMMITEM");
        a.SISCOMEXItem = numero(q, "SISCOMEXITEM");
        di->adicionaAdicao(a);
    }
    return di;
}

// Gives the first item whose code is exactly equal, case included, or null. The pointer leads into
// m_adicoes, so it must not be kept after items are added or the object is gone.
const TProdutoAdicao* TInfoImportacaoNFE::getProdutoAdicao(const QString& codProd) const {
    for (const TProdutoAdicao& a : m_adicoes)
        if (a.CodProd == codProd) return &a;
    return nullptr;
}
