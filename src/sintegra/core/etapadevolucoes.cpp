// Stage: the products received back from fiscal-printer sales (register
// 88DV). A return order of the period (type "51", invoiced, its returned
// sale of type "56") names the receipt it undoes in CodPedidoDevolucao: the
// point of sale, then the six digits of the receipt ("1000201" is receipt
// 000201 of point of sale 0001). Every item of the order's invoice gives one
// row per line of that receipt with the item's product, dated by the
// receipt's closing and carrying the printer's serial number.

#include "sintegra/core/dmsintegra.h"

#include "base/datas.h"
#include "base/erro.h"
#include "base/funcoes.h"
#include "data/firebird.h"
#include "sintegra/core/consultas.h"
#include "sintegra/core/ecf.h"

#include <QHash>
#include <QSqlQuery>
#include <vector>

using namespace sintegra;

namespace {

// One pair of return order and invoice. The list below fills it by position, and the first five
// fields are all texts, so a change in their order still compiles but puts values in the wrong
// fields.
struct Devolucao {
    QString codPedido, codPedidoDevolucao, cgcCpf, serie, numNf;
    QDate emissao;
};

// Only the digits of a CNPJ or CPF typed with its punctuation.
QString soAlgarismos(const QString& texto) {
    // The result stays a text, so leading zeros survive: "000.111.222-33" gives "00011122233". A
    // blank input gives an empty text.
    QString r;
    for (QChar c : texto)
        if (c.isDigit()) r += c;
    return r;
}

}  // namespace

