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
#include <algorithm>
#include <map>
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
// gives it (columns by position, see kColunasEntrada), with its supplier's
// CNPJ and the substitution tax paid outside the invoice.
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
// rests on the engine's plan. The supplier and the tax paid outside the
// invoice are joined here (Complementos), each table read once: NFENTRIICMSST
// has no index the engine could look an item up by.
const QString kColunasEntrada = QStringLiteral(
    "SELECT I.CODFORNEC, C.MODELO, C.SERIE, C.NUMERONF, C.NUMERONFORIGINAL, I.CFOP, I.CODTRIBUT, "
    "C.DT_ENTRADA, I.CODPROD, "
    "COALESCE(I.QUANTIDADE, 0), COALESCE(I.PRECONF, 0), "
    "COALESCE(I.DESCVLR, 0) + COALESCE(I.QUANTIDADE, 0) * COALESCE(I.PRECONF, 0) * COALESCE(I.DESCPERC, 0) / 100, "
    "COALESCE(I.BASEICM, 0), COALESCE(I.VLRBASEICMS, 0), COALESCE(I.ALIQICM, 0), COALESCE(I.VLRICMS, 0), "
    "COALESCE(I.ALIQINTERNAST, 0), COALESCE(I.VALORSUBSTRIB, 0), "
    "COALESCE(I.VLRBASEICMSOPANTERIOR, 0), COALESCE(I.ALIQUOTAICMSOPANTERIOR, 0), "
    "COALESCE(I.VLRBASEICMSSTANTERIOR, 0), COALESCE(I.ALIQUOTAICMSSTANTERIOR, 0), "
    "COALESCE(I.VLRICMSSTANTERIOR, 0), COALESCE(I.VLRIPI, 0) "
    "FROM NFENTRC C "
    "LEFT JOIN NFENTRI I ON I.CODEMPRESA = C.CODEMPRESA AND I.NUMERONF = C.NUMERONF "
    "AND I.CODFORNEC = C.CODFORNEC "
    "WHERE C.CODEMPRESA = ? "
    "AND I.CODTRIBUT IN ('010', '030', '060', '070') ");
constexpr int kColunaData = 7, kColunaProduto = 8;

// The suppliers' CNPJ by code, and the substitution tax paid outside each
// invoice of the branch by invoice, supplier and product (codes without
// trailing blanks), in the order the table keeps them.
class Complementos {
public:
    explicit Complementos(TDMSintegra& dm) {
        firebird::TConsultaLeitor f = dm.Leitor().Prepara(QStringLiteral("SELECT CODFORNEC, CGCCPF FROM FORNECE"));
        f.Executa();
        while (f.Proxima()) m_cnpj.insert(TCadastrosSintegra::Chave(f.Texto(0)), f.Texto(1));
        firebird::TConsultaLeitor s = dm.Leitor().Prepara(QStringLiteral(
            "SELECT NUMERONF, CODFORNEC, CODPROD, COALESCE(VALORSTFORANF, 0) FROM NFENTRIICMSST WHERE CODEMPRESA = ?"));
        s.Liga(0, dm.CodEmpresa()).Executa();
        while (s.Proxima()) m_stForaNf[chave(s.Texto(0), s.Texto(1), s.Texto(2))].push_back(s.Numero(3));
    }

