// Stage: the stock of products under substitution tax at the eve of the
// period (register 88STES) and the incoming invoice items behind it
// (88STITNF), for the products with substitution tax ("S") that the branch
// sold out of the state (CFOP 6xxx or 5927) in the period.
//
// The stock at the eve is the stock before the product's first movement in
// the period. The entries behind it are those of the period up to the
// product's last sale, then, while they do not cover that stock, the
// earlier ones, newest first. Each 88STES line carries the ICMS of the
// supplier's own operation and the substitution tax per unit of stock: the
// sums of those entries (and of the product's initial ST stock, INCIEST,
// when the entries do not cover it) divided by the quantity they bring.

#include "sintegra/core/dmsintegra.h"

#include "base/datas.h"
#include "base/erro.h"
#include "base/funcoes.h"
#include "data/leitorfirebird.h"
#include "sintegra/core/cadastrossintegra.h"
#include "sintegra/core/consultas.h"

#include <QHash>
#include <optional>
#include <QSqlQuery>
#include <vector>

using namespace sintegra;

namespace {

// An incoming item with the ICMS values of the supplier's own operation and
// of the substitution tax worked out.
struct ItemEntrada {
    QString cnpj, modelo, serie, cfop, cst, codProd;
    qint64 numeroNf = 0;
    qint64 numeroOriginal = 0;   // the supplier's own number, 0 for none
    qint64 numeroItem = 0;
    QDate dataEntrada;
    double quantidade = 0, vlrBruto = 0, descontoItem = 0;
    double baseIcms = 0, aliqIcms = 0, vlrIcms = 0;
    double baseIcmsSt = 0, aliqIcmsSt = 0, vlrIcmsSt = 0;
    double vlrIpi = 0;
};

// Only the digits of a CNPJ or CPF typed with its punctuation.
QString soAlgarismos(const QString& texto) {
    QString r;
    for (QChar c : texto)
        if (c.isDigit()) r += c;
    return r;
}

// The number of an incoming invoice (its last six characters).
qint64 numeroNota(const QString& numero, const QString& codFornec) {
    try {
        return NumeroDocumento(ZeroEsquerda(NumeroNotaSeisDigitos(numero), 6));
    } catch (const ErroConversao& e) {
        throw ErroConversao(QStringLiteral("Nota de entrada %1 do fornecedor %2: número inválido. %3")
                                .arg(Apara(numero), Apara(codFornec), mensagemDe(e)));
    }
}

const QString kColunasEntrada = QStringLiteral(
    "SELECT F.CGCCPF, F.CODFORNEC, C.MODELO, C.SERIE, C.NUMERONF, C.NUMERONFORIGINAL, I.CFOP, I.CODTRIBUT, "
    "C.DT_ENTRADA, I.CODPROD, "
    "COALESCE(I.QUANTIDADE, 0) AS QUANTIDADE, COALESCE(I.PRECONF, 0) AS VLRBRUTO, "
    "COALESCE(I.DESCVLR, 0) + COALESCE(I.QUANTIDADE, 0) * COALESCE(I.PRECONF, 0) * COALESCE(I.DESCPERC, 0) / 100 "
    "AS DESCONTOITEM, "
    "COALESCE(I.BASEICM, 0) AS BASEICM, COALESCE(I.VLRBASEICMS, 0) AS VLRBASEICMS, "
    "COALESCE(I.ALIQICM, 0) AS ALIQICM, COALESCE(I.VLRICMS, 0) AS VLRICMS, COALESCE(I.BASEST, 0) AS BASEST, "
    "COALESCE(I.BASESTVALOR, 0) AS BASESTVALOR, COALESCE(I.ALIQINTERNAST, 0) AS ALIQINTERNAST, "
    "COALESCE(I.VALORSUBSTRIB, 0) AS VALORSUBSTRIB, COALESCE(S.BASESTFORANF, 0) AS BASESTFORANF, "
    "COALESCE(S.ALIQSTFORANF, 0) AS ALIQSTFORANF, COALESCE(S.VALORSTFORANF, 0) AS VALORSTFORANF, "
    "COALESCE(I.VLRBASEICMSOPANTERIOR, 0) AS VLRBASEICMSOPANTERIOR, "
    "COALESCE(I.ALIQUOTAICMSOPANTERIOR, 0) AS ALIQUOTAICMSOPANTERIOR, "
    "COALESCE(I.VLRICMSOPANTERIOR, 0) AS VLRICMSOPANTERIOR, "
    "COALESCE(I.VLRBASEICMSSTANTERIOR, 0) AS VLRBASEICMSSTANTERIOR, "
    "COALESCE(I.ALIQUOTAICMSSTANTERIOR, 0) AS ALIQUOTAICMSSTANTERIOR, "
    "COALESCE(I.VLRICMSSTANTERIOR, 0) AS VLRICMSSTANTERIOR, COALESCE(I.VLRIPI, 0) AS VLRIPI "
    "FROM NFENTRI I "
    "INNER JOIN NFENTRC C ON C.CODEMPRESA = I.CODEMPRESA AND C.CODFORNEC = I.CODFORNEC "
    "AND C.NUMERONF = I.NUMERONF "
    "INNER JOIN FORNECE F ON F.CODFORNEC = I.CODFORNEC "
    "LEFT JOIN NFENTRIICMSST S ON S.CODEMPRESA = I.CODEMPRESA AND S.NUMERONF = I.NUMERONF "
    "AND S.CODFORNEC = I.CODFORNEC AND S.CODPROD = I.CODPROD "
    "WHERE I.CODEMPRESA = :PCodEmpresa AND I.CODPROD = :PCodProd "
    "AND I.CODTRIBUT IN ('010', '030', '060', '070') ");

}  // namespace

