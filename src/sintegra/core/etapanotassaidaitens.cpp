// Stage of the issued invoices, the items: the amounts of each item (ICMS
// base, IPI, accounting value, substitution tax, exempt and other values,
// CST) and the lines it makes.
//
// Each item goes through the steps of ItensNotaSaida in order, its amounts
// kept in a TItemEmCurso. Shares: parteDaNota is the item's part of the
// invoice (its TotalRateado over their sum, 1 when the sum is 0),
// parteTributada its part among the ICMS-taxed items (0 when there are
// none), freteDoItem its freight share. Imports (CFOP 3xxx) with the import
// base switch on add the import tax of the item's declaration line to its
// IPI base and accounting value and gross the ICMS base up by the rate.
// With "Ajustar diferenças de centavos" (or an IPI base that does not
// match the net value) the rounded items are kept summing to the invoice's
// total, IPI and IPI base: the last item takes up the difference.

#include "sintegra/core/etapanotassaida.h"

#include "base/funcoes.h"
#include "base/globais.h"
#include "sintegra/core/consultas.h"
#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/rateio.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace sintegra;

namespace {

double arredonda(double valor) { return ArredondaPorMascara(valor, 2); }
bool perto(double valor, double margem) { return std::fabs(valor) <= margem; }

bool ehS(const QString& valor) { return valor == QLatin1String("S"); }

// The product's SUBSTRIBSAIDA, trimmed; empty when the item has no product
// or the product no row.
QString substTribSaida(TDMSintegra& dm, const TItemNotaSaida& item) {
    if (item.CodProdNulo) return QString();
    const TProdutoCadastro* p = dm.Cadastros().Produto(item.CodProd);
    return p ? p->SubsTribSaida.trimmed() : QString();
}

// The tax code's ISENTOOUTRAS, trimmed; empty when the item has no tax code
// or the code no row.
QString isentoOuOutras(TDMSintegra& dm, const TItemNotaSaida& item) {
    if (item.CodTributNulo) return QString();
    const TCstCadastro* c = dm.Cadastros().Cst(item.CodTribut);
    return c ? c->IsentoOutras.trimmed() : QString();
}

// The customer's state reduces the ICMS base by the discount
// (ESTADOS.DESCABATEICMS = 1).
bool abateNoEstado(TDMSintegra& dm, const TCabecalhoNotaSaida& c) {
    if (c.EstadoNulo) return false;
    const TEstadoCadastro* e = dm.Cadastros().Estado(c.Estado);
    return e && e->DescAbateIcms == 1;
}

// The unit price and quantity of the item, in the product's standard unit
// when the run converts units.
double preco(const TDMSintegra& dm, const TItemNotaSaida& item) {
    return dm.ConverterUnidadeNF ? item.PrecoUnidPadrao : item.PrecoUnit;
}
double quantidade(const TDMSintegra& dm, const TItemNotaSaida& item) {
    return dm.ConverterUnidadeNF ? item.QtdeUnidPadrao : item.Quantidade;
}

// The item's rate and base share; "GARVULON" sends its items of ST
// products untaxed.
void aliquotaEParcela(TDMSintegra& dm, const TItemNotaSaida& item, double& aliquota, double& parcela) {
    const double aliqICM = item.AliqIcm;
    aliquota = item.BaseIcm != 0 ? TaxaICMS(aliqICM) : 0.0;
    parcela = aliqICM > 0 ? item.BaseIcm : 0.0;
    if (NomeEmpresaGeral.get().left(8) == QLatin1String("GARVULON") && ehS(substTribSaida(dm, item))) {
        aliquota = 0;
        parcela = 0;
    }
}

// The import tax of the product's line in the invoice's declaration, read
// with the first item that needs it; none when it has no line.
const TProdutoAdicao* adicao(TDMSintegra& dm, TNotaSaida& n, const QString& codProd) {
    if (!n.Importacao) n.Importacao = TInfoImportacaoNFE::Create(dm.CnVeltraxLocal(), dm.CodEmpresa(), n.NumNf, n.Serie);
    return n.Importacao->getProdutoAdicao(codProd);
}

// ICMS base of an imported item: the customs value (price, import tax less
// discount, less the invoice discount) with its IPI and share of insurance
// and other charges, grossed up by the rate and taken at the base share.
// totalRateado: the sum of the items' TotalRateado (no charge share when 0).
double baseImportacao(const TNotaSaida& n, const TItemNotaSaida& item, double quantidade, double preco,
                      double iiPorUnidade, double ipi, double parcela, double totalRateado) {
    const double desconto = item.DescontoVlr;
    const double aliqICM = item.AliqIcm;
    const double despesas = (n.C.Seguro + n.C.OutrasDespesas) * Divide((preco - desconto) * quantidade, totalRateado);
    double base = quantidade * (preco + iiPorUnidade - desconto) * (1 - n.C.DescontoPerc / 100);
    base = base + ipi + despesas;
    base = Divide(base, (100 - aliqICM) / 100) * (parcela / 100);
    return arredonda(base);
}

struct TSomas {
    double totalRateado = 0;            // TotalRateado of the items
    double totalRateadoTributado = 0;   // the same, over the items with an ICMS rate
};

TSomas somas(const std::vector<const TItemNotaSaida*>& itens) {
    TSomas s;
    for (const TItemNotaSaida* i : itens) {
        const TItemNotaSaida& item = *i;
        s.totalRateado += item.TotalRateado;
        if (item.AliqIcm > 0) s.totalRateadoTributado += item.TotalRateado;
    }
    return s;
}

// What the items of one invoice share: its settings and sums, taken once
// before the first item, and what the cent adjustment carries from one item
// to the next.
struct TNotaDosItens {
    explicit TNotaDosItens(TNotaSaida& nota) : n(nota) {}

