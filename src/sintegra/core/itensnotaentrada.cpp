// The item route of the incoming invoices: every item of the invoice makes
// its own register lines (50, 51, 53 and 54, the charges' 50 lines, and with
// the options 88SP03 and the GAM-57 88C, 88D and 88E) from its share of the
// invoice, its net value, ICMS base and amount, IPI, accounting value and
// substitution tax.

#include "sintegra/core/notasentrada.h"

#include "base/funcoes.h"
#include "sintegra/core/dmsintegra.h"

#include <algorithm>

namespace {

const QString kS = QStringLiteral("S");

}  // namespace

double TNotasEntrada::CalculaValorLiquidoItem(const TNotaEntrada& nota, const TItemNotaEntrada& item) {
    double x = (1 - nota.c.DescPerc / 100) * (item.Total - item.DescVlr * item.Quantidade);
    // The invoice's discount spread over the items counts only when the
    // items carry no discount of their own.
    if (nota.D == 0) x -= item.VLRRATEIODESC;
    return Arredonda(x, 2);
}

bool TNotasEntrada::DescontoAbateBaseICMS(const TCabecalhoNotaEntrada& c) {
    if (c.BaseICM > c.TotalNf && c.DescVlrNf > 0) return false;
    return Apara(c.DescontoAbateIcms) == kS;
}

QString TNotasEntrada::CfopItem(TNotaEntrada& nota, const TItemNotaEntrada& item) {
    QString cfop = Apara(item.CFOP);
    if (cfop.isEmpty()) cfop = nota.c.NOP.left(4).toString();
    bool doCabecalho = false;
    for (int i = 0; i < 4; ++i) doCabecalho = doCabecalho || VistaAparada(cfop) == nota.CfopCabecalho(i);
    if (!doCabecalho)
        m_dm.AdicionaMensagem(QStringLiteral("Nota Fiscal de entrada ") + nota.NumeroTexto + QStringLiteral(", Serie ") +
                              nota.Serie + QStringLiteral(" com natureza de operação dos itens diferente do cabeçalho"));
    if (cfop.startsWith(QLatin1Char('5'))) cfop[0] = QLatin1Char('1');
    else if (cfop.startsWith(QLatin1Char('6'))) cfop[0] = QLatin1Char('2');
    const auto doc = [&nota] {
        return QStringLiteral("Nota Fiscal de Entrada ") + nota.NumeroTexto + QStringLiteral(", Serie ") + nota.Serie;
    };
    const bool foraDoEstado = VistaAparada(m_dm.UFEmpresa) != VistaAparada(nota.UF);
    if (foraDoEstado && cfop.startsWith(QLatin1Char('1'))) {
        m_dm.AdicionaMensagem(doc() + QStringLiteral(" com natureza de operação dentro do estado para fornecedor fora do estado"));
        cfop[0] = QLatin1Char('2');
    } else if (!foraDoEstado && cfop.startsWith(QLatin1Char('2'))) {
        m_dm.AdicionaMensagem(doc() + QStringLiteral(" com natureza de operação fora do estado para fornecedor dentro do estado"));
        cfop[0] = QLatin1Char('1');
    }
    return cfop;
}

namespace {

// What the items of one invoice share, taken once before the first item.
struct TRotaItens {
    TNotasEntrada& etapa;   // the stage, for its checks and the substitution tax
    TDMSintegra& dm;
    TNotaEntrada& nota;
    const TCabecalhoNotaEntrada& c;
    const bool impostosCalculados;
    const bool ipiSempreOutras;
    const QString geraLivros;
    const QString& regimeTributario;
};

// One item on its way to its lines: its values, what it takes from the
// invoice's charges, and its code, number and CST.
struct TItemEntrada {
    explicit TItemEntrada(const TItemNotaEntrada& i) : item(i) {}

