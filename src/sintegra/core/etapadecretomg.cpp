// Stage: the registers 88STES and 88STITNF of the Minas Gerais decree on
// substitution tax, for a branch in "MG" whose setting asks for them. Each
// product the branch sold to final consumers in the state with
// substitution tax in the period gets one 88STES line: its stock at the
// inventory date (the date of the change in taxation typed in the window,
// or the eve of the period), all its grades together, with the ICMS of
// that stock valued at the product's newest incoming item with
// substitution tax up to the sale, whatever its grade; and that item as
// its one 88STITNF line. A product whose entry is not found for one sale
// is tried again on its next sale.
//
// Here the ICMS values of 88STES are totals for the stock, not per unit:
// the substitution tax and the supplier's own ICMS of the entry (its ICMS
// amount, or its base at its rate when the amount is not kept), per unit
// of the entry, times the stock.

#include "sintegra/core/dmsintegra.h"

#include "base/funcoes.h"
#include "sintegra/core/consultas.h"
#include "sintegra/core/consultasfiscais.h"

#include <QSet>
#include <QSqlQuery>

using namespace sintegra;

namespace {

QString soAlgarismos(const QString& texto) {
    QString r;
    for (QChar c : texto)
        if (c.isDigit()) r += c;
    return r;
}

}  // namespace

