// The fiscal-printer gathering: day closings, Z-reductions and receipt items
// of a branch's printers become the rows of Tipo60M, 60A, 60D, 60I and 60R
// (and their products the rows of register 75), from a database of two
// printers over two days.

#include "base/criptografia.h"
#include "base/datas.h"
#include "base/erro.h"
#include "sintegra/core/ecf.h"
#include "support/modulosintegra.h"

#include <QSqlError>
#include <QSqlQuery>

#include <functional>
#include <map>
#include <tuple>
#include <gtest/gtest.h>

// Inserts with their columns named.
#define INS_ENCERRA "INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, DT_MOVIMENTO, VLRDESCONTO, VLRACRESCIMO, CANCELADO, CRO) VALUES "
#define INS_REDUCAOZ_C "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES, MAQUINA, COOINICIAL, COOFINAL, MAPARESUMO, REINICIOOPERACAO, VENDABRUTA, TOTALIZADORGERAL) VALUES "
#define INS_REDUCAOZ_I "INSERT INTO REDUCAOZ_I (NUMSERIE, DATAREDUCAO, ICMS, VALORICMS) VALUES "
#define INS_SINTEGRA60M "INSERT INTO SINTEGRA60M (CODEMPRESA, DATAEMISSAO, NUMSERIE, MAQUINA, MODELO, CUPOMINICIAL, CUPOMFINAL, REDUCAOZ, REINICIOOPERACAO, VENDABRUTA, TOTALIZADORGERAL) VALUES "
#define INS_SINTEGRA60A "INSERT INTO SINTEGRA60A (CODEMPRESA, DATAEMISSAO, NUMSERIE, ALIQICMS, VALORTOTAL) VALUES "
#define INS_SINTEGRA60D "INSERT INTO SINTEGRA60D (CODEMPRESA, DATAEMISSAO, NUMSERIE, CODPROD, QUANTIDADE, VALORTOTAL, BASECALC, ALIQICMS, VALORICMS) VALUES "
#define INS_SINTEGRA60I "INSERT INTO SINTEGRA60I (CODEMPRESA, DATAEMISSAO, NUMSERIE, MODELO, CUPOM, ITEM, CODPROD, QUANTIDADE, VALORTOTAL, BASECALC, ALIQICMS, VALORICMS) VALUES "
#define INS_SINTEGRA60R "INSERT INTO SINTEGRA60R (CODEMPRESA, NUMSERIE, DTEMISSAO, CODPROD, QUANTIDADE, VALORPROD, BASEICMS, ALIQICMS) VALUES "