    // The item's lines as the joins give them: none without the supplier,
    // one per row of NFENTRIICMSST of the item (one with 0 without any).
    std::vector<LinhaEntrada> Linhas(const firebird::TConsultaLeitor& q) const {
        const auto fornecedor = m_cnpj.constFind(TCadastrosSintegra::Chave(q.Texto(0)));
        if (fornecedor == m_cnpj.constEnd()) return {};
        LinhaEntrada l;
        l.cgcCpf = *fornecedor;
        l.codFornec = q.Texto(0);
        l.modelo = q.Texto(1);
        l.serie = q.Texto(2);
        l.numeroNf = q.Texto(3);
        l.numeroOriginal = q.Texto(4);
        l.cfop = q.Texto(5);
        l.codTribut = q.Texto(6);
        l.dataEntrada = q.Data(kColunaData);
        l.codProd = q.Texto(kColunaProduto);
        l.quantidade = q.Numero(9);
        l.vlrBruto = q.Numero(10);
        l.descontoItem = q.Numero(11);
        l.baseIcm = q.Numero(12);
        l.vlrBaseIcms = q.Numero(13);
        l.aliqIcm = q.Numero(14);
        l.vlrIcms = q.Numero(15);
        l.aliqInternaSt = q.Numero(16);
        l.valorSubstrib = q.Numero(17);
        l.vlrBaseIcmsOpAnterior = q.Numero(18);
        l.aliqIcmsOpAnterior = q.Numero(19);
        l.vlrBaseIcmsStAnterior = q.Numero(20);
        l.aliqIcmsStAnterior = q.Numero(21);
        l.vlrIcmsStAnterior = q.Numero(22);
        l.vlrIpi = q.Numero(23);
        const auto st = m_stForaNf.constFind(chave(l.numeroNf, l.codFornec, l.codProd));
        if (st == m_stForaNf.constEnd()) return {l};
        std::vector<LinhaEntrada> r;
        for (const double valor : *st) {
            r.push_back(l);
            r.back().valorStForaNf = valor;
        }
        return r;
    }

private:
    static QString chave(const QString& numero, const QString& fornecedor, const QString& produto) {
        return TCadastrosSintegra::Chave(numero) + QLatin1Char('\x1f') + TCadastrosSintegra::Chave(fornecedor) +
               QLatin1Char('\x1f') + TCadastrosSintegra::Chave(produto);
    }

    QHash<QString, QString> m_cnpj;
    QHash<QString, std::vector<double>> m_stForaNf;
};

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
    void adiciona(const LinhaEntrada& l) {
        entradas.push_back(l);
        quantidade += entradas.back().quantidade;
    }
};

// 1. The products with substitution tax sold out of the state in the
// period, with the day of their last sale and their stock before their
// first movement of the period (both of this branch), in code order. A
// product counts when one of the period's sales to customers
// (MovimentosPeriodo) has its item, with such a CFOP, on an invoice of the
// branch of that day for that order that is not cancelled. The invoices
// are looked up by day, only for the orders of those sales.
std::vector<ProdutoST> produtosVendidosForaDoEstado(TDMSintegra& dm) {
    const TDMSintegra::TMovimentosPeriodo& movimentos = dm.MovimentosPeriodo();
    // The orders and products of the sales of products with substitution
    // tax, by day (codes without trailing blanks).
    std::map<QDate, QSet<std::pair<QString, QString>>> vendasPorDia;
    for (const TDMSintegra::TMovimentosPeriodo::TSaida& s : movimentos.saidas) {
        const QString produto = TCadastrosSintegra::Chave(s.codProd.Texto());
        const TProdutoCadastro* p = dm.Cadastros().ProdutoDaBase(produto);
        if (p && TCadastrosSintegra::Chave(p->Substrib) == QLatin1String("S"))
            vendasPorDia[s.dia].insert({TCadastrosSintegra::Chave(s.documento), produto});
    }
    if (vendasPorDia.empty()) return {};

    // The orders go in groups of kPedidos (the last group repeats its last
    // order), so that one statement serves every day. The day's invoices
    // lead (the outer join keeps that order; the condition on the item's
    // CFOP leaves only the rows where the item was found), so that only
    // their items are read, not every item of the branch.
    constexpr int kPedidos = 32;
    QString pedidos;
    for (int i = 0; i < kPedidos; ++i) pedidos += i ? QStringLiteral(", ?") : QStringLiteral("?");
    firebird::TConsultaLeitor q = dm.Leitor().Prepara(
        QStringLiteral("SELECT C.CODPEDIDO, I.CODPROD FROM NFSAIDC C "
                       "LEFT JOIN NFSAIDI I ON I.CODEMPRESA = C.CODEMPRESA AND I.NUMNF = C.NUMNF AND I.SERIE = C.SERIE "
                       "AND I.CODPEDIDO = C.CODPEDIDO AND I.TIPOPEDIDO = C.TIPOPEDIDO "
                       "WHERE C.CODEMPRESA = ? AND C.DT_EMISSAO = ? AND C.CODPEDIDO IN (%1) "
                       "AND COALESCE(C.CANCELADO, 'N') <> 'S' AND (I.CFOP STARTING WITH '6' OR I.CFOP = '5927')")
            .arg(pedidos));
    QSet<QString> vendidos;
    for (const auto& [dia, vendas] : vendasPorDia) {
        QSet<QString> vistos;
        QStringList doDia;
        for (const auto& [pedido, produto] : vendas)
            if (!vistos.contains(pedido)) {
                vistos.insert(pedido);
                doDia << pedido;
            }
        for (qsizetype inicio = 0; inicio < doDia.size(); inicio += kPedidos) {
            q.Liga(0, dm.CodEmpresa()).Liga(1, dia);
            for (int i = 0; i < kPedidos; ++i) q.Liga(2 + i, doDia.at(std::min(inicio + i, doDia.size() - 1)));
            q.Executa();
            while (q.Proxima()) {
                const QString produto = TCadastrosSintegra::Chave(q.Texto(1));
                if (vendas.contains({TCadastrosSintegra::Chave(q.Texto(0)), produto})) vendidos.insert(produto);
            }
        }
    }

    std::vector<ProdutoST> produtos;
    for (const QString& chave : std::as_const(vendidos)) {
        const TDMSintegra::TMovimentosPeriodo::TProduto m = movimentos.produtos.value(TCodigo(chave));
        ProdutoST p{dm.Cadastros().ProdutoDaBase(chave)->CodProd, m.ultimaSaida, m.estoqueAnterior};
        if (!p.ultimaSaida.isValid()) p.ultimaSaida = dm.DataFinalData();
        produtos.push_back(std::move(p));
    }
    std::sort(produtos.begin(), produtos.end(),
              [](const ProdutoST& a, const ProdutoST& b) { return CodigoAntesNoBanco(a.codProd, b.codProd); });
    return produtos;
}