// Works in two passes: the orders are first read whole into memory, then each is followed from
// invoice item to receipt lines, and from those to the closing and the printer. Orders and
// invoices come from CnVeltraxLocal, receipts, closings and printers from CnVeltrax. Rows are
// added to Tipo88DV along the way.
void TDMSintegra::VerificaDevolucoes() {
    const QString texto = QStringLiteral("Verificando Movimentação de Produtos");
    MostraStatus(0, texto);

    // The period is tested on the order's date, while the row carries the invoice's issue date, so
    // a row may be dated outside the period. The inner joins drop an order without an invoice or a
    // client, and give an order with two invoices two entries, each with its own items.
    QSqlQuery qPedidos = Prepara(CnVeltraxLocal(), QStringLiteral(
        "SELECT P.CODPEDIDO, P.CODCLIENTE, P.CODPEDIDODEVOLUCAO, P.DATAPEDIDO, N.CODEMPRESA, N.TIPOPEDIDO, N.SERIE, "
        "N.NUMNF, N.DT_EMISSAO, CL.CGCCPF "
        "FROM PEDIDOC P "
        "INNER JOIN NFSAIDC N ON N.CODEMPRESA = P.CODEMPRESA AND N.CODPEDIDO = P.CODPEDIDO "
        "AND N.TIPOPEDIDO = P.TIPOPEDIDO AND N.CODCLIENTE = P.CODCLIENTE "
        "INNER JOIN CLIENTE CL ON CL.CODCLIENTE = P.CODCLIENTE "
        "WHERE N.CODEMPRESA = :PCodEmpresa AND P.FATURADO = 'S' AND P.TIPOPEDIDODEVOLUCAO = '56' "
        "AND P.TIPOPEDIDO = '51' AND P.DATAPEDIDO BETWEEN :PDataIni AND :PDataFim "
        "ORDER BY P.DATAPEDIDO, P.CODPEDIDO, N.SERIE, N.NUMNF"));
    LigaEmpresa(qPedidos, *this);
    LigaPeriodo(qPedidos, *this);
    Executa(qPedidos);
    std::vector<Devolucao> pedidos;
    while (qPedidos.next())
        pedidos.push_back({Texto(qPedidos, QStringLiteral("CODPEDIDO")),
                           Apara(Texto(qPedidos, QStringLiteral("CODPEDIDODEVOLUCAO"))),
                           soAlgarismos(Texto(qPedidos, QStringLiteral("CGCCPF"))),
                           Texto(qPedidos, QStringLiteral("SERIE")), Texto(qPedidos, QStringLiteral("NUMNF")),
                           Data(qPedidos, QStringLiteral("DT_EMISSAO"))});
    // Leaves before IniciaProgresso, so there is no progress to close on this path.
    if (pedidos.empty()) return;

    // These four statements are prepared once and run again with new values inside the loops, so
    // each is finished after its rows are read and before its next run.
    QSqlQuery qItens = Prepara(CnVeltraxLocal(), QStringLiteral(
        "SELECT CODPROD, QUANTIDADE, PRECOUNIT, VLRBASEICMS, VLRICMS FROM NFSAIDI "
        "WHERE CODEMPRESA = :PCodEmpresa AND NUMNF = :PNumNf AND SERIE = :PSerie ORDER BY ITEM"));
    QSqlQuery qVendas = Prepara(CnVeltrax(), QStringLiteral(
        "SELECT ITEM, MAQUINA, CUPOM, PDV FROM VENDPDV WHERE CODPROD = :PCodProd AND CUPOM = :PCupom "
        "AND PDV = :PPdv%1 ORDER BY ITEM").arg(FiltroEmpresa(*this, QStringLiteral("VENDPDV"))));
    QSqlQuery qEncerra = Prepara(CnVeltrax(), QStringLiteral(
        "SELECT DT_MOVIMENTO FROM ENCERRA WHERE PDV = :PPdv AND CUPOM = :PCupom%1")
        .arg(FiltroEmpresa(*this, QStringLiteral("ENCERRA"))));
    QSqlQuery qPdvFisc = Prepara(CnVeltrax(), QStringLiteral(
        "SELECT NUMSERIE FROM PDVFISC WHERE MAQUINA = :PMaquina%1")
        .arg(FiltroEmpresa(*this, QStringLiteral("PDVFISC"))));
    // Closings and printers read once per run.
    QHash<QString, QDate> encerramentos;
    QHash<QString, QString> series;

    IniciaProgresso(texto, static_cast<int>(pedidos.size()));
    for (const Devolucao& d : pedidos) {
        AvancaProgresso(texto + QLatin1Char(' '), d.codPedido);

        // The point of sale and the receipt of the returned sale.
        const QString& codigo = d.codPedidoDevolucao;
        bool ok = false;
        // For "12000345" the first two characters give 12 and the last six give receipt "000345".
        const qint64 pdv = codigo.left(codigo.size() - 6).toLongLong(&ok);
        // The length needs its own test: left() with a negative count returns the whole text, so
        // "123" would otherwise pass as point of sale 123. With exactly six characters the point
        // of sale is empty and the conversion fails as well. Zero is accepted. The exception is
        // not caught here, so one bad code ends the stage.
        if (codigo.size() <= 6 || !ok || pdv < 0)
            throw ErroConversao(QStringLiteral("O pedido de devolução %1 não indica o PDV e o cupom da venda "
                                               "devolvida (\"%2\"): são esperados o número do PDV seguido dos seis "
                                               "algarismos do cupom.")
                                    .arg(Apara(d.codPedido), codigo));
        // The sale lines are searched with the point of sale padded to four digits, 12 as "0012",
        // and with the receipt's six characters, zeros included.
        const QString ponto = FormataValor(4, 0, static_cast<double>(pdv));
        const QString cupom = codigo.right(6);

        qItens.bindValue(QStringLiteral(":PCodEmpresa"), CodEmpresa());
        qItens.bindValue(QStringLiteral(":PNumNf"), d.numNf);
        qItens.bindValue(QStringLiteral(":PSerie"), d.serie);
        Executa(qItens);
        // Copied out so that the statement is free before the receipts are searched.
        std::vector<QSqlRecord> itens;
        while (qItens.next()) itens.push_back(sintegra::Registro(qItens));
        qItens.finish();

        for (const QSqlRecord& item : itens) {
            const QString codProd = Texto(item, QStringLiteral("CODPROD"));
            qVendas.bindValue(QStringLiteral(":PCodProd"), codProd);
            qVendas.bindValue(QStringLiteral(":PCupom"), cupom);
            qVendas.bindValue(QStringLiteral(":PPdv"), ponto);
            LigaEmpresa(qVendas, *this);
            Executa(qVendas);
            struct Venda {
                qint64 item;
                QString maquina, cupom, pdv;
            };
            std::vector<Venda> vendas;
            while (qVendas.next())
                vendas.push_back({Valor(qVendas, QStringLiteral("ITEM")).toLongLong(),
                                  Texto(qVendas, QStringLiteral("MAQUINA")), Texto(qVendas, QStringLiteral("CUPOM")),
                                  Texto(qVendas, QStringLiteral("PDV"))});
            qVendas.finish();
            // A returned product that is not on the receipt gives no row and no message.
            if (vendas.empty()) continue;

            // The closing and the printer of the first sale line.
            const Venda& primeira = vendas.front();
            // All the lines found share one point of sale and receipt, so one closing serves them.
            // The printer is that of the line with the lowest ITEM.
            const QString chaveEncerra = Apara(primeira.pdv) + QLatin1Char('/') + Apara(primeira.cupom);
            if (!encerramentos.contains(chaveEncerra)) {
                qEncerra.bindValue(QStringLiteral(":PPdv"), primeira.pdv);
                qEncerra.bindValue(QStringLiteral(":PCupom"), primeira.cupom);
                LigaEmpresa(qEncerra, *this);
                Executa(qEncerra);
                // A closing that is not found is kept as an invalid date, so contains() finds the
                // key next time and the search is not repeated. The row is still added, with that
                // invalid date.
                encerramentos.insert(chaveEncerra,
                                     qEncerra.next() ? Data(qEncerra, QStringLiteral("DT_MOVIMENTO")) : QDate());
                qEncerra.finish();
            }
            const QString maquina = NumeroMaquina(primeira.maquina);
            if (!series.contains(maquina)) {
                qPdvFisc.bindValue(QStringLiteral(":PMaquina"), maquina);
                LigaEmpresa(qPdvFisc, *this);
                Executa(qPdvFisc);
                // As with the closings, an unknown printer is remembered, here as an empty serial
                // number. The stored number is decoded together with the machine's number, so both
                // must belong to the same printer.
                series.insert(maquina, qPdvFisc.next()
                                           ? DecodificaSerie(Texto(qPdvFisc, QStringLiteral("NUMSERIE")), maquina)
                                           : QString());
                qPdvFisc.finish();
            }

            for (const Venda& v : vendas) {
                TRegistro88DV l;
                l.DataEmissao = d.emissao;
                l.Serie = d.serie;
                l.Numero = NumeroDocumento(ZeroEsquerda(NumeroNotaSeisDigitos(d.numNf), 6));
                l.Cupom = NumeroDocumento(v.cupom);
                l.DataMovimento = encerramentos.value(chaveEncerra);
                // The item number and the receipt come from the sale line; the quantity, price and
                // ICMS amounts below come from the return invoice's item.
                l.Item = v.item;
                l.CodProd = codProd;
                l.Quantidade = item.value(QStringLiteral("QUANTIDADE")).toDouble();
                l.NumSerie = series.value(maquina);
                l.CNPJ = d.cgcCpf;
                l.PrecoUnit = item.value(QStringLiteral("PRECOUNIT")).toDouble();
                l.BaseICMS = item.value(QStringLiteral("VLRBASEICMS")).toDouble();
                l.ValorICMS = item.value(QStringLiteral("VLRICMS")).toDouble();
                Tipo88DV.Adiciona(std::move(l));
            }
        }
    }
    FinalizaProgresso();
}
