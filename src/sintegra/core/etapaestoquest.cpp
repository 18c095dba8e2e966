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
#include <QSet>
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

// An incoming item of a product with substitution tax as the statement
// gives it (columns by position, see kColunasEntrada).
struct LinhaEntrada {
    QString cgcCpf, codFornec, modelo, serie, numeroNf, numeroOriginal, cfop, codTribut, codProd;
    QDate dataEntrada;
    double quantidade = 0, vlrBruto = 0, descontoItem = 0, baseIcm = 0, vlrBaseIcms = 0, aliqIcm = 0,
           vlrIcms = 0, aliqInternaSt = 0, valorSubstrib = 0, valorStForaNf = 0, vlrBaseIcmsOpAnterior = 0,
           aliqIcmsOpAnterior = 0, vlrBaseIcmsStAnterior = 0, aliqIcmsStAnterior = 0, vlrIcmsStAnterior = 0,
           vlrIpi = 0;
};

// The branch's incoming items with a substitution-tax code; the statements
// below add the dates and the order. The invoices of the dates lead (the
// outer join keeps that order; the condition on the item's code leaves
// only invoices with such items), so that only their items are read, not
// the branch's of every date. Within an invoice the items come in its item
// order (ID_ITEM, then as the table keeps them), so that the order never
// rests on the engine's plan.
const QString kColunasEntrada = QStringLiteral(
    "SELECT F.CGCCPF, F.CODFORNEC, C.MODELO, C.SERIE, C.NUMERONF, C.NUMERONFORIGINAL, I.CFOP, I.CODTRIBUT, "
    "C.DT_ENTRADA, I.CODPROD, "
    "COALESCE(I.QUANTIDADE, 0), COALESCE(I.PRECONF, 0), "
    "COALESCE(I.DESCVLR, 0) + COALESCE(I.QUANTIDADE, 0) * COALESCE(I.PRECONF, 0) * COALESCE(I.DESCPERC, 0) / 100, "
    "COALESCE(I.BASEICM, 0), COALESCE(I.VLRBASEICMS, 0), COALESCE(I.ALIQICM, 0), COALESCE(I.VLRICMS, 0), "
    "COALESCE(I.ALIQINTERNAST, 0), COALESCE(I.VALORSUBSTRIB, 0), COALESCE(S.VALORSTFORANF, 0), "
    "COALESCE(I.VLRBASEICMSOPANTERIOR, 0), COALESCE(I.ALIQUOTAICMSOPANTERIOR, 0), "
    "COALESCE(I.VLRBASEICMSSTANTERIOR, 0), COALESCE(I.ALIQUOTAICMSSTANTERIOR, 0), "
    "COALESCE(I.VLRICMSSTANTERIOR, 0), COALESCE(I.VLRIPI, 0) "
    "FROM NFENTRC C "
    "LEFT JOIN NFENTRI I ON I.CODEMPRESA = C.CODEMPRESA AND I.NUMERONF = C.NUMERONF "
    "AND I.CODFORNEC = C.CODFORNEC "
    "INNER JOIN FORNECE F ON F.CODFORNEC = I.CODFORNEC "
    "LEFT JOIN NFENTRIICMSST S ON S.CODEMPRESA = I.CODEMPRESA AND S.NUMERONF = I.NUMERONF "
    "AND S.CODFORNEC = I.CODFORNEC AND S.CODPROD = I.CODPROD "
    "WHERE C.CODEMPRESA = ? "
    "AND I.CODTRIBUT IN ('010', '030', '060', '070') ");