namespace {

const QString kSerieA = QStringLiteral("BE091010100011250001");
const QString kSerieB = QStringLiteral("DR0613BR000000390002");
const QString kSerieOutra = QStringLiteral("OUTRA000000000000001");

// The serial number as PDVFISC keeps it.
QString codificada(const QString& serie) { return CodificaSenha(serie, static_cast<quint16>(serie.size())); }

class DialogoGravado : public IDialogoSintegra {
public:
    QStringList informacoes;
    void aviso(const QString& m) override { informacoes << "aviso: " + m; }
    bool pergunta(const QString&) override { return true; }
    void informacao(const QString& m) override { informacoes << m; }
};

// Products, printers (two of branch 01, one of branch 02 with the same
// number as the first) and the period's sales.
QString kEmpresa() {
    return QStringLiteral(
        "INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, CODTRIBUT00, ALIQICMSREG00) VALUES ('P1', 'Parafuso', 'UN', '000', 18);"
        "INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, CODTRIBUT00, ALIQICMSREG00) VALUES ('P2', 'Porca', 'UN', '000', 7);"
        "INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, TIPOPROD) VALUES ('S1', 'Instalação', 'UN', 'S');"
        "INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA) VALUES ('P00001', 'Avulso', 'UN');"
        "INSERT INTO PDVFISC (CODEMPRESA, MAQUINA, NUMSERIE, NUMSERIEDESCRIPTOGRAFADO) VALUES ('01', '001', '%1', '%2');"
        "INSERT INTO PDVFISC (CODEMPRESA, MAQUINA, NUMSERIE, NUMSERIEDESCRIPTOGRAFADO) VALUES ('01', '002', '%3', '%4');"
        "INSERT INTO PDVFISC (CODEMPRESA, MAQUINA, NUMSERIE, NUMSERIEDESCRIPTOGRAFADO) VALUES ('02', '001', '%5', '%6');"
        // Closings: receipt 000000 of printer 1; a discount of 10.00 on 101;
        // printer 2's receipt 501 cancelled, a surcharge of 1.00 on 503; a
        // printer that is not registered; a receipt of January; one of
        // branch 02 with branch 01's numbers.
        INS_ENCERRA "('01', '0001', '000000', '0001', '2024-02-10', 0, 0, 'N', '0002');"
        INS_ENCERRA "('01', '0001', '000101', '0001', '2024-02-10', 10, 0, 'N', '0002');"
        INS_ENCERRA "('01', '0001', '000102', '0001', '2024-02-10', 0, 0, NULL, '0002');"
        INS_ENCERRA "('01', '0001', '000103', '0001', '2024-02-11', 0, 0, 'N', '0002');"
        INS_ENCERRA "('01', '0002', '000501', '0002', '2024-02-10', 0, 0, 'S', '0001');"
        INS_ENCERRA "('01', '0002', '000502', '0002', '2024-02-10', 0, 0, 'N', '0001');"
        INS_ENCERRA "('01', '0002', '000503', '0002', '2024-02-11', 0, 1, 'N', '0001');"
        INS_ENCERRA "('01', '0002', '000504', '0002', '2024-02-11', 0, 0, 'N', '0001');"
        INS_ENCERRA "('01', '0003', '000900', '0003', '2024-02-10', 0, 0, 'N', '0001');"
        INS_ENCERRA "('01', '0001', '000099', '0001', '2024-01-31', 0, 0, 'N', '0002');"
        INS_ENCERRA "('02', '0001', '000101', '0001', '2024-02-10', 0, 0, 'N', '0001');"
        // Items: CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE,
        // VLRUNIT, VLRDESC, VLRACRES, ALIQICMS, TIPOALIQZERO, CANCELADO.
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, VLRDESC, VLRACRES,"
        " ALIQICMS, TIPOALIQZERO, CANCELADO) VALUES ('01', '0001', '000000', 1, '0001', 'P1', 1, 99, 0, 0, 18, NULL, 'N');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, VLRDESC, VLRACRES,"
        " ALIQICMS, TIPOALIQZERO, CANCELADO) VALUES ('01', '0001', '000101', 1, '0001', 'P1', 2, 30, 0, 0, 18, NULL, 'N');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, VLRDESC, VLRACRES,"
        " ALIQICMS, TIPOALIQZERO, CANCELADO) VALUES ('01', '0001', '000101', 2, '0001', 'P2', 1, 40, 0, 0, 7, NULL, NULL);"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, VLRDESC, VLRACRES,"
        " ALIQICMS, TIPOALIQZERO, CANCELADO) VALUES ('01', '0001', '000102', 1, '0001', 'S1', 1, 25, 0, 0, 0, NULL, 'N');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, VLRDESC, VLRACRES,"
        " ALIQICMS, TIPOALIQZERO, CANCELADO) VALUES ('01', '0001', '000102', 2, '0001', 'P1', 1, 30, 0, 0, 18, NULL, 'S');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, VLRDESC, VLRACRES,"
        " ALIQICMS, TIPOALIQZERO, CANCELADO) VALUES ('01', '0001', '000103', 1, '0001', 'P1', 1, 30, 30, 0, 18, NULL, 'N');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, VLRDESC, VLRACRES,"
        " ALIQICMS, TIPOALIQZERO, CANCELADO) VALUES ('01', '0001', '000103', 2, '0001', 'P2', 3, 10, 0, 0, 0, '2', 'N');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, VLRDESC, VLRACRES,"
        " ALIQICMS, TIPOALIQZERO, CANCELADO) VALUES ('01', '0002', '000501', 1, '0002', 'P1', 1, 30, 0, 0, 18, NULL, 'N');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, VLRDESC, VLRACRES,"
        " ALIQICMS, TIPOALIQZERO, CANCELADO) VALUES ('01', '0002', '000502', 1, '0002', 'P1', 1, 30, 1, 0, 18, NULL, 'N');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, VLRDESC, VLRACRES,"
        " ALIQICMS, TIPOALIQZERO, CANCELADO) VALUES ('01', '0002', '000502', 2, '0002', 'P2', 2, 10, 2, 0, 7, NULL, 'N');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, VLRDESC, VLRACRES,"
        " ALIQICMS, TIPOALIQZERO, CANCELADO) VALUES ('01', '0002', '000503', 1, '0002', 'P2', 2, 7.5, 0, 0, 7, NULL, 'N');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, VLRDESC, VLRACRES,"
        " ALIQICMS, TIPOALIQZERO, CANCELADO) VALUES ('01', '0002', '000504', 1, '0002', 'X9', 1, 5, 0, 0, 18, NULL, 'N');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, VLRDESC, VLRACRES,"
        " ALIQICMS, TIPOALIQZERO, CANCELADO) VALUES ('01', '0003', '000900', 1, '0003', 'P1', 1, 30, 0, 0, 18, NULL, 'N');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, VLRDESC, VLRACRES,"
        " ALIQICMS, TIPOALIQZERO, CANCELADO) VALUES ('01', '0001', '000099', 1, '0001', 'P1', 1, 30, 0, 0, 18, NULL, 'N');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, VLRDESC, VLRACRES,"
        " ALIQICMS, TIPOALIQZERO, CANCELADO) VALUES ('02', '0001', '000101', 1, '0001', 'P1', 5, 100, 0, 0, 18, NULL, 'S');"
        // Day totals typed in the Z-reduction window: printer 1 on the 10th,
        // printer 2 on the 11th; branch 02's printer 1 on the 11th.
        "INSERT INTO ECFGERAL (CODEMPRESA, PDV, DTULTRED, NUMULTRED, GRADTOTAL, CANCELAMENTO, TOTVENDLIQ, DESCONTOS)"
        " VALUES ('01', '0001', '2024-02-10', '0045', 123456.78, 30, 115, 10);"
        "INSERT INTO ECFGERAL (CODEMPRESA, PDV, DTULTRED, NUMULTRED, GRADTOTAL, CANCELAMENTO, TOTVENDLIQ, DESCONTOS)"
        " VALUES ('01', '0002', '2024-02-11', '0012', 5000, 0, 21, 0);"
        "INSERT INTO ECFGERAL (CODEMPRESA, PDV, DTULTRED, NUMULTRED, GRADTOTAL, CANCELAMENTO, TOTVENDLIQ, DESCONTOS)"
        " VALUES ('02', '0001', '2024-02-11', '0099', 1, 0, 50, 0);"
        // Z-reductions read from the printers; printer 1 also reduced on the
        // 12th, without sales.
        INS_REDUCAOZ_C "('%2', '2024-02-10', '000045', '0001', '000001', '000102', 45, '0002', 155, 123456.78);"
        INS_REDUCAOZ_C "('%2', '2024-02-11', '000046', '0001', '000103', '000103', 1, '0002', 60.01, 123516.79);"
        INS_REDUCAOZ_C "('%2', '2024-02-12', '000047', '0001', '000104', '000110', 1, '0002', 0, 123516.79);"
        INS_REDUCAOZ_C "('%4', '2024-02-10', '000011', '0002', '000501', '000502', 0, '0001', 80, 4979);"
        INS_REDUCAOZ_C "('%4', '2024-02-11', '000012', '0002', '000503', '000504', 1, '0001', 21, 5000)")
        .arg(codificada(kSerieA), kSerieA, codificada(kSerieB), kSerieB, codificada(kSerieOutra), kSerieOutra);
}

QString n2(double v) { return QString::number(v, 'f', 2); }
QString dia(const QDate& d) { return d.toString(QStringLiteral("dd")); }
QString ecf(const QString& serie) { return serie.right(1); }

struct Modulo : ModuloSintegra {
    DialogoGravado dialogo;

    explicit Modulo(const QString& dados) : ModuloSintegra(dados) {}
    TOpcoesGeracao opcoes() const {
        TOpcoesGeracao o = opcoesDoPeriodo();
        o.ckECF = o.Gera60D = o.Gera60I = true;
        return o;
    }
    void gera(const std::function<void(TOpcoesGeracao&)>& muda = {}) {
        TOpcoesGeracao o = opcoes();
        if (muda) muda(o);
        ASSERT_TRUE(dm->GeraRegistros(o, nullptr, &dialogo)) << dm->MotivoInterrupcao().toStdString();
    }