    TNotaSaida& n;
    const std::vector<const TItemNotaSaida*>& itens = n.Itens;
    const TSomas totais = somas(itens);
    const int quantidadeItens = static_cast<int>(itens.size());
    const QString mensagemNop = QStringLiteral("Nota Fiscal ") + n.Numero + QStringLiteral(", Serie ") +
                                n.SerieSintegra + QStringLiteral(" com natureza de operação dos itens diferente do cabeçalho");

    const bool avisaNop = n.P.AvisaNop;
    const bool abateNfce = n.P.DescAbateIcmsNfce && n.ModeloNf == QLatin1String("65");
    const bool abateNf = n.P.DescAbateIcmsNf;
    const bool somaFreteCif = n.P.SomaFreteCif;
    std::optional<bool> abateEstado;   // asked once, when first needed

    const QString tipoFrete = n.C.TipoFrete;
    const bool freteNaNota = (tipoFrete != QLatin1String("1") && tipoFrete != QLatin1String("4")) || somaFreteCif;
    const QString geraLivros = n.C.GeraLivros;
    const QString geraLivroIPI = n.C.GeraLivroIpi;
    const QString tpOperacao = n.C.TpOperacao;
    const bool freteIncideICMS = ehS(n.C.FreteIncideIcms);
    const bool despesasTributadas = ehS(n.C.OutrasDespesasTributadas);
    const bool ipiIncideFrete = ehS(n.C.IpiIncideFrete);
    const double frete = n.C.Frete;
    const double seguro = n.C.Seguro;
    const double outrasDespesas = n.C.OutrasDespesas;
    const bool difal = n.ComplementoDifal;
    const bool regimeSimples = n.P.RegimeSimples;

    // The rounded accounting values, IPI and IPI bases of the items so far,
    // and the items counted.
    double somaValorContabil = 0, somaIPI = 0, somaBaseIPI = 0;
    int contador = 0;
};

// The amounts of one item on their way to its lines.
struct TItemEmCurso {
    explicit TItemEmCurso(const TItemNotaSaida& i) : item(i) {}