LinhaEntrada linhaEntrada(const firebird::TConsultaLeitor& q) {
    LinhaEntrada l;
    l.cgcCpf = q.Texto(0);
    l.codFornec = q.Texto(1);
    l.modelo = q.Texto(2);
    l.serie = q.Texto(3);
    l.numeroNf = q.Texto(4);
    l.numeroOriginal = q.Texto(5);
    l.cfop = q.Texto(6);
    l.codTribut = q.Texto(7);
    l.dataEntrada = q.Data(8);
    l.codProd = q.Texto(9);
    l.quantidade = q.Numero(10);
    l.vlrBruto = q.Numero(11);
    l.descontoItem = q.Numero(12);
    l.baseIcm = q.Numero(13);
    l.vlrBaseIcms = q.Numero(14);
    l.aliqIcm = q.Numero(15);
    l.vlrIcms = q.Numero(16);
    l.aliqInternaSt = q.Numero(17);
    l.valorSubstrib = q.Numero(18);
    l.valorStForaNf = q.Numero(19);
    l.vlrBaseIcmsOpAnterior = q.Numero(20);
    l.aliqIcmsOpAnterior = q.Numero(21);
    l.vlrBaseIcmsStAnterior = q.Numero(22);
    l.aliqIcmsStAnterior = q.Numero(23);
    l.vlrIcmsStAnterior = q.Numero(24);
    l.vlrIpi = q.Numero(25);
    return l;
}

// A product with substitution tax sold out of the state in the period.
struct ProdutoST {
    QString codProd;
    QDate ultimaSaida;
    double estoqueAnterior = 0;
    // The entries behind the stock: those of the period up to the last
    // sale in date order, then the earlier ones, newest first.
    std::vector<LinhaEntrada> entradas;
    double quantidade = 0;

    bool faltaEntrada() const { return estoqueAnterior > quantidade; }
    void adiciona(const firebird::TConsultaLeitor& q) {
        entradas.push_back(linhaEntrada(q));
        quantidade += entradas.back().quantidade;
    }
};

// 1. The products with substitution tax sold out of the state in the
// period, with the day of their last sale and their stock before their
// first movement of the period (both of this branch). The period's sale
// movements lead (the outer joins keep that order; the condition on the
// item's CFOP leaves only the rows where the invoice and its item were
// found), so that only their invoices are looked at, not every item of the
// branch.
std::vector<ProdutoST> produtosVendidosForaDoEstado(TDMSintegra& dm) {
    firebird::TConsultaLeitor q = dm.Leitor().Prepara(QStringLiteral(
        "SELECT P.CODPROD, "
        "(SELECT MAX(M2.DT_MOVIMENTO) FROM MVGERAL M2 WHERE M2.CODEMPRESA = ? "
        "AND M2.CODPROD = P.CODPROD AND M2.TIPOAGENTE = 'C' AND M2.TIPOMOV = '51' "
        "AND M2.DT_MOVIMENTO BETWEEN ? AND ?) AS DATAULTSAIDA, "
        "(SELECT FIRST 1 M3.ESTOQANT FROM MVGERAL M3 WHERE M3.CODEMPRESA = ? "
        "AND M3.CODPROD = P.CODPROD AND M3.DT_MOVIMENTO BETWEEN ? AND ? "
        "ORDER BY M3.DT_MOVIMENTO, M3.SEQUENCIA) AS ESTOQUEANT "
        "FROM MVGERAL M "
        "INNER JOIN PRODUTO P ON P.CODPROD = M.CODPROD "
        "LEFT JOIN NFSAIDC C ON C.CODEMPRESA = M.CODEMPRESA AND C.DT_EMISSAO = M.DT_MOVIMENTO "
        "AND C.CODPEDIDO = M.DOCUMENTO AND COALESCE(C.CANCELADO, 'N') <> 'S' "
        "LEFT JOIN NFSAIDI I ON I.CODEMPRESA = C.CODEMPRESA AND I.NUMNF = C.NUMNF AND I.SERIE = C.SERIE "
        "AND I.CODPEDIDO = C.CODPEDIDO AND I.TIPOPEDIDO = C.TIPOPEDIDO AND I.CODPROD = M.CODPROD "
        "LEFT JOIN CLASFISC CF ON CF.CODCLASFIS = P.CODCLASFIS "
        "WHERE P.SUBSTRIB = 'S' AND M.CODEMPRESA = ? AND M.TIPOAGENTE = 'C' AND M.TIPOMOV = '51' "
        "AND M.DT_MOVIMENTO BETWEEN ? AND ? "
        "AND (I.CFOP STARTING WITH '6' OR I.CFOP = '5927') "
        "GROUP BY P.CODPROD, CF.CODIGONCM, P.DESCRICAO, P.UNIDADESAIDA ORDER BY P.CODPROD"));
    const QString codEmpresa = dm.CodEmpresa();
    const QDate inicio = dm.DataInicialData(), fim = dm.DataFinalData();
    q.Liga(0, codEmpresa).Liga(1, inicio).Liga(2, fim);
    q.Liga(3, codEmpresa).Liga(4, inicio).Liga(5, fim);
    q.Liga(6, codEmpresa).Liga(7, inicio).Liga(8, fim);
    q.Executa();
    std::vector<ProdutoST> produtos;
    while (q.Proxima()) {
        ProdutoST p{q.Texto(0), q.Data(1), q.Numero(2)};
        if (!p.ultimaSaida.isValid()) p.ultimaSaida = fim;
        produtos.push_back(std::move(p));
    }
    return produtos;
}