    // The rows, one text each.
    QStringList m60() const {
        QStringList r;
        for (const TRegistro60M& l : dm->Tipo60M)
            r << QStringLiteral("%1 %2 %3 %4 %5-%6 rz%7 cro%8 gt%9 %10 mapa%11")
                     .arg(dia(l.DataEmissao), ecf(l.NumSerie), l.maquina, l.Modelo)
                     .arg(l.CupomInicial)
                     .arg(l.CupomFinal)
                     .arg(l.ReducaoZ)
                     .arg(l.ReinicioOperacao)
                     .arg(n2(l.TotalizadorGeral), l.ECFGeral ? "Z" : "-")
                     .arg(l.MapaResumo);
        return r;
    }
    QStringList a60() const {
        QStringList r;
        for (const TRegistro60A& l : dm->Tipo60A)
            r << QStringLiteral("%1 %2 %3 %4").arg(dia(l.DataEmissao), ecf(l.NumSerie), l.AliqICMS, n2(l.ValorTotal));
        return r;
    }
    QStringList d60() const {
        QStringList r;
        for (const TRegistro60D& l : dm->Tipo60D)
            r << QStringLiteral("%1 %2 %3 q%4 %5 base %6 icms %7 %8")
                     .arg(dia(l.DataEmissao), ecf(l.NumSerie), l.CodProd)
                     .arg(l.Quantidade)
                     .arg(n2(l.ValorTotal), n2(l.BaseICMS), n2(l.ValorICMS), l.AliqICMS);
        return r;
    }
    QStringList i60() const {
        QStringList r;
        for (const TRegistro60I& l : dm->Tipo60I)
            r << QStringLiteral("%1 %2 %3/%4 %5 %6 q%7 %8 base %9 icms %10 %11")
                     .arg(dia(l.DataEmissao), ecf(l.NumSerie))
                     .arg(l.Cupom)
                     .arg(l.Item)
                     .arg(l.CodProd, l.Modelo)
                     .arg(l.Quantidade)
                     .arg(n2(l.ValorTotal), n2(l.BaseICMS), n2(l.ValorICMS), l.AliqICMS);
        return r;
    }
    QStringList r60() const {
        QStringList r;
        for (const TRegistro60R& l : dm->Tipo60R)
            r << QStringLiteral("%1 %2 q%3 %4 base %5 %6")
                     .arg(l.MesAno, l.CodProd)
                     .arg(l.Quantidade)
                     .arg(n2(l.ValorProduto), n2(l.BaseICMS), l.AliqICMS);
        return r;
    }
    QStringList produtos75() const {
        QStringList r;
        for (const TRegistro75& l : dm->Tipo75) r << l.CodProd;
        return r;
    }
};

const QString kAvisoX9 = QStringLiteral("Produto X9 Não Encontrado !!!\rSera gerado como PRODUTO AVULSO");
const QString kMaquina3 =
    QStringLiteral("Número de série da máquina 0003 não encontrado.\rVerifique as configurações do ECF.");

}  // namespace

TEST(SintegraECF, VendasDeDoisEcfsEmDoisDias) {
    Modulo m(kEmpresa());
    m.gera();

    // The grand total and counter come from the window's day totals
    // (printer 1 on the 10th, printer 2 on the 11th); the first receipt of
    // printer 1 on the 10th is 000000, written 000001. The 12th comes from
    // the Z-reduction alone.
    EXPECT_EQ(m.m60(), (QStringList{
                           "10 1 0001 2D 1-102 rz45 cro2 gt123456.78 Z mapa45",
                           "10 2 0002 2D 501-502 rz11 cro1 gt0.00 - mapa0",
                           "11 1 0001 2D 103-103 rz46 cro2 gt0.00 - mapa0",
                           "11 2 0002 2D 503-504 rz12 cro1 gt5000.00 Z mapa12",
                           "12 1 0001 2D 104-110 rz47 cro2 gt123516.79 Z mapa1",
                       }));
    // Receipt 101's discount of 10.00 goes 6.00 and 4.00 to its items of
    // 60.00 and 40.00; the cancelled item of 102 and the cancelled receipt
    // 501 go to "CANC" only; the item whose discount is its whole value
    // keeps one cent; receipt 000000 and printer 3 make no line.
    EXPECT_EQ(m.a60(), (QStringList{
                           "10 1 0700 36.00", "10 1 1800 54.00", "10 1 CANC 30.00", "10 1 DESC 10.00", "10 1 ISS 25.00",
                           "10 2 0700 18.00", "10 2 1800 29.00", "10 2 CANC 30.00", "10 2 DESC 3.00",
                           "11 1 1800 0.01", "11 1 DESC 29.99", "11 1 F 30.00",
                           "11 2 0700 16.00", "11 2 1800 5.00",
                       }));
    // A cancelled item adds nothing to its product's line and does not
    // label it.
    EXPECT_EQ(m.d60(), (QStringList{
                           "10 1 P1 q2 54.00 base 54.00 icms 9.72 1800",
                           "10 1 P2 q1 36.00 base 36.00 icms 2.52 0700",
                           "10 1 S1 q1 25.00 base 0.00 icms 0.00 ISS",
                           "10 2 P1 q1 29.00 base 29.00 icms 5.22 1800",
                           "10 2 P2 q2 18.00 base 18.00 icms 1.26 0700",
                           "11 1 P1 q1 0.01 base 0.01 icms 0.01 1800",
                           "11 1 P2 q3 30.00 base 0.00 icms 0.00 F",
                           "11 2 P00001 q1 5.00 base 5.00 icms 0.90 1800",
                           "11 2 P2 q2 16.00 base 16.00 icms 1.12 0700",
                       }));
    // A 60I line carries the item's net value (quantity times price, less
    // the discount, plus the surcharge), which its product's 60D line adds.
    EXPECT_EQ(m.i60(), (QStringList{
                           "10 1 101/1 P1 2D q2 54.00 base 54.00 icms 9.72 1800",
                           "10 1 101/2 P2 2D q1 36.00 base 36.00 icms 2.52 0700",
                           "10 1 102/1 S1 2D q1 25.00 base 0.00 icms 0.00 ISS",
                           "10 1 102/2 P1 2D q1 30.00 base 0.00 icms 0.00 CANC",
                           "10 2 501/1 P1 2D q1 30.00 base 0.00 icms 0.00 CANC",
                           "10 2 502/1 P1 2D q1 29.00 base 29.00 icms 5.22 1800",
                           "10 2 502/2 P2 2D q2 18.00 base 18.00 icms 1.26 0700",
                           "11 1 103/1 P1 2D q1 0.01 base 0.01 icms 0.01 1800",
                           "11 1 103/2 P2 2D q3 30.00 base 0.00 icms 0.00 F",
                           "11 2 503/1 P2 2D q2 16.00 base 16.00 icms 1.12 0700",
                           "11 2 504/1 P00001 2D q1 5.00 base 5.00 icms 0.90 1800",
                       }));
    EXPECT_EQ(m.r60(), (QStringList{
                           "022024 P00001 q1 5.00 base 5.00 1800",
                           "022024 P1 q4 83.01 base 83.01 1800",
                           "022024 P2 q8 100.00 base 70.00 0700",
                           "022024 S1 q1 25.00 base 0.00 ISS",
                       }));
    EXPECT_EQ(m.produtos75(), (QStringList{"P00001", "P1", "P2", "S1"}));
    EXPECT_EQ(m->Mensagens(), (QStringList{"A Redução Z não foi lançada em: 11/02/2024 para o maquina 0001",
                                           "A Redução Z não foi lançada em: 10/02/2024 para o maquina 0002",
                                           kAvisoX9}));
    EXPECT_EQ(m.dialogo.informacoes, QStringList{kMaquina3});
}

