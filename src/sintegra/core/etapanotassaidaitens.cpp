// Stage of the issued invoices, the items: the amounts of each item (ICMS
// base, IPI, accounting value, substitution tax, exempt and other values,
// CST) and the lines it makes.
//
// Shares: r is the item's part of the invoice (its TotalRateado over their
// sum T, 1 when T is 0), rt its part among the ICMS-taxed items (0 when
// there are none), W its freight share. Imports (CFOP 3xxx) with the import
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
// T: the sum of the items' TotalRateado (no charge share when 0).
double baseImportacao(const TNotaSaida& n, const TItemNotaSaida& item, double q, double p, double u, double ipi,
                      double parcela, double T) {
    const double dv = item.DescontoVlr;
    const double ai = item.AliqIcm;
    const double e = (n.C.Seguro + n.C.OutrasDespesas) * Divide((p - dv) * q, T);
    double b = q * (p + u - dv) * (1 - n.C.DescontoPerc / 100);
    b = b + ipi + e;
    b = Divide(b, (100 - ai) / 100) * (parcela / 100);
    return arredonda(b);
}

struct TSomas {
    double T = 0;    // TotalRateado of the items
    double Tt = 0;   // the same, over the items with an ICMS rate
};

TSomas somas(const std::vector<const TItemNotaSaida*>& itens) {
    TSomas s;
    for (const TItemNotaSaida* i : itens) {
        const TItemNotaSaida& item = *i;
        s.T += item.TotalRateado;
        if (item.AliqIcm > 0) s.Tt += item.TotalRateado;
    }
    return s;
}

}  // namespace