// 2. The entries behind each product's stock, all products at once: the
// period's, then the earlier ones (read only while some product still
// wants them). Items of other products are passed over here (the products
// are those with substitution tax). Products by code without trailing
// blanks.
void leEntradasDoPeriodo(TDMSintegra& dm, const QHash<QString, ProdutoST*>& porCodigo) {
    firebird::TConsultaLeitor q = dm.Leitor().Prepara(kColunasEntrada + QStringLiteral(
        "AND C.DT_ENTRADA BETWEEN ? AND ? "
        "ORDER BY C.DT_ENTRADA, C.NUMERONF, C.CODFORNEC, I.ID_ITEM, I.RDB$DB_KEY"));
    q.Liga(0, dm.CodEmpresa()).Liga(1, dm.DataInicialData()).Liga(2, dm.DataFinalData()).Executa();
    while (q.Proxima()) {
        ProdutoST* p = porCodigo.value(TCadastrosSintegra::Chave(q.Texto(9)));
        if (!p || q.Data(8) > p->ultimaSaida) continue;
        p->adiciona(q);
    }
}

void leEntradasAnteriores(TDMSintegra& dm, const std::vector<ProdutoST>& produtos,
                          const QHash<QString, ProdutoST*>& porCodigo) {
    qsizetype faltando = 0;
    for (const ProdutoST& p : produtos)
        if (p.faltaEntrada()) ++faltando;
    if (faltando == 0) return;
    firebird::TConsultaLeitor q = dm.Leitor().Prepara(kColunasEntrada + QStringLiteral(
        "AND C.DT_ENTRADA < ? "
        "ORDER BY C.DT_ENTRADA DESC, C.NUMERONF DESC, C.CODFORNEC DESC, I.ID_ITEM DESC, I.RDB$DB_KEY DESC"));
    q.Liga(0, dm.CodEmpresa()).Liga(1, dm.DataInicialData()).Executa();
    while (faltando > 0 && q.Proxima()) {
        ProdutoST* p = porCodigo.value(TCadastrosSintegra::Chave(q.Texto(9)));
        if (!p || !p->faltaEntrada()) continue;
        p->adiciona(q);
        if (!p->faltaEntrada()) --faltando;
    }
}