// 2. The entries behind each product's stock, all products at once: the
// period's, then the earlier ones (read only while some product still
// wants them). Items of other products are passed over here (the products
// are those with substitution tax). Products by code without trailing
// blanks.
void leEntradasDoPeriodo(TDMSintegra& dm, const Complementos& complementos,
                         const QHash<QString, ProdutoST*>& porCodigo) {
    firebird::TConsultaLeitor q = dm.Leitor().Prepara(kColunasEntrada + QStringLiteral(
        "AND C.DT_ENTRADA BETWEEN ? AND ? "
        "ORDER BY C.DT_ENTRADA, C.NUMERONF, C.CODFORNEC, I.ID_ITEM, I.RDB$DB_KEY"));
    q.Liga(0, dm.CodEmpresa()).Liga(1, dm.DataInicialData()).Liga(2, dm.DataFinalData()).Executa();
    while (q.Proxima()) {
        ProdutoST* p = porCodigo.value(TCadastrosSintegra::Chave(q.Texto(kColunaProduto)));
        if (!p || q.Data(kColunaData) > p->ultimaSaida) continue;
        for (const LinhaEntrada& l : complementos.Linhas(q)) p->adiciona(l);
    }
}

void leEntradasAnteriores(TDMSintegra& dm, const Complementos& complementos, const std::vector<ProdutoST>& produtos,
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
        ProdutoST* p = porCodigo.value(TCadastrosSintegra::Chave(q.Texto(kColunaProduto)));
        if (!p || !p->faltaEntrada()) continue;
        for (const LinhaEntrada& l : complementos.Linhas(q)) {
            if (!p->faltaEntrada()) break;
            p->adiciona(l);
            if (!p->faltaEntrada()) --faltando;
        }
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
    const Complementos complementos(*this);
    leEntradasDoPeriodo(*this, complementos, porCodigo);
    leEntradasAnteriores(*this, complementos, produtos, porCodigo);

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