// The "CANC" lines as the database's own grouping makes them: the day's
// cancelled items of receipts that stand and every item of its cancelled
// receipts, by the printer its closing names, summed per 60A line.
QStringList cancelamentosDoBanco(BancoTeste& banco) {
    std::map<std::pair<QDate, QString>, double> porLinha;
    for (const char* condicao : {"COALESCE(E.CANCELADO, 'N') <> 'S' AND V.CANCELADO = 'S'", "E.CANCELADO = 'S'"}) {
        QSqlQuery q(banco.db());
        EXPECT_TRUE(q.exec(QStringLiteral(
            "SELECT E.DT_MOVIMENTO, P.NUMSERIE, P.MAQUINA, SUM(V.QUANTIDADE * V.VLRUNIT) FROM ENCERRA E "
            "INNER JOIN PDVFISC P ON P.CODEMPRESA = E.CODEMPRESA AND P.MAQUINA = SUBSTRING(E.MAQUINA FROM 2 FOR 3) "
            "INNER JOIN VENDPDV V ON V.CODEMPRESA = E.CODEMPRESA AND V.PDV = E.PDV AND V.CUPOM = E.CUPOM "
            "WHERE E.CODEMPRESA = '01' AND E.DT_MOVIMENTO BETWEEN '2024-02-01' AND '2024-02-29' AND %1 "
            "GROUP BY E.DT_MOVIMENTO, P.NUMSERIE, P.MAQUINA").arg(QLatin1String(condicao))))
            << q.lastError().text().toStdString();
        while (q.next())
            porLinha[{q.value(0).toDate(), sintegra::DecodificaSerie(q.value(1).toString(), q.value(2).toString())}] +=
                q.value(3).toDouble();
    }
    QStringList r;
    for (const auto& [linha, valor] : porLinha)
        r << QStringLiteral("%1 %2 CANC %3").arg(dia(linha.first), ecf(linha.second), n2(valor));
    return r;
}

TEST(SintegraECF, CancelamentosComoOBancoOsAgrupa) {
    // Besides the base's (an item of a standing receipt, a whole receipt):
    // a cancelled receipt whose closing names printer 2 while its items
    // name no machine or printer 1, with an item without quantity; cancelled
    // items of several receipts of one day.
    Modulo m(kEmpresa() + QStringLiteral(
        ";" INS_ENCERRA "('01', '0002', '000505', '0002', '2024-02-11', 0, 0, 'S', '0001');"
        INS_ENCERRA "('01', '0001', '000106', '0001', '2024-02-11', 0, 0, 'N', '0002');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, VLRDESC, VLRACRES,"
        " ALIQICMS, TIPOALIQZERO, CANCELADO) VALUES ('01', '0002', '000505', 1, NULL, 'P1', 3, 0.1, 0, 0, 18, NULL, 'N');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, VLRDESC, VLRACRES,"
        " ALIQICMS, TIPOALIQZERO, CANCELADO) VALUES ('01', '0002', '000505', 2, '0001', 'P2', 2, 7.3, 0, 0, 7, NULL, 'N');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, VLRDESC, VLRACRES,"
        " ALIQICMS, TIPOALIQZERO, CANCELADO) VALUES ('01', '0002', '000505', 3, '0002', 'P2', NULL, 4, 0, 0, 7, NULL, 'N');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, VLRDESC, VLRACRES,"
        " ALIQICMS, TIPOALIQZERO, CANCELADO) VALUES ('01', '0001', '000106', 1, '0001', 'P1', 0.7, 1.1, 0, 0, 18, NULL, 'S');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, VLRDESC, VLRACRES,"
        " ALIQICMS, TIPOALIQZERO, CANCELADO) VALUES ('01', '0001', '000106', 2, '0001', 'P2', 0.1, 0.2, 0, 0, 7, NULL, 'S');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, VLRDESC, VLRACRES,"
        " ALIQICMS, TIPOALIQZERO, CANCELADO) VALUES ('01', '0001', '000103', 3, '0001', 'P1', 1, 0.01, 0, 0, 18, NULL, 'S')"));
    const auto cancelamentos = [&m] {
        QStringList r = m.a60();
        r.removeIf([](const QString& l) { return !l.contains(QLatin1String(" CANC ")); });
        return r;
    };
    m.gera();
    EXPECT_EQ(cancelamentos(), (QStringList{"10 1 CANC 30.00", "10 2 CANC 30.00", "11 1 CANC 0.80", "11 2 CANC 14.90"}));
    EXPECT_EQ(cancelamentos(), cancelamentosDoBanco(m.banco));
    const qint64 comandos = m->ComandosLeitores();

    // A cancelled half cent (1.5 x 0.99) may round either way by the order
    // the items are added in: the database's sums are taken.
    m.banco.executa(QStringLiteral(
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, VLRDESC, VLRACRES,"
        " ALIQICMS, TIPOALIQZERO, CANCELADO) VALUES ('01', '0001', '000106', 3, '0001', 'P2', 1.5, 0.99, 0, 0, 7, NULL, 'S')"));
    m.gera();
    EXPECT_EQ(m->ComandosLeitores(), comandos + 2);
    EXPECT_EQ(cancelamentos(), cancelamentosDoBanco(m.banco));
}

TEST(SintegraECF, NumerosDaReducaoZParaConferirAVendaBruta) {
    // Each day whose totals are the Z-reduction's keeps the printer's own
    // gross sale and the grand total of its previous Z-reduction, for the
    // writer to compare with the day's 60A lines.
    Modulo m(kEmpresa());
    const auto figuras = [&m] {
        QStringList r;
        const auto n = [](const std::optional<double>& v) { return v ? n2(*v) : QStringLiteral("-"); };
        for (const TRegistro60M& l : m->Tipo60M)
            r << QStringLiteral("%1 %2 vb%3 ant%4")
                     .arg(dia(l.DataEmissao), ecf(l.NumSerie), n(l.VendaBrutaReducao), n(l.TotalizadorGeralAnterior)) +
                     (l.DiaReducaoAnterior.isValid()
                          ? QStringLiteral(" de %1 rz%2").arg(dia(l.DiaReducaoAnterior)).arg(l.ReducaoZAnterior)
                          : QString());
        return r;
    };
    m.gera();
    // Printer 2's 11th follows its reduction of the 10th; the 12th of
    // printer 1 its reduction of the 11th. A day without Z-reduction data
    // has no gross sale of its own, but the previous reduction, with its
    // day and counter, for the writer to continue from.
    EXPECT_EQ(figuras(), (QStringList{"10 1 vb155.00 ant-", "10 2 vb- ant-", "11 1 vb- ant123456.78 de 10 rz45",
                                      "11 2 vb21.00 ant4979.00 de 10 rz11", "12 1 vb0.00 ant123516.79 de 11 rz46"}));
    // A day typed in the Z-reduction window comes before the printer's
    // reduction of the same day.
    m.banco.executa(QStringLiteral(
        "INSERT INTO ECFGERAL (CODEMPRESA, PDV, DTULTRED, NUMULTRED, GRADTOTAL, CANCELAMENTO, TOTVENDLIQ, DESCONTOS)"
        " VALUES ('01', '0002', '2024-02-10', '0011', 4980, 30, 47, 3)"));
    m.gera();
    EXPECT_EQ(figuras().mid(1, 3), (QStringList{"10 2 vb80.00 ant-", "11 1 vb- ant123456.78 de 10 rz45",
                                                "11 2 vb21.00 ant4980.00 de 10 rz11"}));
}

