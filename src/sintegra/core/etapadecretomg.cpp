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
#include "data/leitorfirebird.h"
#include "sintegra/core/consultas.h"
#include "sintegra/core/consultasfiscais.h"

#include <QSet>
#include <utility>
#include <vector>

using namespace sintegra;

namespace {

QString soAlgarismos(const QString& texto) {
    QString r;
    for (QChar c : texto)
        if (c.isDigit()) r += c;
    return r;
}

// A text without its trailing blanks: the database compares texts so.
QString semBrancosFinais(const QString& texto) {
    qsizetype n = texto.size();
    while (n > 0 && texto.at(n - 1) == QLatin1Char(' ')) --n;
    return texto.left(n);
}

}  // namespace

void TDMSintegra::VerificaDecretoMG(const QString& dataMudanca) {
    const QString texto = QStringLiteral("Verificando Decreto 47547 MG");
    MostraStatus(0, texto);
    const QString codEmpresa = CodEmpresa();

    // 1. The outgoing items with substitution tax of the period.
    std::vector<TSaidaICMSST> saidas;
    TApuracaoICMSSTDao(CnVeltraxLocal())
        .Seleciona(saidas, codEmpresa, DataInicial, DataFinal, TApuracaoICMSSTDao::Ordem::PorProduto);
    if (saidas.empty()) return;

    // 2. The inventory date, and every product's stock at it.
    const QString mudanca = Apara(QString(dataMudanca).remove(QLatin1Char('/')));
    const QDate dataInventario = mudanca.isEmpty() ? DataInicialData().addDays(-1) : DataDoTexto(dataMudanca);
    const QHash<TCodigo, EstoqueCusto> estoques = CustoEstoqueFilial(dataInventario);

    // 3. The incoming items with substitution tax of the sold products,
    // newest first, read once: for each product those of the period and
    // the newest one before it (the newest entry up to any sale of the
    // period is among them).
    struct Entrada {
        QString numeroNf, codFornec, cfop, codTribut, modelo, serie, numeroOriginal, cgcCpf, estado;
        QDate dataEntrada;
        double quantidade = 0, preco = 0, descVlr = 0, baseIcms = 0, baseStValor = 0, aliqInternaSt = 0,
               aliqIcm = 0, vlrIcms = 0, aliqIpi = 0, valorSubstrib = 0;
    };
    QHash<QString, std::vector<Entrada>> entradas;   // by product (without trailing blanks)
    {
        for (const TSaidaICMSST& s : saidas) entradas.insert(semBrancosFinais(s.CODPROD), {});
        QDate ultimaVenda;
        for (const TSaidaICMSST& s : saidas)
            if (s.DT_EMISSAO.isValid() && (!ultimaVenda.isValid() || s.DT_EMISSAO > ultimaVenda))
                ultimaVenda = s.DT_EMISSAO;
        firebird::TConsultaLeitor q = Leitor().Prepara(QStringLiteral(
            "SELECT I.CODPROD, I.NUMERONF, I.CODFORNEC, I.CFOP, I.CODTRIBUT, "
            "COALESCE(I.QUANTIDADE, 0), COALESCE(I.PRECONF, 0), COALESCE(I.DESCVLR, 0), COALESCE(I.VLRBASEICMS, 0), "
            "COALESCE(I.BASESTVALOR, 0), COALESCE(I.ALIQINTERNAST, 0), COALESCE(I.ALIQICM, 0), "
            "COALESCE(I.VLRICMS, 0), COALESCE(I.ALIQIPI, 0), COALESCE(I.VALORSUBSTRIB, 0), "
            "C.MODELO, C.SERIE, C.DT_ENTRADA, C.NUMERONFORIGINAL, F.CGCCPF, F.ESTADO "
            "FROM NFENTRI I "
            "INNER JOIN NFENTRC C ON C.CODEMPRESA = I.CODEMPRESA AND C.NUMERONF = I.NUMERONF "
            "AND C.CODFORNEC = I.CODFORNEC "
            "INNER JOIN FORNECE F ON F.CODFORNEC = I.CODFORNEC "
            "INNER JOIN PRODUTO P ON P.CODPROD = I.CODPROD "
            "WHERE I.CODEMPRESA = ? "
            "AND I.VALORSUBSTRIB > 0 AND I.QUANTIDADE > 0 AND C.DT_ENTRADA <= ? "
            "ORDER BY C.DT_ENTRADA DESC, C.NUMERONF DESC, C.CODFORNEC DESC"));
        if (ultimaVenda.isValid()) {
            q.Liga(0, codEmpresa).Liga(1, ultimaVenda).Executa();
            const QDate inicio = DataInicialData();
            while (q.Proxima()) {
                const auto it = entradas.find(semBrancosFinais(q.Texto(0)));
                if (it == entradas.end()) continue;
                if (!it->empty() && it->back().dataEntrada < inicio) continue;
                it->push_back(Entrada{
                    .numeroNf = q.Texto(1), .codFornec = q.Texto(2), .cfop = q.Texto(3), .codTribut = q.Texto(4),
                    .modelo = q.Texto(15), .serie = q.Texto(16), .numeroOriginal = q.Texto(18),
                    .cgcCpf = q.Texto(19), .estado = q.Texto(20), .dataEntrada = q.Data(17),
                    .quantidade = q.Numero(5), .preco = q.Numero(6), .descVlr = q.Numero(7), .baseIcms = q.Numero(8),
                    .baseStValor = q.Numero(9), .aliqInternaSt = q.Numero(10), .aliqIcm = q.Numero(11),
                    .vlrIcms = q.Numero(12), .aliqIpi = q.Numero(13), .valorSubstrib = q.Numero(14)});
            }
        }
    }
    // Product and day whose entry was not found.
    QSet<QString> semEntrada;
    // The products with a line, in order, and the entry behind each.
    std::vector<std::pair<QString, const Entrada*>> escolhidas;

    IniciaProgresso(texto, static_cast<int>(saidas.size()));
    for (const TSaidaICMSST& s : saidas) {
        AvancaProgresso(texto + QLatin1Char(' '), s.CODPROD);
        // 3.1 One line per product.
        if (Tipo88stes.Existe(TRegistro88STES{.CodProd = s.CODPROD})) continue;
        const QString chave = s.CODPROD + QLatin1Char('|') + s.DT_EMISSAO.toString(Qt::ISODate);
        if (semEntrada.contains(chave)) continue;

        // 3.2 The stock at the inventory date, over every grade of the
        // product at the branch (none without CompProd: 0).
        const double estoque = estoques.value(s.CODPROD).Quantidade;

        // 3.3 The newest entry with substitution tax up to the sale, of any
        // grade: its values per unit are those of the product, whose stock
        // is of every grade.
        const Entrada* e = nullptr;
        if (const auto doProduto = entradas.constFind(semBrancosFinais(s.CODPROD));
            s.DT_EMISSAO.isValid() && doProduto != entradas.constEnd())
            for (const Entrada& candidata : *doProduto)
                if (candidata.dataEntrada <= s.DT_EMISSAO) {
                    e = &candidata;
                    break;
                }
        if (!e) {
            semEntrada.insert(chave);
            continue;
        }
        const double quantidade = e->quantidade;   // above 0 (the statement asks for it)
        const double preco = e->preco;
        const double baseIcms = e->baseIcms;
        const double aliquotaIcms = e->aliqIcm;
        const double valorIcms = e->vlrIcms;
        const double substituicao = e->valorSubstrib;

        // 3.4 The stock's line, with its ICMS for the whole quantity. The
        // supplier's own ICMS is the entry's ICMS (its amount, else its base
        // at its rate), not its base.
        TRegistro88STES linha{.CNPJ = CNPJEmpresa, .DataInventario = dataInventario, .CodProd = s.CODPROD};
        if (estoque > 0) {
            double unitario = 0;
            if (valorIcms > 0) {
                unitario = valorIcms / quantidade;
            } else if (baseIcms != 0) {
                unitario = baseIcms * aliquotaIcms / 100 / quantidade;
            } else if (const double aliquota = AliquotaInternaEstado(e->estado); aliquota != 0) {
                unitario = preco * aliquota / 100;
            }
            linha.Quantidade = estoque;
            linha.ValorST = substituicao / quantidade * estoque;
            linha.ValorICMS = unitario * estoque;
        }
        Tipo88stes.Adiciona(std::move(linha));
        escolhidas.emplace_back(s.CODPROD, e);
    }

    // 3.5 The entries behind the lines, with their positions among their
    // invoices' items.
    QSet<QString> notas;
    for (const auto& [codProd, e] : escolhidas) notas.insert(ChaveNotaEntrada(e->numeroNf, e->codFornec));
    const QHash<QString, QStringList> itensNotas = ItensNotasEntrada(codEmpresa, notas);
    for (const auto& [codProd, e] : escolhidas) {
        const double quantidade = e->quantidade;
        const double preco = e->preco;
        AdicionaRegistro88STITNF(TRegistro88STITNF{
            .CNPJ = soAlgarismos(e->cgcCpf),
            .Modelo = Apara(e->modelo),
            .Serie = Apara(e->serie),
            .Numero = NumeroDocumento(ZeroEsquerda(NumeroNotaSeisDigitos(e->numeroNf), 6)),
            .CFOP = Apara(e->cfop),
            .CST = Apara(e->codTribut),
            .Item = PosicaoNaNota(itensNotas.value(ChaveNotaEntrada(e->numeroNf, e->codFornec)), codProd),
            .DataEntrada = e->dataEntrada,
            .CodProd = codProd,
            .Quantidade = quantidade,
            .ValorProduto = preco,
            .Desconto = e->descVlr,
            .BaseICMS = e->baseIcms > 0 ? e->baseIcms : quantidade * preco,
            .BaseST = e->baseStValor,
            .AliqST = e->aliqInternaSt,
            .AliqICMS = e->aliqIcm,
            .ValorIPI = quantidade * preco * e->aliqIpi / 100,
            .NumeroOriginal = NumeroNotaOriginal(
                e->numeroOriginal,
                QStringLiteral("Nota de entrada %1 do fornecedor %2").arg(Apara(e->numeroNf), Apara(e->codFornec)))});
    }
    FinalizaProgresso();
}