    const TItemNotaSaida& item;
    double quantidade = 0, preco = 0;   // in the product's standard unit when the run converts units
    double bruto = 0;                   // Total
    double liquido = 0;                 // Total less the item's discount
    double aliqICM = 0, aliqIPI = 0;
    bool baseIPIConfere = true;
    double percentualBase = 0;          // the part of the value that bears ICMS, percent
    bool importacao = false;            // CFOP 3xxx
    bool importacaoComBase = false;     // and the run forms the import base
    double parteDaNota = 0;             // the item's part of the invoice (1 when the sum is 0)
    double parteTributada = 0;          // its part among the ICMS-taxed items (0 when none)
    double baseICMS = 0;
    double freteDoItem = 0;             // its freight share, when the invoice carries the freight
    double freteTributado = 0;          // the invoice's freight on its taxed part
    double ipi = 0;
    double baseIPI = 0, isentaIPI = 0, outrasIPI = 0, aliquotaIPI = 0;
    double iiPorUnidade = 0;            // import tax of the declaration line, per unit
    const TProdutoAdicao* linhaDI = nullptr;
    double valorContabil = 0;
    double icms = 0;
    double baseST = 0, valorST = 0;     // substitution tax
    bool ultimo = false;                // the invoice's last item
    double isenta = 0, outras = 0;      // exempt and other ICMS
    TCodigo codProd;                    // as the registers carry it
};

// The item's values as read, in the units of the run.
[[gnu::always_inline]] inline void valoresDoItem(const TDMSintegra& dm, const TNotaDosItens& nota, TItemEmCurso& atual) {
    const TItemNotaSaida& item = atual.item;
    atual.quantidade = quantidade(dm, item);
    atual.preco = preco(dm, item);
    atual.bruto = item.Total;
    atual.liquido = atual.bruto - item.TotDesc;
    atual.aliqICM = item.AliqIcm;
    atual.aliqIPI = item.AliqIpi;
    atual.baseIPIConfere = BaseIPIConfere(dm, nota.n.C, item.TotDesc);
}

// 1, 2. Rate, share and CFOP.
[[gnu::always_inline]] inline void aliquotaECfop(TDMSintegra& dm, const TNotaDosItens& nota, TItemEmCurso& atual) {
    TNotaSaida& n = nota.n;
    const TItemNotaSaida& item = atual.item;
    aliquotaEParcela(dm, item, n.Aliquota, atual.percentualBase);
    n.CFOP = item.Cfop.isEmpty() ? TCodigo(n.cfopCabecalho(0)) : item.Cfop;
    if (nota.avisaNop && n.CFOP != n.cfopCabecalho(0) && n.CFOP != n.cfopCabecalho(1) &&
        n.CFOP != n.cfopCabecalho(2) && n.CFOP != n.cfopCabecalho(3))
        dm.AdicionaMensagem(nota.mensagemNop);
    dm.VerificaCFOPNota(n.CFOP, n.Numero);
    if (!nota.difal) ConfereCfopComEstado(dm, n);
    atual.importacao = n.CFOP.startsWith(QLatin1Char('3'));
    atual.importacaoComBase = atual.importacao && n.P.BaseImportacao;
}

// 3. Shares of the invoice.
[[gnu::always_inline]] inline void partesDaNota(const TNotaDosItens& nota, TItemEmCurso& atual) {
    const TSomas& s = nota.totais;
    const double rateado = atual.item.TotalRateado;
    atual.parteDaNota = s.totalRateado > 0 ? rateado / s.totalRateado : 1.0;
    atual.parteTributada = s.totalRateadoTributado > 0 && atual.aliqICM > 0 ? rateado / s.totalRateadoTributado : 0.0;
}

// 4. ICMS base: of the net value on an NFC-e that takes the discount off
// the base, of the gross value when neither the invoices nor the
// customer's state take it off, else of the net value with the additions.
[[gnu::always_inline]] inline void baseDoICMS(TDMSintegra& dm, TNotaDosItens& nota, TItemEmCurso& atual) {
    const TNotaSaida& n = nota.n;
    if (nota.abateNfce) {
        atual.baseICMS = atual.liquido * atual.percentualBase / 100;
    } else {
        if (!nota.abateNf && !nota.abateEstado) nota.abateEstado = abateNoEstado(dm, n.C);
        if (!nota.abateNf && !*nota.abateEstado)
            atual.baseICMS = atual.bruto * atual.percentualBase / 100;
        else
            atual.baseICMS = (atual.liquido + atual.item.TotAcrescimo) * atual.percentualBase / 100;
    }
}

// 5. Freight share.
[[gnu::always_inline]] inline void parteDoFrete(const TNotaDosItens& nota, TItemEmCurso& atual) {
    atual.freteDoItem = nota.freteNaNota ? atual.item.VlrRateioFrete : 0.0;
    atual.freteTributado = nota.frete * atual.parteTributada;
}

// 6. IPI: the item's own, or its rate on its value; on an import with the
// import base, the rate on the price with the import tax.
[[gnu::always_inline]] inline void valorDoIPI(TDMSintegra& dm, TNotaDosItens& nota, TItemEmCurso& atual) {
    TNotaSaida& n = nota.n;
    const TItemNotaSaida& item = atual.item;
    const double aliqIPI = atual.aliqIPI;
    const double parte = atual.parteDaNota;
    atual.ipi = 0;
    if (item.ValorIpi > 0)
        atual.ipi = item.ValorIpi;
    else if (aliqIPI > 0 && (dm.UsarIPI || ehS(n.C.GerarCreditoDebitoDeIpi) || ehS(n.C.DevCmp)))
        atual.ipi = aliqIPI * (atual.baseIPIConfere ? atual.liquido : atual.bruto) / 100;
    atual.aliquotaIPI = aliqIPI;
    if (!atual.importacao) {
        if (nota.despesasTributadas) atual.ipi += aliqIPI * nota.outrasDespesas * parte / 100;
        if (nota.ipiIncideFrete) atual.ipi += aliqIPI * atual.freteDoItem / 100;
    } else if (atual.importacaoComBase) {
        atual.linhaDI = adicao(dm, n, item.CodProd);
        atual.iiPorUnidade = atual.linhaDI ? Divide(atual.linhaDI->VlrII, atual.quantidade) : 0.0;
        atual.ipi = 0;
        const double precoComII = (atual.preco + atual.iiPorUnidade) * atual.quantidade;
        if (aliqIPI > 0) {
            atual.baseIPI = precoComII;
            atual.ipi = aliqIPI / 100 * atual.baseIPI;
        } else if (nota.geraLivroIPI != QLatin1String("0")) {
            atual.outrasIPI = precoComII;
        } else {
            atual.isentaIPI = precoComII;
        }
    } else {
        atual.ipi += aliqIPI * item.VlrRateioFrete / 100 + aliqIPI * nota.seguro * parte / 100 +
                     aliqIPI * n.C.EncForaNf * parte / 100;
    }
}

// 7. Base additions: the freight, the taxed charges and the IPI; an import
// with the import base forms its base anew.
[[gnu::always_inline]] inline void acrescimosDaBase(const TNotaDosItens& nota, TItemEmCurso& atual) {
    const TNotaSaida& n = nota.n;
    const double parte = atual.parteDaNota;
    const double parcela = atual.percentualBase;
    if (nota.freteIncideICMS && !n.P.FreteEstado) atual.baseICMS += atual.freteDoItem;
    if (!atual.importacao) {
        if (nota.despesasTributadas) atual.baseICMS += nota.outrasDespesas * parte * parcela / 100;
        if (ehS(n.C.IpiSempreBaseIcm) && parcela > 0) atual.baseICMS += atual.ipi;
    } else if (atual.importacaoComBase) {
        atual.baseICMS = baseImportacao(n, atual.item, atual.quantidade, atual.preco, atual.iiPorUnidade, atual.ipi,
                                        parcela, nota.totais.totalRateado);
    } else {
        atual.baseICMS += nota.seguro * parte * parcela / 100 + nota.outrasDespesas * parte * parcela / 100 + atual.ipi;
    }
}

// 8. Accounting value.
[[gnu::always_inline]] inline void valorContabilDoItem(const TNotaDosItens& nota, TItemEmCurso& atual) {
    const TItemNotaSaida& item = atual.item;
    double& valor = atual.valorContabil;
    valor = nota.seguro * atual.parteDaNota + atual.liquido + atual.ipi + atual.freteDoItem;
    if (nota.n.ModeloNf != QLatin1String("65")) valor += nota.outrasDespesas * atual.parteDaNota;
    if (item.IcmsDesonerado > 0) valor -= item.VlrIcmsDesonerado;
    valor += item.TotAcrescimo;
    valor += item.VlrIcmsStNDest + item.VlrIpiNDest;
}

// 9. ICMS: computed when the item has none and nothing is deferred. An
// import with the import base carries it, and its import tax, in its value.
[[gnu::always_inline]] inline void valorDoICMS(const TNotaDosItens&, TItemEmCurso& atual) {
    const TItemNotaSaida& item = atual.item;
    atual.icms = item.VlrIcms;
    if (perto(atual.icms, 0.001) && atual.baseICMS > 0.001 && atual.aliqICM > 0.001 && perto(item.PercDiferim, 0.0001))
        atual.icms = Arredonda(atual.aliqICM * atual.baseICMS / 100, 2);
    if (atual.importacaoComBase) {
        atual.valorContabil += atual.icms;
        if (atual.linhaDI) atual.valorContabil += atual.linhaDI->VlrII;
    }
}

// 10. Substitution tax: the item's own, else the product's percentages on
// its net value when the invoice carries the tax.
[[gnu::always_inline]] inline void substituicaoTributaria(const TNotaDosItens& nota, TItemEmCurso& atual) {
    const TItemNotaSaida& item = atual.item;
    if (item.VlrIcmsSt > 0 || item.VlrBaseIcmsSt > 0) {
        atual.baseST = item.VlrBaseIcmsSt;
        atual.valorST = item.VlrIcmsSt;
    } else if (nota.n.C.TotalIcmsSubstrib > 0 && item.PercBaseSubsTribSaida > 0 &&
               item.PercIcmsSubsTribSaida > 0) {
        atual.baseST = item.PercBaseSubsTribSaida * atual.liquido / 100;
        atual.valorST = item.PercIcmsSubsTribSaida * atual.baseST / 100;
    }
    if (atual.valorST > 0) atual.valorContabil += atual.valorST;
    if (item.ValorFcpSt > 0.001) atual.valorContabil += item.ValorFcpSt;
}

// 11, 12. Counter and the cent adjustment: the rounded values add up to the
// invoice's total and IPI, the last item taking up the difference.
[[gnu::always_inline]] inline void ajusteDeCentavos(const TDMSintegra& dm, TNotaDosItens& nota, TItemEmCurso& atual) {
    const TNotaSaida& n = nota.n;
    double& valor = atual.valorContabil;
    ++nota.contador;
    atual.ultimo = nota.contador == nota.quantidadeItens;
    if (dm.AjustaCentavos || !atual.baseIPIConfere) {
        valor = arredonda(valor);
        atual.valorST = arredonda(atual.valorST);
        atual.ipi = arredonda(atual.ipi);
        nota.somaValorContabil = arredonda(nota.somaValorContabil + valor);
        nota.somaIPI = arredonda(nota.somaIPI + atual.ipi);
        if (atual.ultimo) {
            const double totalNF = arredonda(n.C.TotalNf);
            if (totalNF != nota.somaValorContabil && valor - (nota.somaValorContabil - totalNF) > 0.01)
                valor -= nota.somaValorContabil - totalNF;
            const double totalIPI = arredonda(n.C.TotalIpi);
            if (totalIPI != nota.somaIPI && atual.ipi - (nota.somaIPI - totalIPI) > 0.01)
                atual.ipi -= nota.somaIPI - totalIPI;
        }
    } else if (!dm.UsarIPI) {
        valor = arredonda(valor);
        nota.somaValorContabil = arredonda(nota.somaValorContabil + valor);
        const double totalNF = arredonda(n.C.TotalNf);
        if (atual.ultimo && std::fabs(nota.somaValorContabil - totalNF) > 0.001 &&
            valor - (nota.somaValorContabil - totalNF) > 0.01)
            valor -= nota.somaValorContabil - totalNF;
    }
}

// 13, 14. Exempt and other ICMS: what the base leaves of the value, by the
// tax code's mark (else the books'); less the freight outside the base.
[[gnu::always_inline]] inline void isentasEOutras(TDMSintegra& dm, const TNotaDosItens& nota, TItemEmCurso& atual) {
    const TNotaSaida& n = nota.n;
    const TItemNotaSaida& item = atual.item;
    const QString isentoOutras = isentoOuOutras(dm, item);
    const double semBase = std::max(0.0, atual.valorContabil - atual.baseICMS);
    const bool paraOutras = isentoOutras.isEmpty() ? nota.geraLivros != QLatin1String("0")
                                                   : isentoOutras != QLatin1String("0");
    (paraOutras ? atual.outras : atual.isenta) = semBase;
    if (((perto(atual.freteTributado, 0) && atual.freteDoItem > 0) || n.P.FreteEstado) && nota.freteIncideICMS &&
        nota.freteNaNota) {
        double& alvo = isentoOutras != QLatin1String("0") ? atual.outras : atual.isenta;
        alvo = std::max(0.0, alvo - nota.frete * atual.parteDaNota);
    }
}

// 15. The books take no ICMS on this operation.
[[gnu::always_inline]] inline void livrosSemICMS(const TNotaDosItens& nota, TItemEmCurso& atual) {
    if (atual.baseICMS > 0 && nota.geraLivros == QLatin1String("3")) {
        atual.outras += atual.baseICMS;
        atual.baseICMS = 0;
        atual.icms = 0;
        nota.n.Aliquota = 0;
    }
}

// 16. CST: the CSOSN of a Simples Nacional branch, else the tax code,
// each as its last three digits (a CSOSN kept with the goods' origin
// in front, "0102", is CSOSN 102).
[[gnu::always_inline]] inline void codigoCST(const TNotaDosItens& nota, const TItemEmCurso& atual) {
    const TItemNotaSaida& item = atual.item;
    const QString csosn = item.CodCsosn;
    const QString codTribut = item.CodTribut;
    nota.n.CST = nota.regimeSimples && !csosn.isEmpty() ? ZeroEsquerda(csosn, 3)
                 : codTribut.isEmpty()                  ? QStringLiteral("000")
                                                        : ZeroEsquerda(codTribut, 3);
}

// 17 to 19. The relieved ICMS goes to exempt, the values are rounded, and a
// branch in "BA" keeps the substitution tax and the IPI out of other; the
// invoice's working values are the item's.
[[gnu::always_inline]] inline void valoresDaLinha(const TDMSintegra& dm, const TNotaDosItens& nota, TItemEmCurso& atual) {
    TNotaSaida& n = nota.n;
    if (n.IcmsDesonerado > 0) atual.isenta += n.IcmsDesonerado;
    atual.valorContabil = arredonda(atual.valorContabil);
    atual.valorST = arredonda(atual.valorST);
    atual.ipi = arredonda(atual.ipi);
    if (dm.UFEmpresa == QLatin1String("BA")) {
        if (atual.outras - atual.valorST > 0) atual.outras -= atual.valorST;
        if (atual.outras - atual.ipi > 0) atual.outras -= atual.ipi;
    }
    n.Total = atual.valorContabil;
    n.Base = atual.baseICMS;
    n.Icms = atual.icms;
    n.Isenta = atual.isenta;
    n.Outras = atual.outras;
}

// 20. Register 50.
[[gnu::always_inline]] inline void linha50(TDMSintegra& dm, const TNotaDosItens& nota, const TItemEmCurso& atual) {
    const TNotaSaida& n = nota.n;
    if (nota.geraLivros != QLatin1String("2") && n.ModeloNf != QLatin1String("57") &&
        n.CFOP.mid(1, 2) != QLatin1String("35") && !nota.difal)
        LinhaRegistro50(dm, n, atual.valorContabil, atual.baseICMS, atual.icms, atual.isenta, atual.outras, n.Aliquota);
}

// 21. Register 51, for invoices: a transport document (model 57, or
// a CFOP of the x35 group) goes to register 70 and has no IPI. The IPI
// base is what the value leaves after exempt, other and the IPI; when the
// invoice's IPI base does not match its net value, the rounded bases add up
// to it, the last item taking up the difference.
[[gnu::always_inline]] inline void linha51(TDMSintegra& dm, TNotaDosItens& nota, TItemEmCurso& atual) {
    const TNotaSaida& n = nota.n;
    const double aliqIPI = atual.aliqIPI;
    const double valor = atual.valorContabil;
    const bool transporte = n.ModeloNf == QLatin1String("57") || n.CFOP.mid(1, 2) == QLatin1String("35");
    if (nota.geraLivroIPI != QLatin1String("2") && dm.UsarIPI && !transporte) {
        atual.aliquotaIPI = arredonda(aliqIPI);
        if (!atual.importacaoComBase) {
            atual.isentaIPI = atual.outrasIPI = 0;
            double& alvo = nota.geraLivroIPI != QLatin1String("0") ? atual.outrasIPI : atual.isentaIPI;
            if (aliqIPI != 0) {
                if (atual.valorST > 0) alvo = atual.valorST;
                if (atual.freteDoItem > 0 && !nota.ipiIncideFrete) alvo += atual.freteDoItem;
                if (nota.outrasDespesas > 0 && !nota.despesasTributadas)
                    alvo += nota.outrasDespesas * atual.parteDaNota;
                if (nota.seguro * atual.parteDaNota > 0) alvo += nota.seguro * atual.parteDaNota;
            } else {
                alvo = valor;
            }
            if (atual.baseIPIConfere) {
                atual.baseIPI = valor - atual.isentaIPI - atual.outrasIPI - atual.ipi;
            } else {
                atual.baseIPI =
                    arredonda(valor - atual.isentaIPI - atual.outrasIPI - atual.ipi - atual.liquido + atual.bruto);
                nota.somaBaseIPI = arredonda(nota.somaBaseIPI + atual.baseIPI);
                const double baseNota = arredonda(n.C.BaseIpi);
                if (atual.ultimo && baseNota != nota.somaBaseIPI &&
                    atual.baseIPI - (nota.somaBaseIPI - baseNota) > 0.01)
                    atual.baseIPI -= nota.somaBaseIPI - baseNota;
                alvo = valor - atual.baseIPI - atual.ipi;
            }
        } else if (aliqIPI > 0) {
            double& alvo = nota.geraLivroIPI != QLatin1String("0") ? atual.outrasIPI : atual.isentaIPI;
            alvo = valor - atual.baseIPI - atual.ipi;
        }
        if (atual.ipi > 0 && nota.geraLivroIPI == QLatin1String("3") &&
            (nota.tpOperacao == QLatin1String("A") || nota.tpOperacao == QLatin1String("B"))) {
            atual.outrasIPI += atual.ipi;
            atual.ipi = 0;
        }
        if (!nota.difal)
            LinhaRegistro51(dm, n, valor, atual.ipi, atual.isentaIPI, atual.outrasIPI, atual.baseIPI,
                            atual.aliquotaIPI);
    }
}

// 22, 23. Product, quantity and the GAM code: a product of the GAM table
// has its net value as the substitution base.
[[gnu::always_inline]] inline void produtoECodigoGAM(TDMSintegra& dm, TItemEmCurso& atual) {
    const TItemNotaSaida& item = atual.item;
    atual.codProd = dm.VerificaProduto(item.CodProd);
    if (dm.GeraGAM && !dm.CodigoTabSef(atual.codProd).isEmpty()) atual.baseST = atual.liquido;
}

// 24. Register 53.
[[gnu::always_inline]] inline void linha53(TDMSintegra& dm, const TNotaDosItens& nota, const TItemEmCurso& atual) {
    if (atual.baseST > 0 && nota.geraLivros != QLatin1String("2") && !nota.difal)
        LinhaRegistro53(dm, nota.n, atual.baseST, atual.valorST);
}

// 25. SAPI.
[[gnu::always_inline]] inline void linha88SP03(TDMSintegra& dm, const TNotaDosItens& nota, const TItemEmCurso& atual) {
    const TNotaSaida& n = nota.n;
    const TCodigo& codProd = atual.codProd;
    if (dm.GeraSAPI && nota.tpOperacao == QLatin1String("A")) {
        const double interna = ArredondaPorMascara(dm.AliquotaICMSProduto(codProd), 0);
        if (!nota.difal) {
            TRegistro88SP03 sp;
            sp.CNPJ = n.CNPJ;
            sp.Inscricao = n.IE;
            sp.UF = n.UF;
            sp.Modelo = n.Modelo;
            sp.Serie = n.SerieSintegra;
            sp.Numero = n.NumeroNf;
            sp.CFOP = n.CFOP;
            sp.DataEntrada = n.Emissao;
            sp.DataEmissao = n.Emissao;
            sp.Emitente = QStringLiteral("P");
            sp.Situacao = n.Situacao;
            sp.ValorTotal = atual.valorContabil;
            sp.BaseICMS = atual.baseICMS;
            sp.ValorICMS = atual.icms;
            sp.Isenta = atual.isenta;
            sp.Outras = atual.outras;
            sp.AliqICMS = n.Aliquota;
            sp.AliqInterna = interna;
            dm.AdicionaRegistro88SP03(sp);
        }
    }
}

// 26. An NF-e that does not show its IPI.
[[gnu::always_inline]] inline void ipiNaoDestacado(const TNotaDosItens& nota, TItemEmCurso& atual) {
    if (IPINaoDestacado(nota.n.C)) atual.ipi = 0;
}

// 27. Register 54, or 70 for a transport document.
[[gnu::always_inline]] inline void linha54Ou70(TDMSintegra& dm, const TNotaDosItens& nota, const TItemEmCurso& atual) {
    const TNotaSaida& n = nota.n;
    const TItemNotaSaida& item = atual.item;
    if (nota.geraLivros != QLatin1String("2") && !n.CupomECF && !nota.difal) {
        if (n.linhaDeItem())
            LinhaRegistro54(dm, n, n.CST, nota.contador, atual.codProd, atual.quantidade, atual.bruto, item.TotDesc,
                            atual.baseICMS, atual.baseST, atual.ipi, n.Aliquota);
        else if (n.ModeloNf != QLatin1String("65"))
            LinhaRegistro70(dm, n, atual.valorContabil, atual.baseICMS, atual.icms, atual.isenta, atual.outras);
    }
}

// 28. GAM-57.
[[gnu::always_inline]] inline void linhasGAM(TDMSintegra& dm, const TNotaDosItens& nota, const TItemEmCurso& atual) {
    const TNotaSaida& n = nota.n;
    const TCodigo& codProd = atual.codProd;
    if (dm.GeraGAM && !nota.difal) {
        const QString codSef = dm.CodigoTabSef(codProd);
        if (!codSef.isEmpty()) {
            TRegistro88CGam c;
            c.CNPJ = n.CNPJ;
            c.Modelo = n.Modelo;
            c.Serie = n.SerieSintegra;
            c.SubSerie = QStringLiteral("  ");
            c.Numero = n.NumeroNf;
            c.CFOP = n.CFOP;
            c.Item = nota.contador;
            c.CodProd = codProd;
            c.Quantidade = atual.quantidade;
            c.BaseST = atual.baseST;
            c.IcmsStRepassar = atual.liquido * 12 / 100;
            c.IcmsStComplementar = 0;
            dm.AdicionaRegistro88CGam(c);
            TRegistro88DGam d;
            d.CNPJ = n.CNPJ;
            d.Inscricao = n.IE;
            d.UF = n.UF;
            d.Modelo = QStringLiteral("01");
            d.Serie = n.SerieSintegra;
            d.SubSerie = QStringLiteral("  ");
            d.Numero = n.NumeroNf;
            d.CFOP = n.CFOP;
            d.DataEmissao = n.Emissao;
            d.DataEntrada = n.Emissao;
            dm.AdicionaRegistro88DGam(d);
        }
        TRegistro88EGam e;
        e.CNPJ = dm.CNPJEmpresa;
        e.Inscricao = dm.InscEstEmpresa;
        e.CodProd = codProd;
        e.CodSef = codSef;
        dm.AdicionaRegistro88EGam(e);
    }
}

}  // namespace