TEST(SintegraECF, OpcoesDos60DIR) {
    Modulo m(kEmpresa());
    m.gera([](TOpcoesGeracao& o) { o.Gera60D = o.Gera60I = o.Gera60R = false; });
    EXPECT_EQ(m->Tipo60M.Quantidade(), 5);
    EXPECT_EQ(m->Tipo60A.Quantidade(), 14);
    EXPECT_TRUE(m->Tipo60D.Vazia());
    EXPECT_TRUE(m->Tipo60I.Vazia());
    EXPECT_TRUE(m->Tipo60R.Vazia());
    EXPECT_TRUE(m->Tipo75.Vazia());

    // 60R is left to the SAPI registers; GAM lists each product sold once.
    m.banco.executa(QStringLiteral("INSERT INTO TANQUES (CODPROD, CODTABSEF) VALUES ('P1', '123456')"));
    m.gera([](TOpcoesGeracao& o) { o.GeraSAPI = o.GeraGAM = true; });
    EXPECT_TRUE(m->Tipo60R.Vazia());
    QStringList gam;
    for (const TRegistro88EGam& l : m->Tipo88EGam) gam << l.CodProd + "/" + l.CodSef;
    EXPECT_EQ(gam, (QStringList{"P00001/00000", "P1/123456", "P2/00000", "S1/00000"}));

    // Without the printers nothing of them is read.
    m.gera([](TOpcoesGeracao& o) { o.ckECF = false; });
    EXPECT_TRUE(m->Tipo60M.Vazia());
    EXPECT_TRUE(m->Tipo60A.Vazia());
}

TEST(SintegraECF, MapaResumoComEsemTotalizadores) {
    // Printer 1's reduction of the 10th has totalizers; printer 2's of the
    // 10th has none (and no summary map); printer 1 has no reduction on
    // the 11th.
    Modulo m(kEmpresa() + QStringLiteral(
        ";INSERT INTO PARALIV (EMITEMAPARESUMO) VALUES ('S');"
        "DELETE FROM REDUCAOZ_C WHERE NUMSERIE = '%1' AND DATAREDUCAO = '2024-02-11';"
        INS_REDUCAOZ_I "('%1', '2024-02-10', 'T1800', 54.5);"
        INS_REDUCAOZ_I "('%1', '2024-02-10', 'T0700', 36);"
        INS_REDUCAOZ_I "('%1', '2024-02-10', 'S1', 25);"
        INS_REDUCAOZ_I "('%1', '2024-02-10', 'CAN-T', 30);"
        INS_REDUCAOZ_I "('%1', '2024-02-10', 'DT', 10);"
        INS_REDUCAOZ_I "('%1', '2024-02-10', 'AT', 99)").arg(kSerieA));
    m.gera();
    EXPECT_EQ(m.m60(), (QStringList{
                           "10 1 0001 2D 1-102 rz45 cro2 gt123456.78 Z mapa45",
                           "10 2 0002 2D 501-502 rz11 cro1 gt4979.00 Z mapa0",
                           "11 1 0001 2D 103-103 rz0 cro2 gt0.00 - mapa0",
                           "11 2 0002 2D 503-504 rz12 cro1 gt5000.00 Z mapa12",
                           "12 1 0001 2D 104-110 rz47 cro2 gt123516.79 Z mapa1",
                       }));
    // The 10th of printer 1 is its totalizers, nothing of its sales; the
    // days without totalizers are their sales, all their discounts and
    // cancellations included.
    EXPECT_EQ(m.a60(), (QStringList{
                           "10 1 0700 36.00", "10 1 1800 54.50", "10 1 CANC 30.00", "10 1 DESC 10.00", "10 1 ISS 25.00",
                           "10 2 0700 18.00", "10 2 1800 29.00", "10 2 CANC 30.00", "10 2 DESC 3.00",
                           "11 1 1800 0.01", "11 1 DESC 29.99", "11 1 F 30.00",
                           "11 2 0700 16.00", "11 2 1800 5.00",
                       }));
    EXPECT_EQ(m->Mensagens(), (QStringList{"A Redução Z não foi lançada em: 11/02/2024 para o maquina 0001",
                                           "O Mapa resumo não foi emitido em: 10/02/2024 para o maquina 0002",
                                           kAvisoX9}));
}

TEST(SintegraECF, LinhasGuardadasNoBanco) {
    Modulo m(kEmpresa() + QStringLiteral(
        ";INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA) VALUES ('P9', 'Arruela', 'UN');"
        INS_SINTEGRA60M "('01', '2024-02-10', '%1', '999', 'XX', '000090', '102', '000044', '003', 55.5, 777.77);"
        INS_SINTEGRA60M "('02', '2024-02-11', '%1', '001', '2D', '000001', '000002', '000001', '001', 1, 1);"
        INS_SINTEGRA60A "('01', '2024-02-10', '%1', '1800', 100);"
        INS_SINTEGRA60A "('01', '2024-02-10', '%1', 'CANC', 5);"
        INS_SINTEGRA60A "('02', '2024-02-11', '%1', '1800', 1);"
        INS_SINTEGRA60D "('01', '2024-02-10', '%1', 'P1', 2, 54, 54, '1800', 9.72);"
        INS_SINTEGRA60D "('01', '2024-02-10', '%1', 'P1', 1, 30, 30, 'CANC', 5.4);"
        INS_SINTEGRA60D "('01', '2024-02-10', '%1', 'S1', 1, 25, 25, 'ISS', 3);"
        INS_SINTEGRA60I "('01', '2024-02-11', '%2', 'XX', '000503', '001', 'P2', 2, 16.004, 16, '0700', 1.12);"
        INS_SINTEGRA60R "('01', '%2', '022024', 'P9', 1, 10, 10, '1800');"
        INS_SINTEGRA60R "('01', '%2', '012024', 'P8', 1, 10, 10, '1800')").arg(kSerieA, kSerieB));
    m.gera();
    // Model, printer number and the Z-reduction data of the day are the
    // run's; the rest as kept.
    EXPECT_EQ(m.m60().first(), "10 1 0001 2D 90-102 rz44 cro3 gt777.77 Z mapa45");
    EXPECT_EQ(m.m60().size(), 5);
    EXPECT_EQ(m->Tipo60M.Primeira()->VendaBruta, 0);
    // The day kept adds neither its sales nor its cancellations.
    EXPECT_EQ(m.a60().mid(0, 3), (QStringList{"10 1 1800 100.00", "10 1 CANC 5.00", "10 2 0700 18.00"}));
    // A "CANC" line kept is left out; an untaxed one carries no ICMS.
    EXPECT_EQ(m.d60().mid(0, 3), (QStringList{"10 1 P1 q2 54.00 base 54.00 icms 9.72 1800",
                                              "10 1 P2 q1 36.00 base 36.00 icms 2.52 0700",
                                              "10 1 S1 q1 25.00 base 0.00 icms 0.00 ISS"}));
    QStringList i11b;
    for (const QString& l : m.i60())
        if (l.startsWith("11 2")) i11b << l;
    EXPECT_EQ(i11b, QStringList{"11 2 503/1 P2 2D q2 16.00 base 16.00 icms 1.12 0700"});
    // 60R is the month's 60D lines, those kept (printer 1's 10th) with the
    // others: the month kept for printer 2 does not go into a file that
    // carries the 60D lines it would disagree with.
    EXPECT_EQ(m.r60(), (QStringList{"022024 P00001 q1 5.00 base 5.00 1800", "022024 P1 q4 83.01 base 83.01 1800",
                                    "022024 P2 q8 100.00 base 70.00 0700", "022024 S1 q1 25.00 base 0.00 ISS"}));
    EXPECT_FALSE(m.produtos75().contains("P9"));
    // Without the 60D lines printer 2's month kept stands: only printer 1's
    // sales add to 60R.
    m.gera([](TOpcoesGeracao& o) { o.Gera60D = false; });
    EXPECT_EQ(m.r60(), (QStringList{"022024 P1 q3 54.01 base 54.01 1800", "022024 P2 q4 66.00 base 36.00 F",
                                    "022024 P9 q1 10.00 base 10.00 1800", "022024 S1 q1 25.00 base 0.00 ISS"}));
    EXPECT_TRUE(m.produtos75().contains("P9"));

    // With "Ajustar preços zerados no Registro 60 I" a kept item of no value
    // is written at one cent.
    m.banco.executa(QStringLiteral("UPDATE SINTEGRA60I SET VALORTOTAL = 0.004"));
    m.gera([](TOpcoesGeracao& o) { o.AjustaPreco60I = true; });
    i11b.clear();
    for (const QString& l : m.i60())
        if (l.startsWith("11 2")) i11b << l;
    EXPECT_EQ(i11b, QStringList{"11 2 503/1 P2 2D q2 0.01 base 16.00 icms 1.12 0700"});
}