namespace sintegra {

void ItensNotaSaida(TDMSintegra& dm, TNotaSaida& n) {
    const std::vector<const TItemNotaSaida*>& itens = n.Itens;
    const TSomas s = somas(itens);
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

    double somaV = 0, somaI = 0, somaBaseIPI = 0;
    int contador = 0;

    for (const TItemNotaSaida* i : itens) {
        const TItemNotaSaida& item = *i;
        const double q = quantidade(dm, item);
        const double p = preco(dm, item);
        const double bruto = item.Total;
        const double liquido = bruto - item.TotDesc;
        const double aliqICM = item.AliqIcm;
        const double aliqIPI = item.AliqIpi;
        const bool baseIPIConfere = BaseIPIConfere(dm, n.C, item.TotDesc);

        // 1, 2. Rate, share and CFOP.
        double parcela = 0;
        aliquotaEParcela(dm, item, n.Aliquota, parcela);
        n.CFOP = item.Cfop.isEmpty() ? TCodigo(n.cfopCabecalho(0)) : item.Cfop;
        if (avisaNop && n.CFOP != n.cfopCabecalho(0) && n.CFOP != n.cfopCabecalho(1) &&
            n.CFOP != n.cfopCabecalho(2) && n.CFOP != n.cfopCabecalho(3))
            dm.AdicionaMensagem(mensagemNop);
        dm.VerificaCFOPNota(n.CFOP, n.Numero);
        if (!difal) ConfereCfopComEstado(dm, n);
        const bool importacao = n.CFOP.startsWith(QLatin1Char('3'));
        const bool importacaoComBase = importacao && n.P.BaseImportacao;

        // 3. Shares of the invoice.
        const double rateado = item.TotalRateado;
        const double rr = s.T > 0 ? rateado / s.T : 1.0;
        const double rt = s.Tt > 0 && aliqICM > 0 ? rateado / s.Tt : 0.0;

        // 4. ICMS base.
        double B;
        if (abateNfce) {
            B = liquido * parcela / 100;
        } else {
            if (!abateNf && !abateEstado) abateEstado = abateNoEstado(dm, n.C);
            if (!abateNf && !*abateEstado)
                B = bruto * parcela / 100;
            else
                B = (liquido + item.TotAcrescimo) * parcela / 100;
        }

        // 5. Freight share.
        const double W = freteNaNota ? item.VlrRateioFrete : 0.0;
        const double freteTributado = frete * rt;

        // 6. IPI.
        double I = 0;
        if (item.ValorIpi > 0)
            I = item.ValorIpi;
        else if (aliqIPI > 0 && (dm.UsarIPI || ehS(n.C.GerarCreditoDebitoDeIpi) || ehS(n.C.DevCmp)))
            I = aliqIPI * (baseIPIConfere ? liquido : bruto) / 100;
        double baseIPI = 0, isentaIPI = 0, outrasIPI = 0;
        double aliquotaIPI = aliqIPI;
        double u = 0;   // import tax per unit
        const TProdutoAdicao* linhaDI = nullptr;
        if (!importacao) {
            if (despesasTributadas) I += aliqIPI * outrasDespesas * rr / 100;
            if (ipiIncideFrete) I += aliqIPI * W / 100;
        } else if (importacaoComBase) {
            linhaDI = adicao(dm, n, item.CodProd);
            u = linhaDI ? Divide(linhaDI->VlrII, q) : 0.0;
            I = 0;
            if (aliqIPI > 0) {
                baseIPI = (p + u) * q;
                I = aliqIPI / 100 * baseIPI;
            } else if (geraLivroIPI != QLatin1String("0")) {
                outrasIPI = (p + u) * q;
            } else {
                isentaIPI = (p + u) * q;
            }
        } else {
            I += aliqIPI * item.VlrRateioFrete / 100 + aliqIPI * seguro * rr / 100 +
                 aliqIPI * n.C.EncForaNf * rr / 100;
        }

        // 7. Base additions.
        if (freteIncideICMS && !n.P.FreteEstado) B += W;
        if (!importacao) {
            if (despesasTributadas) B += outrasDespesas * rr * parcela / 100;
            if (ehS(n.C.IpiSempreBaseIcm) && parcela > 0) B += I;
        } else if (importacaoComBase) {
            B = baseImportacao(n, item, q, p, u, I, parcela, s.T);
        } else {
            B += seguro * rr * parcela / 100 + outrasDespesas * rr * parcela / 100 + I;
        }

        // 8. Accounting value.
        double V = seguro * rr + liquido + I + W;
        if (n.ModeloNf != QLatin1String("65")) V += outrasDespesas * rr;
        if (item.IcmsDesonerado > 0) V -= item.VlrIcmsDesonerado;
        V += item.TotAcrescimo;
        V += item.VlrIcmsStNDest + item.VlrIpiNDest;

        // 9. ICMS: computed when the item has none and nothing is deferred.
        double icms = item.VlrIcms;
        if (perto(icms, 0.001) && B > 0.001 && aliqICM > 0.001 && perto(item.PercDiferim, 0.0001))
            icms = Arredonda(aliqICM * B / 100, 2);
        if (importacaoComBase) {
            V += icms;
            if (linhaDI) V += linhaDI->VlrII;
        }

        // 10. Substitution tax.
        double S = 0, Sa = 0;
        if (item.VlrIcmsSt > 0 || item.VlrBaseIcmsSt > 0) {
            S = item.VlrBaseIcmsSt;
            Sa = item.VlrIcmsSt;
        } else if (n.C.TotalIcmsSubstrib > 0 && item.PercBaseSubsTribSaida > 0 &&
                   item.PercIcmsSubsTribSaida > 0) {
            S = item.PercBaseSubsTribSaida * liquido / 100;
            Sa = item.PercIcmsSubsTribSaida * S / 100;
        }
        if (Sa > 0) V += Sa;
        if (item.ValorFcpSt > 0.001) V += item.ValorFcpSt;

        // 11, 12. Counter and the cent adjustment.
        ++contador;
        const bool ultimo = contador == quantidadeItens;
        if (dm.AjustaCentavos || !baseIPIConfere) {
            V = arredonda(V);
            Sa = arredonda(Sa);
            I = arredonda(I);
            somaV = arredonda(somaV + V);
            somaI = arredonda(somaI + I);
            if (ultimo) {
                const double totalNF = arredonda(n.C.TotalNf);
                if (totalNF != somaV && V - (somaV - totalNF) > 0.01) V -= somaV - totalNF;
                const double totalIPI = arredonda(n.C.TotalIpi);
                if (totalIPI != somaI && I - (somaI - totalIPI) > 0.01) I -= somaI - totalIPI;
            }
        } else if (!dm.UsarIPI) {
            V = arredonda(V);
            somaV = arredonda(somaV + V);
            const double totalNF = arredonda(n.C.TotalNf);
            if (ultimo && std::fabs(somaV - totalNF) > 0.001 && V - (somaV - totalNF) > 0.01) V -= somaV - totalNF;
        }

        // 13, 14. Exempt and other ICMS.
        double isenta = 0, outras = 0;
        const QString isentoOutras = isentoOuOutras(dm, item);
        const double semBase = std::max(0.0, V - B);
        const bool paraOutras = isentoOutras.isEmpty() ? geraLivros != QLatin1String("0")
                                                       : isentoOutras != QLatin1String("0");
        (paraOutras ? outras : isenta) = semBase;
        if (((perto(freteTributado, 0) && W > 0) || n.P.FreteEstado) && freteIncideICMS && freteNaNota) {
            double& alvo = isentoOutras != QLatin1String("0") ? outras : isenta;
            alvo = std::max(0.0, alvo - frete * rr);
        }

        // 15. The books take no ICMS on this operation.
        if (B > 0 && geraLivros == QLatin1String("3")) {
            outras += B;
            B = 0;
            icms = 0;
            n.Aliquota = 0;
        }

        // 16. CST: the CSOSN of a Simples Nacional branch, else the tax code,
        // each as its last three digits (a CSOSN kept with the goods' origin
        // in front, "0102", is CSOSN 102).
        const QString csosn = item.CodCsosn;
        const QString codTribut = item.CodTribut;
        n.CST = regimeSimples && !csosn.isEmpty() ? ZeroEsquerda(csosn, 3)
                : codTribut.isEmpty()             ? QStringLiteral("000")
                                                  : ZeroEsquerda(codTribut, 3);

        // 17 to 19.
        if (n.IcmsDesonerado > 0) isenta += n.IcmsDesonerado;
        V = arredonda(V);
        Sa = arredonda(Sa);
        I = arredonda(I);
        if (dm.UFEmpresa == QLatin1String("BA")) {
            if (outras - Sa > 0) outras -= Sa;
            if (outras - I > 0) outras -= I;
        }
        n.Total = V;
        n.Base = B;
        n.Icms = icms;
        n.Isenta = isenta;
        n.Outras = outras;

        // 20. Register 50.
        if (geraLivros != QLatin1String("2") && n.ModeloNf != QLatin1String("57") &&
            n.CFOP.mid(1, 2) != QLatin1String("35") && !difal)
            LinhaRegistro50(dm, n, V, B, icms, isenta, outras, n.Aliquota);

        // 21. Register 51, for invoices: a transport document (model 57, or
        // a CFOP of the x35 group) goes to register 70 and has no IPI.
        const bool transporte = n.ModeloNf == QLatin1String("57") || n.CFOP.mid(1, 2) == QLatin1String("35");
        if (geraLivroIPI != QLatin1String("2") && dm.UsarIPI && !transporte) {
            aliquotaIPI = arredonda(aliqIPI);
            if (!importacaoComBase) {
                isentaIPI = outrasIPI = 0;
                double& alvo = geraLivroIPI != QLatin1String("0") ? outrasIPI : isentaIPI;
                if (aliqIPI != 0) {
                    if (Sa > 0) alvo = Sa;
                    if (W > 0 && !ipiIncideFrete) alvo += W;
                    if (outrasDespesas > 0 && !despesasTributadas) alvo += outrasDespesas * rr;
                    if (seguro * rr > 0) alvo += seguro * rr;
                } else {
                    alvo = V;
                }
                if (baseIPIConfere) {
                    baseIPI = V - isentaIPI - outrasIPI - I;
                } else {
                    baseIPI = arredonda(V - isentaIPI - outrasIPI - I - liquido + bruto);
                    somaBaseIPI = arredonda(somaBaseIPI + baseIPI);
                    const double baseNota = arredonda(n.C.BaseIpi);
                    if (ultimo && baseNota != somaBaseIPI && baseIPI - (somaBaseIPI - baseNota) > 0.01)
                        baseIPI -= somaBaseIPI - baseNota;
                    alvo = V - baseIPI - I;
                }
            } else if (aliqIPI > 0) {
                double& alvo = geraLivroIPI != QLatin1String("0") ? outrasIPI : isentaIPI;
                alvo = V - baseIPI - I;
            }
            if (I > 0 && geraLivroIPI == QLatin1String("3") &&
                (tpOperacao == QLatin1String("A") || tpOperacao == QLatin1String("B"))) {
                outrasIPI += I;
                I = 0;
            }
            if (!difal) LinhaRegistro51(dm, n, V, I, isentaIPI, outrasIPI, baseIPI, aliquotaIPI);
        }

        // 22, 23. Product, quantity and the GAM code.
        const TCodigo codProd = dm.VerificaProduto(item.CodProd);
        if (dm.GeraGAM && !dm.CodigoTabSef(codProd).isEmpty()) S = liquido;

        // 24. Register 53.
        if (S > 0 && geraLivros != QLatin1String("2") && !difal) LinhaRegistro53(dm, n, S, Sa);

        // 25. SAPI.
        if (dm.GeraSAPI && tpOperacao == QLatin1String("A")) {
            const double interna = ArredondaPorMascara(dm.AliquotaICMSProduto(codProd), 0);
            if (!difal) {
                TRegistro88SP03 sp;
                sp.CNPJ = n.CNPJ;
                sp.IE = n.IE;
                sp.UF = n.UF;
                sp.Modelo = n.Modelo;
                sp.SerieNF = n.SerieSintegra;
                sp.NumeroNF = n.NumeroNf;
                sp.CFOP = n.CFOP;
                sp.DataEntrada = n.Emissao;
                sp.DataEmissao = n.Emissao;
                sp.Emitente = QStringLiteral("P");
                sp.Situacao = n.Situacao;
                sp.ValorTotal = V;
                sp.BaseICMS = B;
                sp.ValorICMS = icms;
                sp.Isenta = isenta;
                sp.Outras = outras;
                sp.Aliquota = n.Aliquota;
                sp.AliqInterna = interna;
                dm.AdicionaRegistro88SP03(sp);
            }
        }

        // 26. An NF-e that does not show its IPI.
        if (IPINaoDestacado(n.C)) I = 0;

        // 27. Register 54, or 70 for a transport document.
        if (geraLivros != QLatin1String("2") && !n.CupomECF && !difal) {
            if (n.linhaDeItem())
                LinhaRegistro54(dm, n, n.CST, contador, codProd, q, bruto, item.TotDesc, B, S, I, n.Aliquota);
            else if (n.ModeloNf != QLatin1String("65"))
                LinhaRegistro70(dm, n, V, B, icms, isenta, outras);
        }

        // 28. GAM-57.
        if (dm.GeraGAM && !difal) {
            const QString codSef = dm.CodigoTabSef(codProd);
            if (!codSef.isEmpty()) {
                TRegistro88CGam c;
                c.CNPJ = n.CNPJ;
                c.Modelo = n.Modelo;
                c.Serie = n.SerieSintegra;
                c.SubSerie = QStringLiteral("  ");
                c.Numero = n.NumeroNf;
                c.CFOP = n.CFOP;
                c.Item = contador;
                c.CodProd = codProd;
                c.Quantidade = q;
                c.BaseSubst = S;
                c.IcmsStRepassar = liquido * 12 / 100;
                c.IcmsStComplementar = 0;
                dm.AdicionaRegistro88CGam(c);
                TRegistro88DGam d;
                d.CNPJ = n.CNPJ;
                d.IE = n.IE;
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
            e.IE = dm.InscEstEmpresa;
            e.CodProd = codProd;
            e.CodSef = codSef;
            dm.AdicionaRegistro88EGam(e);
        }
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
        const double rr = s.T > 0 ? total / s.T : 1.0;
        const double rt = s.Tt > 0 && aliqICM > 0 ? total / s.Tt : 0.0;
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
            B = baseImportacao(n, item, q, p, u, I, parcela, s.T);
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
            l.AliquotaICMS = aliquota;
            l.ValorBruto = liquido + despesas[k];
            l.BaseICMS = B;
            l.Quantidade = q;
            dm.AdicionaRegistro61R(l);
        }
    }
    n.Importacao.reset();
}

}  // namespace sintegra