// The fill rule of an incoming item; its position among its invoice's items
// from itensNotas (ItensNotasEntrada).
ItemEntrada itemEntrada(TDMSintegra& dm, const LinhaEntrada& l, const QHash<QString, QStringList>& itensNotas) {
    ItemEntrada i;
    i.cnpj = soAlgarismos(l.cgcCpf);
    i.modelo = Apara(l.modelo);
    i.serie = Apara(l.serie);
    i.cfop = Apara(l.cfop);
    i.cst = Apara(l.codTribut);
    i.numeroNf = numeroNota(l.numeroNf, l.codFornec);
    i.numeroOriginal = dm.NumeroNotaOriginal(
        l.numeroOriginal,
        QStringLiteral("Nota de entrada %1 do fornecedor %2").arg(Apara(l.numeroNf), Apara(l.codFornec)));
    i.codProd = l.codProd;
    i.numeroItem = TDMSintegra::PosicaoNaNota(itensNotas.value(TDMSintegra::ChaveNotaEntrada(l.numeroNf, l.codFornec)),
                                              i.codProd);
    i.dataEntrada = l.dataEntrada;
    i.quantidade = l.quantidade;
    i.vlrBruto = l.vlrBruto;
    i.descontoItem = l.descontoItem;
    // The supplier's own operation: this invoice's ICMS, or the one
    // recorded for the operation before it.
    if (l.baseIcm > 0 && l.aliqIcm > 0) {
        i.aliqIcms = l.aliqIcm;
        i.baseIcms = l.vlrBaseIcms > 0 ? l.vlrBaseIcms : l.baseIcm * (i.quantidade * i.vlrBruto - i.descontoItem) / 100;
    } else {
        i.aliqIcms = l.aliqIcmsOpAnterior;
        i.baseIcms = l.vlrBaseIcmsOpAnterior;
    }
    i.vlrIcms = i.baseIcms * i.aliqIcms / 100;
    // The substitution tax: withheld on this invoice (its base brought back
    // from the tax and the internal rate), or recorded for the operation
    // before it.
    if (l.valorSubstrib > 0 && l.aliqInternaSt > 0) {
        i.aliqIcmsSt = l.aliqInternaSt;
        const double propria = l.aliqIcm > 0 ? i.vlrIcms : l.vlrBaseIcmsOpAnterior;
        i.baseIcmsSt = (l.valorSubstrib + l.valorStForaNf + propria) / (i.aliqIcmsSt / 100);
        i.vlrIcmsSt = l.valorSubstrib;
    } else {
        i.baseIcmsSt = l.vlrBaseIcmsStAnterior;
        i.aliqIcmsSt = l.aliqIcmsStAnterior;
        i.vlrIcmsSt = l.vlrIcmsStAnterior;
    }
    i.vlrIpi = l.vlrIpi;
    return i;
}

// The stock each product had when the branch began to keep it (its first
// row, as the table gives them), read once, when first asked.
class Implantacoes {
public:
    struct Implantacao {
        double quantidade = 0, icmsProprio = 0, icmsSt = 0;
    };

    explicit Implantacoes(TDMSintegra& dm) : m_dm(dm) {}

    const Implantacao* De(const QString& codProd) {
        if (!m_porCodigo) le();
        const auto it = m_porCodigo->constFind(TCadastrosSintegra::Chave(codProd));
        return it == m_porCodigo->constEnd() ? nullptr : &*it;
    }

private:
    void le() {
        m_porCodigo.emplace();
        firebird::TConsultaLeitor q = m_dm.Leitor().Prepara(QStringLiteral(
            "SELECT CODPROD, QUANTIDADE, VLRICMSOPIMPLANTACAO, VLRICMSSTIMPLANTACAO FROM INCIEST "
            "WHERE CODEMPRESA = ?"));
        q.Liga(0, m_dm.CodEmpresa()).Executa();
        while (q.Proxima()) {
            const QString chave = TCadastrosSintegra::Chave(q.Texto(0));
            if (!m_porCodigo->contains(chave))
                m_porCodigo->insert(chave, Implantacao{q.Numero(1), q.Numero(2), q.Numero(3)});
        }
    }

    TDMSintegra& m_dm;
    std::optional<QHash<QString, Implantacao>> m_porCodigo;
};