TEST(SintegraECF, CodigosGuardadosComoOsDoLeiaute) {
    // Lines kept with the printer's totalizer codes (F1, S01): each becomes
    // the layout's code, as the Z-reduction's totalizers do; two totalizers
    // of one code are one 60A line; a code that is already the layout's
    // stays (DESC is no service).
    Modulo m(kEmpresa() + QStringLiteral(
        ";INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA) VALUES ('P9', 'Arruela', 'UN');"
        INS_SINTEGRA60A "('01', '2024-02-10', '%1', '1800', 54);"
        INS_SINTEGRA60A "('01', '2024-02-10', '%1', 'F1', 10);"
        INS_SINTEGRA60A "('01', '2024-02-10', '%1', 'F2', 5);"
        INS_SINTEGRA60A "('01', '2024-02-10', '%1', 'S01', 25);"
        INS_SINTEGRA60A "('01', '2024-02-10', '%1', 'CANC', 30);"
        INS_SINTEGRA60A "('01', '2024-02-10', '%1', 'DESC', 10);"
        INS_SINTEGRA60A "('01', '2024-02-10', '%1', ' i1 ', 3);"
        INS_SINTEGRA60D "('01', '2024-02-10', '%1', 'P1', 2, 54, 54, '1800', 9.72);"
        INS_SINTEGRA60D "('01', '2024-02-10', '%1', 'P2', 1, 36, 36, 'F1', 2.52);"
        INS_SINTEGRA60D "('01', '2024-02-10', '%1', 'S1', 1, 25, 25, 'S01', 1.25);"
        INS_SINTEGRA60I "('01', '2024-02-10', '%1', '2D', '000102', '001', 'S1', 1, 25, 25, 'S01', 1.25);"
        INS_SINTEGRA60R "('01', '%1', '022024', 'P9', 1, 10, 0, 'F1')").arg(kSerieA));
    m.gera();
    QStringList a10, d10, i10;
    for (const QString& l : m.a60())
        if (l.startsWith("10 1")) a10 << l;
    for (const QString& l : m.d60())
        if (l.startsWith("10 1")) d10 << l;
    for (const QString& l : m.i60())
        if (l.startsWith("10 1")) i10 << l;
    EXPECT_EQ(a10, (QStringList{"10 1 1800 54.00", "10 1 CANC 30.00", "10 1 DESC 10.00", "10 1 F 15.00",
                                "10 1 I 3.00", "10 1 ISS 25.00"}));
    // Untaxed once read as the layout's, the line carries no ICMS.
    EXPECT_EQ(d10, (QStringList{"10 1 P1 q2 54.00 base 54.00 icms 9.72 1800", "10 1 P2 q1 36.00 base 0.00 icms 0.00 F",
                                "10 1 S1 q1 25.00 base 0.00 icms 0.00 ISS"}));
    EXPECT_EQ(i10, QStringList{"10 1 102/1 S1 2D q1 25.00 base 0.00 icms 0.00 ISS"});
    // The month kept (without the 60D lines, which 60R would otherwise be).
    m.gera([](TOpcoesGeracao& o) { o.Gera60D = false; });
    EXPECT_TRUE(m.r60().contains("022024 P9 q1 10.00 base 0.00 F"));
}

TEST(SintegraECF, RateioDoDescontoComAjusteDeCentavos) {
    Modulo m(QStringLiteral(
        "INSERT INTO PRODUTO (CODPROD) VALUES ('P1');"
        "INSERT INTO PDVFISC (CODEMPRESA, MAQUINA, NUMSERIE) VALUES ('01', '001', '%1');"
        INS_ENCERRA "('01', '0001', '000010', '0001', '2024-02-10', 10, 0, 'N', '0001');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, ALIQICMS)"
        " VALUES ('01', '0001', '000010', 1, '0001', 'P1', 1, 10, 18);"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, ALIQICMS)"
        " VALUES ('01', '0001', '000010', 2, '0001', 'P1', 1, 10, 18);"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, ALIQICMS)"
        " VALUES ('01', '0001', '000010', 3, '0001', 'P1', 1, 10, 18)").arg(codificada(kSerieA)));
    m.gera();
    EXPECT_EQ(m.a60(), (QStringList{"10 1 1800 20.00", "10 1 DESC 10.00"}));
    // Shares of a third rounded to 0.333: the discount is still shared
    // whole, in cents.
    m.gera([](TOpcoesGeracao& o) { o.AjustaCentavos = true; });
    EXPECT_EQ(m.a60(), (QStringList{"10 1 1800 20.00", "10 1 DESC 10.00"}));
    EXPECT_EQ(m.d60(), QStringList{"10 1 P1 q3 20.00 base 20.00 icms 3.60 1800"});
}