namespace sintegra {

void ItensNotaSaida(TDMSintegra& dm, TNotaSaida& n) {
    TNotaDosItens nota(n);
    for (const TItemNotaSaida* i : nota.itens) {
        TItemEmCurso atual(*i);
        valoresDoItem(dm, nota, atual);
        aliquotaECfop(dm, nota, atual);
        partesDaNota(nota, atual);
        baseDoICMS(dm, nota, atual);
        parteDoFrete(nota, atual);
        valorDoIPI(dm, nota, atual);
        acrescimosDaBase(nota, atual);
        valorContabilDoItem(nota, atual);
        valorDoICMS(nota, atual);
        substituicaoTributaria(nota, atual);
        ajusteDeCentavos(dm, nota, atual);
        isentasEOutras(dm, nota, atual);
        livrosSemICMS(nota, atual);
        codigoCST(nota, atual);
        valoresDaLinha(dm, nota, atual);
        linha50(dm, nota, atual);
        linha51(dm, nota, atual);
        produtoECodigoGAM(dm, atual);
        linha53(dm, nota, atual);
        linha88SP03(dm, nota, atual);
        ipiNaoDestacado(nota, atual);
        linha54Ou70(dm, nota, atual);
        linhasGAM(dm, nota, atual);
    }
    n.Importacao.reset();
}

void ItensConsumidorNotaSaida(TDMSintegra& dm, TNotaSaida& n) {
    const std::vector<const TItemNotaSaida*>& itens = n.Itens;
    const TSomas s = somas(itens);
    const bool despesasTributadas = ehS(n.C.OutrasDespesasTributadas);
    const bool freteIncideICMS = ehS(n.C.FreteIncideIcms);
    const double frete = n.C.Frete;
    const double seguro = n.C.Seguro;
    const double outrasDespesas = n.C.OutrasDespesas;
    const QString mesAno = n.Emissao.toString(QStringLiteral("MMyyyy"));
    const bool importacao = n.CFOP.startsWith(QLatin1Char('3'));
    // The document's freight, insurance and other charges are in its total
    // (its register 61 line): each item's 61R value takes its share of them,
    // in cents, so that the month's 61R lines add up to its 61 lines. A note
    // for a sale already on a fiscal printer carries no value in 61.
    std::vector<double> despesas(itens.size(), 0.0);
    if (!n.CupomECF) {
        std::vector<double> pesos;
        pesos.reserve(itens.size());
        for (const TItemNotaSaida* i : itens) pesos.push_back(i->Total);
        double encargos = 0;
        for (const double v : {frete, seguro, outrasDespesas})
            if (v > 0) encargos += v;
        despesas = RateiaEmCentavos(encargos, pesos);
    }

    for (std::size_t k = 0; k < itens.size(); ++k) {
        const TItemNotaSaida& item = *itens[k];
        const double q = quantidade(dm, item);
        const double p = preco(dm, item);
        const double total = item.Total;
        const double liquido = total - item.TotDesc;
        const double aliqICM = item.AliqIcm;
        const double aliqIPI = item.AliqIpi;

        double aliquota = 0, parcela = 0;
        aliquotaEParcela(dm, item, aliquota, parcela);
        // The consumer documents share by the items' Total.
        const double rr = s.totalRateado > 0 ? total / s.totalRateado : 1.0;
        const double rt = s.totalRateadoTributado > 0 && aliqICM > 0 ? total / s.totalRateadoTributado : 0.0;
        double B = liquido * parcela / 100;

        double I = 0;
        if (!importacao) {
            if (despesasTributadas) I += aliqIPI * outrasDespesas * rt / 100;
            if (ehS(n.C.IpiIncideFrete)) I += aliqIPI * frete * rr / 100;
        } else if (n.P.BaseImportacao) {
            if (aliqIPI > 0) I = aliqIPI / 100 * (q * p);
        } else {
            I += aliqIPI * (frete + seguro + n.C.EncForaNf) * rr / 100;
        }

        if (freteIncideICMS && !n.P.FreteEstado) B += frete * rt * parcela / 100;
        if (!importacao) {
            if (despesasTributadas) B += outrasDespesas * rr * parcela / 100;
            if (ehS(n.C.IpiSempreBaseIcm) && parcela > 0) B += I;
        } else if (n.P.BaseImportacao) {
            // As the item route forms the base of an import.
            const TProdutoAdicao* linhaDI = adicao(dm, n, item.CodProd);
            const double u = linhaDI ? Divide(linhaDI->VlrII, q) : 0.0;
            B = baseImportacao(n, item, q, p, u, I, parcela, s.totalRateado);
        } else {
            B += seguro * rr * parcela / 100 + outrasDespesas * rr * parcela / 100 + I;
        }

        if (B > 0 && n.C.GeraLivros == QLatin1String("3")) {
            B = 0;
            aliquota = 0;
        }

        const TCodigo codProd = dm.VerificaProduto(item.CodProd);
        if (!n.ComplementoDifal) {
            TRegistro61R l;
            l.MesAno = mesAno;
            l.CodProd = codProd;
            l.AliqICMS = aliquota;
            l.ValorBruto = liquido + despesas[k];
            l.BaseICMS = B;
            l.Quantidade = q;
            dm.AdicionaRegistro61R(l);
        }
    }
    n.Importacao.reset();
}

}  // namespace sintegra