// 3. A stock line's entries as 88STITNF lines, and its ICMS per unit of
// stock: the sums of its entries (and of the initial stock when they do
// not cover it) over the quantity they bring.
void completaEstoque(TDMSintegra& dm, TRegistro88STES& estoque, const std::vector<ItemEntrada>& entradas,
                     Implantacoes& implantacoes) {
    double quantidade = 0, icmsProprio = 0, icmsSt = 0;
    for (const ItemEntrada& i : entradas) {
        quantidade += i.quantidade;
        icmsProprio += i.vlrIcms;
        icmsSt += i.vlrIcmsSt;
        dm.AdicionaRegistro88STITNF(TRegistro88STITNF{.CNPJ = i.cnpj,
                                                      .Modelo = i.modelo,
                                                      .Serie = i.serie,
                                                      .Numero = i.numeroNf,
                                                      .CFOP = i.cfop,
                                                      .CST = i.cst,
                                                      .Item = i.numeroItem,
                                                      .DataEntrada = i.dataEntrada,
                                                      .CodProd = i.codProd,
                                                      .Quantidade = i.quantidade,
                                                      .ValorProduto = i.vlrBruto,
                                                      .Desconto = i.descontoItem,
                                                      .BaseICMS = i.baseIcms,
                                                      .BaseST = i.baseIcmsSt,
                                                      .AliqST = i.aliqIcmsSt,
                                                      .AliqICMS = i.aliqIcms,
                                                      .ValorIPI = i.vlrIpi,
                                                      .NumeroOriginal = i.numeroOriginal});
    }
    if (estoque.Quantidade > quantidade) {
        if (const Implantacoes::Implantacao* inicial = implantacoes.De(estoque.CodProd)) {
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
        estoque.ValorICMS = unitarioProprio;
        estoque.ValorST = unitarioSt;
    }
}

}  // namespace

void TDMSintegra::VerificaEstoqueST() {
    const QString texto = QStringLiteral("Verificando Estoque de Produtos com Substituição Tributária");
    MostraStatus(0, texto);
    std::vector<ProdutoST> produtos = produtosVendidosForaDoEstado(*this);
    if (produtos.empty()) return;
    QHash<QString, ProdutoST*> porCodigo;
    for (ProdutoST& p : produtos) porCodigo.insert(TCadastrosSintegra::Chave(p.codProd), &p);
    leEntradasDoPeriodo(*this, porCodigo);
    leEntradasAnteriores(*this, produtos, porCodigo);

    // The position of each entry among its invoice's items.
    QSet<QString> notas;
    for (const ProdutoST& p : produtos)
        for (const LinhaEntrada& l : p.entradas) notas.insert(ChaveNotaEntrada(l.numeroNf, l.codFornec));
    const QHash<QString, QStringList> itensNotas = ItensNotasEntrada(CodEmpresa(), notas);

    // A stock line per product, at the eve of the period, with its entries
    // filled.
    QHash<QString, std::vector<ItemEntrada>> entradas;
    IniciaProgresso(texto, static_cast<int>(produtos.size()));
    for (ProdutoST& p : produtos) {
        AvancaProgresso(texto + QLatin1Char(' '), p.codProd);
        std::vector<ItemEntrada>& doProduto = entradas[p.codProd];
        for (const LinhaEntrada& l : p.entradas) doProduto.push_back(itemEntrada(*this, l, itensNotas));
        p.entradas.clear();
        p.entradas.shrink_to_fit();
        Tipo88stes.Adiciona(TRegistro88STES{.CNPJ = CNPJEmpresa,
                                            .DataInventario = DataInicialData().addDays(-1),
                                            .CodProd = p.codProd,
                                            .Quantidade = p.estoqueAnterior > 0 ? p.estoqueAnterior : 0});
    }
    FinalizaProgresso();

    Implantacoes implantacoes(*this);
    for (TRegistro88STES& estoque : Tipo88stes.OrdemInsercao())
        completaEstoque(*this, estoque, entradas.value(estoque.CodProd), implantacoes);
}