TEST(SintegraECF, ItemComParteDoDescontoDoCupom) {
    // A discount of 1.00 on three items of 10.00: shared in cents, 0.34 to
    // the first of the equal items and 0.33 to each other, so that the items
    // add up to the receipt (29.00), as the day's 60A line does. The 60I line
    // is the item's net value (not its unit price), and 60D and 60R add the
    // same cents to value and base: a product taxed in full has its base
    // equal to its value.
    Modulo m(QStringLiteral(
        "INSERT INTO PRODUTO (CODPROD) VALUES ('P1');"
        "INSERT INTO PDVFISC (CODEMPRESA, MAQUINA, NUMSERIE) VALUES ('01', '001', '%1');"
        INS_ENCERRA "('01', '0001', '000010', '0001', '2024-02-10', 1, 0, 'N', '0001');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, ALIQICMS)"
        " VALUES ('01', '0001', '000010', 1, '0001', 'P1', 2, 5, 18);"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, ALIQICMS)"
        " VALUES ('01', '0001', '000010', 2, '0001', 'P1', 1, 10, 18);"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, ALIQICMS)"
        " VALUES ('01', '0001', '000010', 3, '0001', 'P1', 1, 10, 18)").arg(codificada(kSerieA)));
    m.gera();
    EXPECT_EQ(m.i60(), (QStringList{"10 1 10/1 P1 2D q2 9.66 base 9.66 icms 1.74 1800",
                                    "10 1 10/2 P1 2D q1 9.67 base 9.67 icms 1.74 1800",
                                    "10 1 10/3 P1 2D q1 9.67 base 9.67 icms 1.74 1800"}));
    EXPECT_EQ(m.a60(), (QStringList{"10 1 1800 29.00", "10 1 DESC 1.00"}));
    EXPECT_EQ(m.d60(), QStringList{"10 1 P1 q4 29.00 base 29.00 icms 5.22 1800"});
    EXPECT_EQ(m.r60(), QStringList{"022024 P1 q4 29.00 base 29.00 1800"});
}

TEST(SintegraECF, RotuloDo60DNaoDependeDaOrdemDosItens) {
    for (const char* cancelado : {"1", "2"}) {
        SCOPED_TRACE(cancelado);
        Modulo m(QStringLiteral(
            "INSERT INTO PRODUTO (CODPROD) VALUES ('P1');"
            "INSERT INTO PDVFISC (CODEMPRESA, MAQUINA, NUMSERIE) VALUES ('01', '001', '%1');"
            INS_ENCERRA "('01', '0001', '000010', '0001', '2024-02-10', 0, 0, 'N', '0001');"
            "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, ALIQICMS, CANCELADO)"
            " VALUES ('01', '0001', '000010', 1, '0001', 'P1', 1, 10, 18, 'N');"
            "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, ALIQICMS, CANCELADO)"
            " VALUES ('01', '0001', '000010', 2, '0001', 'P1', 4, 10, 18, 'N');"
            "UPDATE VENDPDV SET CANCELADO = 'S', QUANTIDADE = 4 WHERE ITEM = %2;"
            "UPDATE VENDPDV SET QUANTIDADE = 1 WHERE ITEM <> %2").arg(codificada(kSerieA), QLatin1String(cancelado)));
        m.gera();
        EXPECT_EQ(m.d60(), QStringList{"10 1 P1 q1 10.00 base 10.00 icms 1.80 1800"});
        EXPECT_EQ(m.a60(), (QStringList{"10 1 1800 10.00", "10 1 CANC 40.00"}));
    }
}

TEST(SintegraECF, ItensDoDiaEmOrdemDeCupomEmCadaLinhaDoEcf) {
    // Receipts of a day stored out of order are read in receipt order: the
    // last item of a product (receipt 202, at 12 %) labels its 60D and 60R
    // lines. A machine named by two rows of PDVFISC has its sales under
    // each serial; the other branch's row is not among them.
    Modulo m(QStringLiteral(
        "INSERT INTO PRODUTO (CODPROD) VALUES ('P1');"
        "INSERT INTO PDVFISC (CODEMPRESA, MAQUINA, NUMSERIE) VALUES ('01', '001', '%2');"
        "INSERT INTO PDVFISC (CODEMPRESA, MAQUINA, NUMSERIE) VALUES ('01', '001', '%1');"
        "INSERT INTO PDVFISC (CODEMPRESA, MAQUINA, NUMSERIE) VALUES ('02', '001', '%3');"
        INS_ENCERRA "('01', '0001', '000202', '0001', '2024-02-10', 0, 0, 'N', '0001');"
        INS_ENCERRA "('01', '0001', '000201', '0001', '2024-02-10', 0, 0, 'N', '0001');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, ALIQICMS, CANCELADO)"
        " VALUES ('01', '0001', '000202', 2, '0001', 'P1', 1, 5, 12, 'N');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, ALIQICMS, CANCELADO)"
        " VALUES ('01', '0001', '000202', 1, '0001', 'P1', 1, 20, 12, 'N');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, ALIQICMS, CANCELADO)"
        " VALUES ('01', '0001', '000201', 1, '0001', 'P1', 1, 10, 18, 'N')")
                 .arg(codificada(kSerieA), codificada(kSerieB), codificada(kSerieOutra)));
    m.gera([](TOpcoesGeracao& o) { o.Gera60R = true; });
    EXPECT_EQ(m.i60(), (QStringList{
                           "10 1 201/1 P1 2D q1 10.00 base 10.00 icms 1.80 1800",
                           "10 1 202/1 P1 2D q1 20.00 base 20.00 icms 2.40 1200",
                           "10 1 202/2 P1 2D q1 5.00 base 5.00 icms 0.60 1200",
                           "10 2 201/1 P1 2D q1 10.00 base 10.00 icms 1.80 1800",
                           "10 2 202/1 P1 2D q1 20.00 base 20.00 icms 2.40 1200",
                           "10 2 202/2 P1 2D q1 5.00 base 5.00 icms 0.60 1200",
                       }));
    EXPECT_EQ(m.d60(), (QStringList{"10 1 P1 q3 35.00 base 35.00 icms 4.80 1200",
                                    "10 2 P1 q3 35.00 base 35.00 icms 4.80 1200"}));
    EXPECT_EQ(m.r60(), QStringList{"022024 P1 q6 70.00 base 70.00 1200"});
}

TEST(SintegraECF, BancoAntigoSemFilialNosEcfs) {
    // One branch per database: no branch column in PDVFISC, so neither the
    // branch nor the closings' cancellation mark is read, and the
    // cancellations are those typed in the Z-reduction window.
    Modulo m(QStringLiteral(
        "ALTER TABLE PDVFISC DROP CODEMPRESA;"
        "INSERT INTO PRODUTO (CODPROD) VALUES ('P1');"
        "INSERT INTO PDVFISC (MAQUINA, NUMSERIE, NUMSERIEDESCRIPTOGRAFADO) VALUES ('001', '%1', '%2');"
        INS_ENCERRA "('XX', '0001', '000010', '0001', '2024-02-10', 0, 0, 'S', '0001');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, ALIQICMS)"
        " VALUES ('YY', '0001', '000010', 1, '0001', 'P1', 1, 30, 18);"
        "INSERT INTO ECFGERAL (CODEMPRESA, PDV, DTULTRED, NUMULTRED, GRADTOTAL, CANCELAMENTO, TOTVENDLIQ, DESCONTOS)"
        " VALUES ('01', '0001', '2024-02-10', '0007', 500, 12.5, 30, 0);"
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES) VALUES ('%2', '2024-02-10', '000007')")
                 .arg(codificada(kSerieA), kSerieA));
    m.gera();
    EXPECT_EQ(m.m60(), QStringList{"10 1 0001 2D 10-10 rz7 cro1 gt500.00 Z mapa7"});
    EXPECT_EQ(m.a60(), (QStringList{"10 1 1800 30.00", "10 1 CANC 12.50"}));
    EXPECT_TRUE(m.dialogo.informacoes.isEmpty());
}