    const TItemNotaEntrada& item;
    TValoresItem x;
    bool naoGeraCredito = false;       // NAOGERACREDITOICMS: the item takes no ICMS credit
    bool itemST = false;               // under substitution tax
    bool encargosTributados = false;   // the invoice's charges bear ICMS
    double baseEncargos = 0;           // the ICMS base of its share of the charges
    bool icmsGuardado = false;         // its ICMS is the one it keeps, not one worked out
    QString cst;
    TCodigo codigo;                    // product code of the lines
    qint64 numeroItem = 0;
};

// 1-3: rate, base share, CFOP.
[[gnu::always_inline]] inline void aliquotaParcelaECfop(TRotaItens& rota, TItemEntrada& atual) {
    const TItemNotaEntrada& item = atual.item;
    TValoresItem& x = atual.x;
    TNotaEntrada& nota = rota.nota;
    atual.naoGeraCredito = item.NAOGERACREDITOICMS == kS;
    atual.itemST = nota.ItemST(item);
    const bool naoGeraCredito = atual.naoGeraCredito;
    x.Aliquota = item.BaseICM == 0 && naoGeraCredito ? 0 : TNotasEntrada::Taxa(item.AliqICM);
    x.b = item.AliqICM > 0 && !naoGeraCredito ? item.BaseICM : 0;
    nota.CFOP = rota.etapa.CfopItem(nota, item);
}

// 4-6: share, gross and net value, discount, ICMS base.
[[gnu::always_inline]] inline void valoresEBaseICMS(const TRotaItens& rota, TItemEntrada& atual) {
    const TItemNotaEntrada& item = atual.item;
    TValoresItem& x = atual.x;
    const TNotaEntrada& nota = rota.nota;
    const TCabecalhoNotaEntrada& c = rota.c;
    x.s = Divide(item.Total, nota.T);
    x.g = Arredonda(item.Total, 2);
    x.n = TNotasEntrada::CalculaValorLiquidoItem(nota, item);
    x.d = std::max(0.0, item.Total - x.n);
    if (atual.naoGeraCredito) x.B = 0;
    else if (!rota.impostosCalculados) x.B = item.VLRBASEICMS;
    else x.B = (TNotasEntrada::DescontoAbateBaseICMS(c) ? x.n : item.Total) * x.b / 100;
}

// 7-8: the charges, with their own register 50 line.
[[gnu::always_inline]] inline void encargos(TRotaItens& rota, TItemEntrada& atual) {
    const TItemNotaEntrada& item = atual.item;
    const TValoresItem& x = atual.x;
    const TNotaEntrada& nota = rota.nota;
    const TCabecalhoNotaEntrada& c = rota.c;
    const QString& geraLivros = rota.geraLivros;
    atual.encargosTributados = rota.etapa.EncargosIncidemICMS(c);
    double& baseEncargos = atual.baseEncargos;
    if (c.Encargos > 0 && atual.encargosTributados) {
        const double ec = c.Encargos * x.s;
        double icmsEncargos = 0, aliquotaEncargos = 0;
        if (c.AliqIcmsEncargos > 0) {
            baseEncargos = ec;
            icmsEncargos = c.AliqIcmsEncargos * baseEncargos / 100;
            aliquotaEncargos = TNotasEntrada::Taxa(c.AliqIcmsEncargos);
        } else {
            baseEncargos = ec * x.b / 100;
            icmsEncargos = item.AliqICM * baseEncargos / 100;
            aliquotaEncargos = TNotasEntrada::Taxa(item.AliqICM);
        }
        if (nota.Tst > 0 && atual.itemST) {
            baseEncargos = icmsEncargos = 0;
            aliquotaEncargos = 0;
        }
        double isentaEncargos = 0, outrasEncargos = 0;
        if (geraLivros == QLatin1String("0") && !rota.ipiSempreOutras)
            isentaEncargos = std::max(0.0, ec - baseEncargos);
        else
            outrasEncargos = std::max(0.0, ec - baseEncargos);
        TRegistro50 linha = DaNota(TRegistro50{.CFOP = nota.CFOPCabecalho,
                                               .ValorTotal = ec,
                                               .BaseICMS = baseEncargos,
                                               .ValorICMS = icmsEncargos,
                                               .Isenta = isentaEncargos,
                                               .Outras = outrasEncargos,
                                               .AliqICMS = aliquotaEncargos},
                                   nota, c.Dt_Entrada);
        if (baseEncargos > 0 && geraLivros == QLatin1String("3")) {
            linha.Outras = baseEncargos + outrasEncargos;
            linha.BaseICMS = linha.ValorICMS = linha.AliqICMS = 0;
        }
        rota.dm.AdicionaRegistro50(linha);
    }
}

// 9: IPI.
[[gnu::always_inline]] inline void valorDoIPI(const TRotaItens& rota, TItemEntrada& atual) {
    const TItemNotaEntrada& item = atual.item;
    TValoresItem& x = atual.x;
    const TCabecalhoNotaEntrada& c = rota.c;
    const bool impostosCalculados = rota.impostosCalculados;
    if (item.AliqIPI > 0) {
        x.bi = impostosCalculados ? item.Total : item.vlrbaseipi;
        if (Apara(c.DescontoReduzBaseIPI) == kS)
            x.bi = (1 - c.DescPerc / 100) * (x.bi - item.DescVlr * item.Quantidade - c.DescVlrNf * x.s);
    }
    x.p = impostosCalculados ? item.AliqIPI * x.bi / 100 : item.VLRIPI;
    x.p += c.IPIENCARGOS * x.s;
    if (c.IpiIncideFrete == kS) {
        if (item.AliqIPI > 0 && impostosCalculados) x.bi += c.FreteNF * x.s;
        if (impostosCalculados) x.p += c.FreteNF * x.s * item.AliqIPI / 100;
    }
    x.o = rota.ipiSempreOutras ? c.EncNaoTribut * x.s : 0;
    if (impostosCalculados) {
        if (item.TipoFisc == QLatin1String("1") && x.b > 0) x.B += x.p;
        else if (rota.ipiSempreOutras) x.o += x.p;
    }
}

// 10-11: accounting value and ICMS amount.
[[gnu::always_inline]] inline void valorContabilEICMS(const TRotaItens& rota, TItemEntrada& atual) {
    const TItemNotaEntrada& item = atual.item;
    TValoresItem& x = atual.x;
    const TCabecalhoNotaEntrada& c = rota.c;
    if (!rota.impostosCalculados) x.v = x.n + x.p + item.vlrrateioencargos;
    else x.v = x.n + x.p + c.EncNaoTribut * x.s + (atual.encargosTributados ? 0 : item.vlrrateioencargos);
    atual.icmsGuardado = item.vlricms > 0 && !atual.naoGeraCredito && !(atual.encargosTributados && c.Encargos > 0);
    x.i = atual.icmsGuardado ? item.vlricms : item.AliqICM * x.B / 100;
}

// 12-13: substitution tax, on the invoice and paid outside it.
[[gnu::always_inline]] inline void substituicaoTributaria(TRotaItens& rota, TItemEntrada& atual) {
    const TItemNotaEntrada& item = atual.item;
    TValoresItem& x = atual.x;
    TNotaEntrada& nota = rota.nota;
    if (atual.itemST) rota.etapa.CalculaSTItem(nota, item, x, false, x.S, x.A);
    if (Apara(rota.c.DevVenda) != kS) {
        if (x.S > 0) {
            x.Aliquota = 0;
            x.B = x.i = 0;
        }
        if (item.ValorStForaNF > 0) {
            rota.etapa.CalculaSTItem(nota, item, x, true, x.So, x.Ao);
            x.Aliquota = 0;
            x.B = x.i = 0;
        }
    }
}

// 14-15: exempt and other values.
[[gnu::always_inline]] inline void isentasEOutras(const TRotaItens& rota, TItemEntrada& atual) {
    const TItemNotaEntrada& item = atual.item;
    TValoresItem& x = atual.x;
    const QString& geraLivros = rota.geraLivros;
    x.e = x.ot = 0;
    if (Apara(item.CodTribut).isEmpty() || Apara(item.IsentoOutras).isEmpty()) {
        if (geraLivros == QLatin1String("0")) {
            x.e = std::max(0.0, x.v - x.B - x.o);
            x.ot = x.o;
        } else {
            x.ot = std::max(0.0, x.v - x.B);
        }
    } else if (Apara(item.IsentoOutras) == QLatin1String("0") && Apara(item.Substrib) != kS) {
        x.e = std::max(0.0, x.v - x.B - x.o);
        x.ot = x.o;
    } else {
        x.ot = Arredonda(std::max(0.0, x.v - x.B), 2);
    }
    if (x.B > 0 && geraLivros == QLatin1String("3")) {
        x.ot += x.B;
        x.B = x.i = 0;
        x.Aliquota = 0;
    }
}

// 16: tax code.
[[gnu::always_inline]] inline void codigoCST(const TRotaItens& rota, TItemEntrada& atual) {
    const TItemNotaEntrada& item = atual.item;
    QString& cst = atual.cst;
    if (rota.regimeTributario == kS && !Apara(item.CodCSOSN).isEmpty()) cst = ZeroEsquerda(Apara(item.CodCSOSN), 3);
    else cst = Apara(item.CodTribut).isEmpty() ? QStringLiteral("000") : ZeroEsquerda(Apara(item.CodTribut), 3);
}

// 17-19: register 50.
[[gnu::always_inline]] inline void linha50(TRotaItens& rota, TItemEntrada& atual) {
    const TItemNotaEntrada& item = atual.item;
    TValoresItem& x = atual.x;
    TNotaEntrada& nota = rota.nota;
    const TCabecalhoNotaEntrada& c = rota.c;
    if (Apara(rota.dm.UFEmpresa) == QLatin1String("BA")) {
        if (x.ot - x.A > 0) x.ot -= x.A;
        if (x.ot - x.p > 0) x.ot -= x.p;
    }
    if (item.VLRICMSDESONERADO > 0 && c.abateicmsdesonerado == QLatin1String("1")) x.v -= item.VLRICMSDESONERADO;
    nota.Aliquota = x.Aliquota;
    nota.IcmsDosItens.push_back({x.B, atual.icmsGuardado && x.i > 0});
    rota.dm.AdicionaRegistro50(DaNota(TRegistro50{.CFOP = nota.CFOP,
                                                  .ValorTotal = x.v,
                                                  .BaseICMS = x.B,
                                                  .ValorICMS = x.i,
                                                  .Isenta = x.e,
                                                  .Outras = x.ot,
                                                  .AliqICMS = x.Aliquota},
                                      nota, c.Dt_Entrada));
}

// 20: register 51.
[[gnu::always_inline]] inline void linha51(TRotaItens& rota, TItemEntrada& atual) {
    const TItemNotaEntrada& item = atual.item;
    TValoresItem& x = atual.x;
    const TNotaEntrada& nota = rota.nota;
    const TCabecalhoNotaEntrada& c = rota.c;
    if (c.GeraLivroIPI != QLatin1String("2") && rota.dm.UsarIPI) {
        double isentaIPI = 0, outrasIPI = 0;
        double w = x.v;
        if (c.IpiIncideFrete == kS && item.AliqIPI > 0)
            w = x.v + (rota.impostosCalculados ? c.FreteNF * x.s : item.FRETE);
        if (c.GeraLivroIPI == QLatin1String("3")) {
            outrasIPI = w;
            x.bi = x.p = 0;
        } else if (c.GeraLivroIPI == QLatin1String("0")) {
            isentaIPI = std::max(0.0, w - x.bi - x.p);
        } else {
            outrasIPI = std::max(0.0, w - x.bi - x.p);
        }
        rota.dm.AdicionaRegistro51(DaNota(
            TRegistro51{
                .CFOP = nota.CFOP, .ValorTotal = x.v, .ValorIPI = x.p, .Isenta = isentaIPI, .Outras = outrasIPI},
            nota, c.Dt_Entrada));
    }
}

// 21-22: product code and item number.
[[gnu::always_inline]] inline void produtoENumero(TRotaItens& rota, TItemEntrada& atual) {
    const TItemNotaEntrada& item = atual.item;
    atual.codigo = rota.c.Materiais() ? item.CodProd : rota.dm.VerificaProduto(item.CodProd);
    atual.numeroItem = ++rota.nota.ContadorItens;
}

// 23: register 53.
[[gnu::always_inline]] inline void linha53(TRotaItens& rota, const TItemEntrada& atual) {
    const TItemNotaEntrada& item = atual.item;
    const TValoresItem& x = atual.x;
    const TNotaEntrada& nota = rota.nota;
    const TCabecalhoNotaEntrada& c = rota.c;
    if (x.S + x.So > 0)
        rota.dm.AdicionaRegistro53(
            DaNota(TRegistro53{.CFOP = nota.CFOP,
                               .BaseST = x.S + x.So,
                               .ValorST = x.A + x.Ao,
                               .CodAntecipacao = item.ValorSubstrib > 0 ? QStringLiteral(" ") : QStringLiteral("4")},
                   nota, c.Dt_Entrada));
}

// 24: GAM-57.
[[gnu::always_inline]] inline void linhasGAM(TRotaItens& rota, const TItemEntrada& atual) {
    const TItemNotaEntrada& item = atual.item;
    const TValoresItem& x = atual.x;
    const TNotaEntrada& nota = rota.nota;
    const TCabecalhoNotaEntrada& c = rota.c;
    const TCodigo& codigo = atual.codigo;
    if (rota.dm.GeraGAM) {
        const QString codigoSef = rota.dm.CodigoTabSef(codigo);
        if (!codigoSef.isEmpty() && nota.Tst > 0) {
            const double s2 = item.Total / nota.Tst;
            rota.dm.AdicionaRegistro88CGam(TRegistro88CGam{.CNPJ = nota.CNPJ,
                                                           .Modelo = nota.Modelo,
                                                           .Serie = nota.Serie,
                                                           .Numero = nota.Numero,
                                                           .CFOP = nota.CFOP,
                                                           .Item = atual.numeroItem,
                                                           .CodProd = codigo,
                                                           .Quantidade = item.Quantidade,
                                                           .BaseST = x.S,
                                                           .IcmsStRepassar = c.IcmsStRepassar * s2,
                                                           .IcmsStComplementar = c.IcmsStComplementar * s2});
            rota.dm.AdicionaRegistro88DGam(TRegistro88DGam{.CNPJ = nota.CNPJ,
                                                           .Modelo = nota.Modelo,
                                                           .Serie = nota.Serie,
                                                           .Numero = nota.Numero,
                                                           .CFOP = nota.CFOP,
                                                           .Inscricao = nota.IE,
                                                           .UF = nota.UF,
                                                           .DataEmissao = c.Dt_Entrada,
                                                           .DataEntrada = c.Dt_Entrada});
        }
        rota.dm.AdicionaRegistro88EGam(TRegistro88EGam{
            .CNPJ = rota.dm.CNPJEmpresa, .Inscricao = rota.dm.InscEstEmpresa, .CodProd = codigo, .CodSef = codigoSef});
    }
}

// 25: SAPI.
[[gnu::always_inline]] inline void linha88SP03(TRotaItens& rota, const TItemEntrada& atual) {
    const TValoresItem& x = atual.x;
    const TNotaEntrada& nota = rota.nota;
    const TCabecalhoNotaEntrada& c = rota.c;
    if (rota.dm.GeraSAPI) {
        const double interna = c.Materiais() ? 0 : rota.dm.AliquotaICMSProduto(atual.codigo);
        rota.dm.AdicionaRegistro88SP03(TRegistro88SP03{.CNPJ = nota.CNPJ,
                                                       .Inscricao = nota.IE,
                                                       .DataEntrada = c.Dt_Entrada,
                                                       .UF = nota.UF,
                                                       .Modelo = nota.Modelo,
                                                       .Serie = nota.Serie,
                                                       .Numero = nota.Numero,
                                                       .CFOP = nota.CFOP,
                                                       .Emitente = QStringLiteral("T"),
                                                       .ValorTotal = x.v,
                                                       .BaseICMS = x.B,
                                                       .ValorICMS = x.i,
                                                       .Isenta = x.e,
                                                       .Outras = x.ot,
                                                       .AliqICMS = x.Aliquota,
                                                       .Situacao = QStringLiteral("N"),
                                                       // Whole percent, as the register keeps it.
                                                       .AliqInterna = ArredondaPorMascara(interna, 0)});
    }
}

// 26-27: register 54.
[[gnu::always_inline]] inline void linha54(TRotaItens& rota, const TItemEntrada& atual) {
    const TItemNotaEntrada& item = atual.item;
    const TValoresItem& x = atual.x;
    const TNotaEntrada& nota = rota.nota;
    rota.dm.AdicionaRegistro54(DaNota(TRegistro54{.CFOP = nota.CFOP,
                                                  .CST = atual.cst,
                                                  .Item = atual.numeroItem,
                                                  .CodProd = atual.codigo,
                                                  .Quantidade = item.Quantidade,
                                                  .ValorTotal = x.g,
                                                  .Desconto = x.d,
                                                  .BaseICMS = x.B + atual.baseEncargos,
                                                  .BaseST = x.S + x.So,
                                                  .ValorIPI = x.p,
                                                  .AliqICMS = x.Aliquota},
                                      nota, rota.c.Dt_Entrada),
                               nota.Origem);
}

}  // namespace

void TNotasEntrada::ProcessaItens(TNotaEntrada& nota) {
    const TCabecalhoNotaEntrada& c = nota.c;
    TRotaItens rota{*this, m_dm, nota, c, c.ImpostosCalculado != 0, m_ipiSempreOutras == kS, c.GeraLivros,
                    m_regimeTributario};
    for (const TItemNotaEntrada& item : nota.Itens) {
        TItemEntrada atual(item);
        aliquotaParcelaECfop(rota, atual);
        valoresEBaseICMS(rota, atual);
        encargos(rota, atual);
        valorDoIPI(rota, atual);
        valorContabilEICMS(rota, atual);
        substituicaoTributaria(rota, atual);
        isentasEOutras(rota, atual);
        codigoCST(rota, atual);
        linha50(rota, atual);
        linha51(rota, atual);
        produtoENumero(rota, atual);
        linha53(rota, atual);
        linhasGAM(rota, atual);
        linha88SP03(rota, atual);
        linha54(rota, atual);
    }
}