void TDMSintegra::VerificaDecretoMG(const QString& dataMudancaST) {
    const QString texto = QStringLiteral("Verificando Decreto 47547 MG");
    MostraStatus(0, texto);
    const QString codEmpresa = CodEmpresa();

    // 1. The outgoing items with substitution tax of the period.
    std::vector<TSaidaICMSST> saidas;
    TApuracaoICMSSTDao(CnVeltraxLocal())
        .Seleciona(saidas, codEmpresa, DataInicial, DataFinal, TApuracaoICMSSTDao::Ordem::PorProduto);
    if (saidas.empty()) return;

    // 2. The inventory date, and every product's stock at it.
    const QString mudanca = Apara(QString(dataMudancaST).remove(QLatin1Char('/')));
    const QDate dataInventario = mudanca.isEmpty() ? DataInicialData().addDays(-1) : DataDoTexto(dataMudancaST);
    const QHash<QString, EstoqueCusto> estoques = CustoEstoqueFilial(dataInventario);

    QSqlQuery qEntrada = Prepara(CnVeltrax(), QStringLiteral(
        "SELECT FIRST 1 I.CODEMPRESA, I.NUMERONF, I.CODFORNEC, I.CODPROD, I.CFOP, I.CODTRIBUT, "
        "COALESCE(I.QUANTIDADE, 0) AS QUANTIDADE, COALESCE(I.PRECONF, 0) AS PRECONF, "
        "COALESCE(I.DESCVLR, 0) AS DESCVLR, COALESCE(I.VLRBASEICMS, 0) AS VLRBASEICMS, "
        "COALESCE(I.BASESTVALOR, 0) AS BASESTVALOR, COALESCE(I.ALIQINTERNAST, 0) AS ALIQINTERNAST, "
        "COALESCE(I.ALIQICM, 0) AS ALIQICM, COALESCE(I.VLRICMS, 0) AS VLRICMS, COALESCE(I.ALIQIPI, 0) AS ALIQIPI, "
        "COALESCE(I.VALORSUBSTRIB, 0) AS VALORSUBSTRIB, C.MODELO, C.SERIE, C.DT_ENTRADA, C.NUMERONFORIGINAL, "
        "F.CGCCPF, F.ESTADO, F.NOME "
        "FROM NFENTRI I "
        "INNER JOIN NFENTRC C ON C.CODEMPRESA = I.CODEMPRESA AND C.NUMERONF = I.NUMERONF "
        "AND C.CODFORNEC = I.CODFORNEC "
        "INNER JOIN FORNECE F ON F.CODFORNEC = I.CODFORNEC "
        "INNER JOIN PRODUTO P ON P.CODPROD = I.CODPROD "
        "WHERE I.CODEMPRESA = :PCodEmpresa AND I.CODPROD = :PCodProd "
        "AND I.VALORSUBSTRIB > 0 AND I.QUANTIDADE > 0 AND C.DT_ENTRADA <= :PData "
        "ORDER BY C.DT_ENTRADA DESC, C.NUMERONF DESC, C.CODFORNEC DESC"));
    // Product and day whose entry was not found.
    QSet<QString> semEntrada;

    IniciaProgresso(texto, static_cast<int>(saidas.size()));
    for (const TSaidaICMSST& s : saidas) {
        CodigoAtual = s.CODPROD;
        AvancaProgresso(texto + QLatin1Char(' '), s.CODPROD);
        // 3.1 One line per product.
        if (Tipo88stes.Existe(TRegistro88STES{.codprod = s.CODPROD})) continue;
        const QString chave = s.CODPROD + QLatin1Char('|') + s.DT_EMISSAO.toString(Qt::ISODate);
        if (semEntrada.contains(chave)) continue;

        // 3.2 The stock at the inventory date, over every grade of the
        // product at the branch (none without CompProd: 0).
        const double estoque = estoques.value(s.CODPROD).Quantidade;

        // 3.3 The newest entry with substitution tax up to the sale, of any
        // grade: its values per unit are those of the product, whose stock
        // is of every grade.
        qEntrada.bindValue(QStringLiteral(":PCodEmpresa"), codEmpresa);
        qEntrada.bindValue(QStringLiteral(":PCodProd"), s.CODPROD);
        qEntrada.bindValue(QStringLiteral(":PData"), s.DT_EMISSAO);
        Executa(qEntrada);
        if (!qEntrada.next()) {
            qEntrada.finish();
            semEntrada.insert(chave);
            continue;
        }
        auto numero = [&qEntrada](const char* campo) { return Numero(qEntrada, QLatin1String(campo)); };
        auto textoCampo = [&qEntrada](const char* campo) { return Texto(qEntrada, QLatin1String(campo)); };
        const double quantidade = numero("QUANTIDADE");   // above 0 (the statement asks for it)
        const double preco = numero("PRECONF");
        const double baseIcms = numero("VLRBASEICMS");
        const double aliquotaIcms = numero("ALIQICM");
        const double valorIcms = numero("VLRICMS");
        const QString numeroNf = textoCampo("NUMERONF");
        const QString codFornec = textoCampo("CODFORNEC");
        const QString estado = textoCampo("ESTADO");
        TRegistro88STITNF item{
            .Cnpj = soAlgarismos(textoCampo("CGCCPF")),
            .Modelo = Apara(textoCampo("MODELO")),
            .Serie = Apara(textoCampo("SERIE")),
            .Numnf = NumeroDocumento(ZeroEsquerda(NumeroNotaSeisDigitos(numeroNf), 6)),
            .Cfop = Apara(textoCampo("CFOP")),
            .CST = Apara(textoCampo("CODTRIBUT")),
            .Numeroitem = PosicaoItemNota(textoCampo("CODEMPRESA"), numeroNf, codFornec, s.CODPROD).toLongLong(),
            .DataEntrada = Data(qEntrada, QStringLiteral("DT_ENTRADA")),
            .CodProd = s.CODPROD,
            .Quantidade = quantidade,
            .ValorProduto = preco,
            .Valordesc = numero("DESCVLR"),
            .BaseIcmsOP = baseIcms > 0 ? baseIcms : quantidade * preco,
            .BaseicmsSt = numero("BASESTVALOR"),
            .AliqIcmsSt = numero("ALIQINTERNAST"),
            .AliqIcmsOp = aliquotaIcms,
            .Valoripi = quantidade * preco * numero("ALIQIPI") / 100,
            .NUMNFORIGINAL = NumeroNotaOriginal(
                textoCampo("NUMERONFORIGINAL"),
                QStringLiteral("Nota de entrada %1 do fornecedor %2").arg(Apara(numeroNf), Apara(codFornec)))};
        const double substituicao = numero("VALORSUBSTRIB");
        qEntrada.finish();

        // 3.4 The stock's line, with its ICMS for the whole quantity. The
        // supplier's own ICMS is the entry's ICMS (its amount, else its base
        // at its rate), not its base.
        TRegistro88STES linha{.Cnpj = CNPJEmpresa, .Datainventario = dataInventario, .codprod = s.CODPROD};
        if (estoque > 0) {
            double unitario = 0;
            if (valorIcms > 0) {
                unitario = valorIcms / quantidade;
            } else if (baseIcms != 0) {
                unitario = baseIcms * aliquotaIcms / 100 / quantidade;
            } else if (const double aliquota = AliquotaInternaEstado(estado); aliquota != 0) {
                unitario = preco * aliquota / 100;
            }
            linha.Quantidade = estoque;
            linha.ValorIcmsSt = substituicao / quantidade * estoque;
            linha.ValoricmsOp = unitario * estoque;
        }
        Tipo88stes.Adiciona(std::move(linha));
        // 3.5 The entry behind it.
        AdicionaRegistro88STITNF(item);
    }
    FinalizaProgresso();
}