TEST(SintegraECF, SerieMalCodificadaNoCadastro) {
    Modulo m(QStringLiteral(
        "INSERT INTO PRODUTO (CODPROD) VALUES ('P1');"
        "INSERT INTO PDVFISC (CODEMPRESA, MAQUINA, NUMSERIE) VALUES ('01', '001', 'ECF1');"
        INS_ENCERRA "('01', '0001', '000010', '0001', '2024-02-10', 0, 0, 'N', '0001');"
        "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, ALIQICMS)"
        " VALUES ('01', '0001', '000010', 1, '0001', 'P1', 1, 30, 18)"));
    try {
        (void)m->GeraRegistros(m.opcoes());
        ADD_FAILURE() << "sem erro";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith("O número de série do ECF 0001 no cadastro dos ECFs (PDVFISC) não está "
                                            "codificado como o sistema o grava: "))
            << e.mensagem().toStdString();
    }
}

TEST(SintegraECF, NumeroGuardadoQueNaoENumeroNomeiaAMaquina) {
    // A counter kept as text that is no number stops the run, naming the
    // closing as the operator knows it (with its table, for the support),
    // the machine as the sales keep it and the day.
    for (const auto& [cupom, cro, inicio] :
         {std::tuple{"0010A", "0001", "fechamento de caixa (ENCERRA) da máquina 0001 em 10/02/2024: "},
          std::tuple{"000010", "0X1", "fechamento de caixa (ENCERRA), CRO da máquina 0001 em 10/02/2024: "}}) {
        Modulo m(QStringLiteral("INSERT INTO PRODUTO (CODPROD) VALUES ('P1');"
                                "INSERT INTO PDVFISC (CODEMPRESA, MAQUINA, NUMSERIE) VALUES ('01', '001', '%1');"
                                INS_ENCERRA "('01', '0001', '%2', '0001', '2024-02-10', 0, 0, 'N', '%3');"
                                "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, "
                                "VLRUNIT, ALIQICMS) VALUES ('01', '0001', '%2', 1, '0001', 'P1', 1, 30, 18)")
                     .arg(codificada(kSerieA), QLatin1String(cupom), QLatin1String(cro)));
        try {
            (void)m->GeraRegistros(m.opcoes());
            ADD_FAILURE() << "sem erro: " << inicio;
        } catch (const ErroConversao& e) {
            EXPECT_TRUE(e.mensagem().startsWith(QString::fromUtf8(inicio))) << e.mensagem().toStdString();
        }
    }
}

TEST(SintegraECF, Registro60ADosTotalizadoresDaReducaoZ) {
    Modulo m(QStringLiteral(
        "INSERT INTO PARALIV (EMITEMAPARESUMO) VALUES ('S');"
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES) VALUES ('ECF1', '2024-02-10', '000001');"
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES) VALUES ('ECF1', '2024-02-11', '000002');"
        INS_REDUCAOZ_I "('ECF1', '2024-02-10', 'T1700', 100);"
        INS_REDUCAOZ_I "('ECF1', '2024-02-10', 'T1700', 50);"
        INS_REDUCAOZ_I "('ECF1', '2024-02-10', 'F1', 30);"
        INS_REDUCAOZ_I "('ECF1', '2024-02-10', 'I1', 20);"
        INS_REDUCAOZ_I "('ECF1', '2024-02-10', 'can-t', 5);"
        INS_REDUCAOZ_I "('ECF1', '2024-02-10', 'DT', 2);"
        INS_REDUCAOZ_I "('ECF1', '2024-02-10', 'S1', 10);"
        INS_REDUCAOZ_I "('ECF1', '2024-02-10', 'AT', 1);"
        INS_REDUCAOZ_I "('ECF1', '2024-02-10', 'opnf', 1);"
        INS_REDUCAOZ_I "('ECF1', '2024-02-10', 'dt', 3);"
        INS_REDUCAOZ_I "('ECF1', '2024-02-10', 't0700', 4)"));
    const QDate d10(2024, 2, 10);
    EXPECT_TRUE(m->MapaResumoReducaoZ("ECF1", d10));
    const QStringList esperado{"10 1 0700 4.00", "10 1 1700 150.00", "10 1 CANC 5.00", "10 1 D 3.00",
                               "10 1 DESC 2.00", "10 1 F 30.00", "10 1 I 20.00", "10 1 ISS 10.00"};
    EXPECT_EQ(m.a60(), esperado);
    // Asked again (every sale of the day asks): nothing more.
    EXPECT_TRUE(m->MapaResumoReducaoZ("ECF1", d10));
    EXPECT_EQ(m.a60(), esperado);
    // A reduction without totalizers, or none.
    EXPECT_FALSE(m->MapaResumoReducaoZ("ECF1", QDate(2024, 2, 11)));
    EXPECT_FALSE(m->MapaResumoReducaoZ("ECF1", QDate(2024, 2, 12)));
    EXPECT_EQ(m->Tipo60A.Quantidade(), 8);

    // A day already in the table keeps its lines.
    m->LimpaTabelas();
    m->Tipo60A.Adiciona(TRegistro60A{.DataEmissao = d10, .NumSerie = "ECF1", .AliqICMS = "1800", .ValorTotal = 1});
    EXPECT_TRUE(m->MapaResumoReducaoZ("ECF1", d10));
    EXPECT_EQ(m.a60(), QStringList{"10 1 1800 1.00"});

    // Without the mapa-resumo the sales make the day.
    m.banco.executa(QStringLiteral("UPDATE PARALIV SET EMITEMAPARESUMO = 'N'"));
    m->RecarregaParaLiv();
    m->LimpaTabelas();
    EXPECT_FALSE(m->MapaResumoReducaoZ("ECF1", d10));
    EXPECT_TRUE(m->Tipo60A.Vazia());
}

TEST(SintegraECF, AliquotaDoEstadoEIcmsDoFrete) {
    Modulo m(QStringLiteral(
        "INSERT INTO ESTADOS (ESTADO, ALIQICM) VALUES ('SP', 18);"
        "INSERT INTO ESTADOS (ESTADO, ALIQICM) VALUES ('MG', NULL)"));
    EXPECT_DOUBLE_EQ(m->AliquotaInternaEstado("SP"), 18);
    EXPECT_DOUBLE_EQ(m->AliquotaInternaEstado(" SP "), 18);
    EXPECT_DOUBLE_EQ(m->AliquotaInternaEstado("MG"), 0);
    EXPECT_DOUBLE_EQ(m->AliquotaInternaEstado("RJ"), 0);
    EXPECT_FALSE(m->UsaICMSFreteEstado());   // no row

    // A blank state is 0 without reading (there is no table to read).
    Modulo semTabela(QStringLiteral("DROP TABLE ESTADOS;INSERT INTO PARATLM (ICMSFRETEESTADO) VALUES ('S')"));
    EXPECT_DOUBLE_EQ(semTabela->AliquotaInternaEstado("  "), 0);
    EXPECT_THROW(semTabela->AliquotaInternaEstado("SP"), Erro);
    EXPECT_TRUE(semTabela->UsaICMSFreteEstado());
}