void TDMSintegra::VerificaEstoqueST() {
    const QString texto = QStringLiteral("Verificando Estoque de Produtos com Substituição Tributária");
    MostraStatus(0, texto);
    const QString codEmpresa = CodEmpresa();

    // 1. The products with substitution tax sold out of the state in the
    // period, with the day of their last sale and their stock before their
    // first movement of the period (both of this branch).
    QSqlQuery qProdutos = Prepara(CnVeltrax(), QStringLiteral(
        "SELECT P.CODPROD, CF.CODIGONCM, P.DESCRICAO, P.UNIDADESAIDA, SUM(M.QUANTIDADE) AS QUANTIDADE, "
        "(SELECT MAX(M2.DT_MOVIMENTO) FROM MVGERAL M2 WHERE M2.CODEMPRESA = :PCodEmpresa2 "
        "AND M2.CODPROD = P.CODPROD AND M2.TIPOAGENTE = 'C' AND M2.TIPOMOV = '51' "
        "AND M2.DT_MOVIMENTO BETWEEN :PDataIni2 AND :PDataFim2) AS DATAULTSAIDA, "
        "(SELECT FIRST 1 M3.ESTOQANT FROM MVGERAL M3 WHERE M3.CODEMPRESA = :PCodEmpresa3 "
        "AND M3.CODPROD = P.CODPROD AND M3.DT_MOVIMENTO BETWEEN :PDataIni3 AND :PDataFim3 "
        "ORDER BY M3.DT_MOVIMENTO, M3.SEQUENCIA) AS ESTOQUEANT "
        "FROM PRODUTO P "
        "INNER JOIN NFSAIDI I ON I.CODPROD = P.CODPROD "
        "INNER JOIN MVGERAL M ON M.CODEMPRESA = I.CODEMPRESA AND M.CODPROD = I.CODPROD "
        "AND M.DOCUMENTO = I.CODPEDIDO AND M.TIPOAGENTE = 'C' AND M.TIPOMOV = '51' "
        "AND M.DT_MOVIMENTO BETWEEN :PDataIni AND :PDataFim "
        "INNER JOIN NFSAIDC C ON C.CODEMPRESA = I.CODEMPRESA AND C.NUMNF = I.NUMNF AND C.SERIE = I.SERIE "
        "AND C.CODPEDIDO = I.CODPEDIDO AND C.TIPOPEDIDO = I.TIPOPEDIDO AND C.DT_EMISSAO = M.DT_MOVIMENTO "
        "AND COALESCE(C.CANCELADO, 'N') <> 'S' "
        "LEFT JOIN CLASFISC CF ON CF.CODCLASFIS = P.CODCLASFIS "
        "WHERE P.SUBSTRIB = 'S' AND I.CODEMPRESA = :PCodEmpresa "
        "AND (I.CFOP STARTING WITH '6' OR I.CFOP = '5927') "
        "GROUP BY P.CODPROD, CF.CODIGONCM, P.DESCRICAO, P.UNIDADESAIDA ORDER BY P.CODPROD"));
    LigaEmpresa(qProdutos, *this);
    LigaPeriodo(qProdutos, *this);
    for (const char* sufixo : {"2", "3"}) {
        qProdutos.bindValue(QStringLiteral(":PCodEmpresa") + QLatin1String(sufixo), codEmpresa);
        qProdutos.bindValue(QStringLiteral(":PDataIni") + QLatin1String(sufixo), DataInicialData());
        qProdutos.bindValue(QStringLiteral(":PDataFim") + QLatin1String(sufixo), DataFinalData());
    }
    Executa(qProdutos);
    struct ProdutoST {
        QString codProd;
        QDate ultimaSaida;
        double estoqueAnterior = 0;
    };
    std::vector<ProdutoST> produtos;
    while (qProdutos.next()) {
        ProdutoST p{Texto(qProdutos, QStringLiteral("CODPROD")), Data(qProdutos, QStringLiteral("DATAULTSAIDA")),
                    Numero(qProdutos, QStringLiteral("ESTOQUEANT"))};
        if (!p.ultimaSaida.isValid()) p.ultimaSaida = DataFinalData();
        produtos.push_back(std::move(p));
    }
    if (produtos.empty()) return;

    QSqlQuery qNoPeriodo = Prepara(CnVeltrax(), kColunasEntrada + QStringLiteral(
        "AND C.DT_ENTRADA BETWEEN :PDataIni AND :PDataAte ORDER BY C.DT_ENTRADA, C.NUMERONF, C.CODFORNEC"));
    QSqlQuery qAntes = Prepara(CnVeltrax(), kColunasEntrada + QStringLiteral(
        "AND C.DT_ENTRADA < :PDataIni ORDER BY C.DT_ENTRADA DESC, C.NUMERONF DESC, C.CODFORNEC DESC"));

    // The fill rule of an incoming item.
    const auto item = [&](const QSqlQuery& q) {
        auto numero = [&q](const char* campo) { return Numero(q, QLatin1String(campo)); };
        ItemEntrada i;
        const QString codFornec = Texto(q, QStringLiteral("CODFORNEC"));
        const QString numeroNf = Texto(q, QStringLiteral("NUMERONF"));
        i.cnpj = soAlgarismos(Texto(q, QStringLiteral("CGCCPF")));
        i.modelo = Apara(Texto(q, QStringLiteral("MODELO")));
        i.serie = Apara(Texto(q, QStringLiteral("SERIE")));
        i.cfop = Apara(Texto(q, QStringLiteral("CFOP")));
        i.cst = Apara(Texto(q, QStringLiteral("CODTRIBUT")));
        i.numeroNf = numeroNota(numeroNf, codFornec);
        i.numeroOriginal = NumeroNotaOriginal(
            Texto(q, QStringLiteral("NUMERONFORIGINAL")),
            QStringLiteral("Nota de entrada %1 do fornecedor %2").arg(Apara(numeroNf), Apara(codFornec)));
        i.codProd = Texto(q, QStringLiteral("CODPROD"));
        i.numeroItem = PosicaoItemNota(codEmpresa, numeroNf, codFornec, i.codProd).toLongLong();
        i.dataEntrada = Data(q, QStringLiteral("DT_ENTRADA"));
        i.quantidade = numero("QUANTIDADE");
        i.vlrBruto = numero("VLRBRUTO");
        i.descontoItem = numero("DESCONTOITEM");
        // The supplier's own operation: this invoice's ICMS, or the one
        // recorded for the operation before it.
        if (numero("BASEICM") > 0 && numero("ALIQICM") > 0) {
            i.aliqIcms = numero("ALIQICM");
            i.baseIcms = numero("VLRBASEICMS") > 0
                             ? numero("VLRBASEICMS")
                             : numero("BASEICM") * (i.quantidade * i.vlrBruto - i.descontoItem) / 100;
        } else {
            i.aliqIcms = numero("ALIQUOTAICMSOPANTERIOR");
            i.baseIcms = numero("VLRBASEICMSOPANTERIOR");
        }
        i.vlrIcms = i.baseIcms * i.aliqIcms / 100;
        // The substitution tax: withheld on this invoice (its base brought
        // back from the tax and the internal rate), or recorded for the
        // operation before it.
        if (numero("VALORSUBSTRIB") > 0 && numero("ALIQINTERNAST") > 0) {
            i.aliqIcmsSt = numero("ALIQINTERNAST");
            const double propria = numero("ALIQICM") > 0 ? i.vlrIcms : numero("VLRBASEICMSOPANTERIOR");
            i.baseIcmsSt = (numero("VALORSUBSTRIB") + numero("VALORSTFORANF") + propria) / (i.aliqIcmsSt / 100);
            i.vlrIcmsSt = numero("VALORSUBSTRIB");
        } else {
            i.baseIcmsSt = numero("VLRBASEICMSSTANTERIOR");
            i.aliqIcmsSt = numero("ALIQUOTAICMSSTANTERIOR");
            i.vlrIcmsSt = numero("VLRICMSSTANTERIOR");
        }
        i.vlrIpi = numero("VLRIPI");
        return i;
    };

    // 2. The entries behind each product's stock.
    QHash<QString, std::vector<ItemEntrada>> entradas;
    IniciaProgresso(texto, static_cast<int>(produtos.size()));
    for (const ProdutoST& p : produtos) {
        CodigoAtual = p.codProd;
        AvancaProgresso(texto + QLatin1Char(' '), p.codProd);
        std::vector<ItemEntrada>& doProduto = entradas[p.codProd];
        double quantidade = 0;

        qNoPeriodo.bindValue(QStringLiteral(":PCodEmpresa"), codEmpresa);
        qNoPeriodo.bindValue(QStringLiteral(":PCodProd"), p.codProd);
        qNoPeriodo.bindValue(QStringLiteral(":PDataIni"), DataInicialData());
        qNoPeriodo.bindValue(QStringLiteral(":PDataAte"), p.ultimaSaida);
        Executa(qNoPeriodo);
        while (qNoPeriodo.next()) {
            doProduto.push_back(item(qNoPeriodo));
            quantidade += doProduto.back().quantidade;
        }
        qNoPeriodo.finish();

        if (p.estoqueAnterior > quantidade) {
            qAntes.bindValue(QStringLiteral(":PCodEmpresa"), codEmpresa);
            qAntes.bindValue(QStringLiteral(":PCodProd"), p.codProd);
            qAntes.bindValue(QStringLiteral(":PDataIni"), DataInicialData());
            Executa(qAntes);
            while (p.estoqueAnterior > quantidade && qAntes.next()) {
                doProduto.push_back(item(qAntes));
                quantidade += doProduto.back().quantidade;
            }
            qAntes.finish();
        }

        Tipo88stes.Adiciona(TRegistro88STES{.Cnpj = CNPJEmpresa,
                                            .Datainventario = DataInicialData().addDays(-1),
                                            .codprod = p.codProd,
                                            .Quantidade = p.estoqueAnterior > 0 ? p.estoqueAnterior : 0});
    }
    FinalizaProgresso();

    // 3. The entries as 88STITNF lines and the ICMS per unit of stock.
    // The stock each product had when the branch began to keep it (its
    // first row, as the table gives them), read once.
    struct Implantacao {
        double quantidade = 0, icmsProprio = 0, icmsSt = 0;
    };
    std::optional<QHash<QString, Implantacao>> implantacoes;
    const auto implantacao = [&](const QString& codProd) -> const Implantacao* {
        if (!implantacoes) {
            implantacoes.emplace();
            firebird::TConsultaLeitor q = Leitor().Prepara(QStringLiteral(
                "SELECT CODPROD, QUANTIDADE, VLRICMSOPIMPLANTACAO, VLRICMSSTIMPLANTACAO FROM INCIEST "
                "WHERE CODEMPRESA = ?"));
            q.Liga(0, codEmpresa).Executa();
            while (q.Proxima()) {
                const QString chave = TCadastrosSintegra::Chave(q.Texto(0));
                if (!implantacoes->contains(chave))
                    implantacoes->insert(chave, Implantacao{q.Numero(1), q.Numero(2), q.Numero(3)});
            }
        }
        const auto it = implantacoes->constFind(TCadastrosSintegra::Chave(codProd));
        return it == implantacoes->constEnd() ? nullptr : &*it;
    };
    for (TRegistro88STES& estoque : Tipo88stes.OrdemInsercao()) {
        double quantidade = 0, icmsProprio = 0, icmsSt = 0;
        for (const ItemEntrada& i : entradas.value(estoque.codprod)) {
            quantidade += i.quantidade;
            icmsProprio += i.vlrIcms;
            icmsSt += i.vlrIcmsSt;
            AdicionaRegistro88STITNF(TRegistro88STITNF{
                .Cnpj = i.cnpj, .Modelo = i.modelo, .Serie = i.serie, .Numnf = i.numeroNf, .Cfop = i.cfop,
                .CST = i.cst, .Numeroitem = i.numeroItem, .DataEntrada = i.dataEntrada, .CodProd = i.codProd,
                .Quantidade = i.quantidade, .ValorProduto = i.vlrBruto, .Valordesc = i.descontoItem,
                .BaseIcmsOP = i.baseIcms, .BaseicmsSt = i.baseIcmsSt, .AliqIcmsSt = i.aliqIcmsSt,
                .AliqIcmsOp = i.aliqIcms, .Valoripi = i.vlrIpi, .NUMNFORIGINAL = i.numeroOriginal});
        }
        if (estoque.Quantidade > quantidade) {
            if (const Implantacao* inicial = implantacao(estoque.codprod)) {
                quantidade += inicial->quantidade;
                icmsProprio += inicial->icmsProprio;
                icmsSt += inicial->icmsSt;
            }
        }
        double unitarioProprio = 0, unitarioSt = 0;
        if (quantidade > 0 && icmsProprio > 0 && icmsSt > 0) {
            unitarioProprio = ArredondaPorMascara(icmsProprio / quantidade, 2);
            unitarioSt = ArredondaPorMascara(icmsSt / quantidade, 2);
        }
        if (estoque.Quantidade > 0) {
            estoque.ValoricmsOp = unitarioProprio;
            estoque.ValorIcmsSt = unitarioSt;
        }
    }
}
