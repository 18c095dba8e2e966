// Stage: the invoices the branch issued in the period (NFSAIDC), each by its
// route:
//   cancelled        a register 50 line with no values (a cancelled NFC-e:
//                    its number in the day's register 61 range);
//   consumer         series "D" and NFC-e with items: register 61, and 61R
//                    per item, their charges included (no line of their own);
//   header           no items: registers 50, 51, 53 and 54 item 997 (or 70)
//                    from the invoice's totals;
//   items            every item makes its own lines (etapanotassaidaitens.cpp);
//                    a note issued for a sale already on a fiscal printer
//                    makes one register 50 line;
// then, but for the consumer route, the freight, insurance and other charges
// (items 991, 992, 999).
// Skipped: cancelled series "D", NFS-e not yet numbered, NF-e whose status
// is "I", "R", "V" or "S", and the SINTEGRA series "A" and "E". A DIFAL
// complement note makes no line.

#include "sintegra/core/etapanotassaida.h"

#include "base/datas.h"
#include "base/erro.h"
#include "base/funcoes.h"
#include "base/globais.h"
#include "data/firebird.h"
#include "data/funcoesbd.h"
#include "data/funcoesgerais.h"
#include "sintegra/core/consultas.h"
#include "sintegra/core/converteserie.h"
#include "sintegra/core/dmsintegra.h"

#include <QSqlQuery>
#include <algorithm>

using namespace sintegra;

namespace sintegra {

double TaxaICMS(double aliquota) { return ArredondaPorMascara(aliquota * 100, 0) / 100; }

namespace {
// "P": the document is the branch's own.
TCodigo emitenteProprio() {
    static const TCodigo p(QStringLiteral("P"));
    return p;
}
}  // namespace

void ConfereCfopComEstado(TDMSintegra& dm, const TNotaSaida& n) {
    // Where an operation of each first digit takes place.
    enum Local { Dentro, Fora, Exterior, Nenhum };
    const auto localDoCfop = [](QStringView cfop) {
        switch (cfop.isEmpty() ? u'0' : cfop.front().unicode()) {
            case u'1': case u'5': return Dentro;
            case u'2': case u'6': return Fora;
            case u'3': case u'7': return Exterior;
            default: return Nenhum;
        }
    };
    const QString cfop = Apara(n.CFOP);
    const QString uf = Apara(n.UF);
    const Local doCfop = localDoCfop(cfop);
    if (doCfop == Nenhum || uf.isEmpty()) return;
    const Local doParceiro = uf == QLatin1String("EX")            ? Exterior
                             : uf == VistaAparada(dm.UFEmpresa) ? Dentro
                                                                 : Fora;
    if (doCfop == doParceiro) return;
    static const char* const operacao[] = {"dentro do estado", "fora do estado", "com o exterior"};
    static const char* const lugar[] = {"é do estado", "é de outro estado", "é do exterior"};
    const bool entrada = cfop.front() < u'5';
    dm.AdicionaMensagem(QStringLiteral("Nota Fiscal %1, Serie %2: o CFOP %3 é de operação %4, mas o %5 %6 (%7); o "
                                       "CFOP foi mantido como está na nota.")
                            .arg(n.Numero, Apara(n.SerieSintegra), cfop, QLatin1String(operacao[doCfop]),
                                 entrada ? QStringLiteral("remetente") : QStringLiteral("destinatário"),
                                 QString::fromUtf8(lugar[doParceiro]), uf));
}

void LinhaRegistro50(TDMSintegra& dm, const TNotaSaida& n, double total, double base, double icms, double isenta,
                     double outras, double aliquota) {
    TRegistro50 r;
    r.CNPJ = n.CNPJ;
    r.Inscricao = n.IE;
    r.DataEmissao = n.Emissao;
    r.UF = n.UF;
    r.Modelo = n.Modelo;
    r.Serie = n.SerieSintegra;
    r.Numero = n.NumeroNf;
    r.CFOP = n.CFOP;
    r.Emitente = emitenteProprio();
    r.ValorTotal = total;
    r.BaseICMS = base;
    r.ValorICMS = icms;
    r.Isenta = isenta;
    r.Outras = outras;
    r.AliqICMS = aliquota;
    r.Situacao = n.Situacao;
    dm.AdicionaRegistro50(r);
}

void LinhaRegistro51(TDMSintegra& dm, const TNotaSaida& n, double total, double ipi, double isenta, double outras,
                     double baseIPI, double aliquotaIPI) {
    TRegistro51 r;
    r.CNPJ = n.CNPJ;
    r.Inscricao = n.IE;
    r.DataEmissao = n.Emissao;
    r.UF = n.UF;
    r.Serie = n.SerieSintegra;
    r.Numero = n.NumeroNf;
    r.CFOP = n.CFOP;
    r.ValorTotal = total;
    r.ValorIPI = ipi;
    r.Isenta = isenta;
    r.Outras = outras;
    r.Situacao = n.Situacao;
    r.BaseIPI = baseIPI;
    r.AliqIPI = aliquotaIPI;
    dm.AdicionaRegistro51(r);
}

void LinhaRegistro53(TDMSintegra& dm, const TNotaSaida& n, double baseST, double valorST) {
    TRegistro53 r;
    r.CNPJ = n.CNPJ;
    r.Inscricao = n.IE;
    r.DataEmissao = n.Emissao;
    r.UF = n.UF;
    r.Modelo = n.Modelo;
    r.Serie = n.SerieSintegra;
    r.Numero = n.NumeroNf;
    r.CFOP = n.CFOP;
    r.Emitente = emitenteProprio();
    r.BaseST = baseST;
    r.ValorST = valorST;
    r.Despesas = 0;
    r.Situacao = n.Situacao;
    r.CodAntecipacao = QStringLiteral(" ");
    dm.AdicionaRegistro53(r);
}

void LinhaRegistro54(TDMSintegra& dm, const TNotaSaida& n, const QString& cst, qint64 item, TCodigo codProd,
                     double quantidade, double total, double desconto, double base, double baseST, double ipi,
                     double aliquota) {
    TRegistro54 r;
    r.CNPJ = n.CNPJ;
    r.Modelo = n.Modelo;
    r.Serie = n.SerieSintegra;
    r.Numero = n.NumeroNf;
    r.CFOP = n.CFOP;
    r.CST = cst;
    r.Item = item;
    r.CodProd = codProd;
    r.Quantidade = quantidade;
    r.ValorTotal = total;
    r.Desconto = desconto;
    r.BaseICMS = base;
    r.BaseST = baseST;
    r.ValorIPI = ipi;
    r.AliqICMS = aliquota;
    dm.AdicionaRegistro54(r, QStringLiteral("Produto"));
}

void LinhaRegistro70(TDMSintegra& dm, const TNotaSaida& n, double total, double base, double icms, double isenta,
                     double outras) {
    TRegistro70 r;
    r.CNPJ = n.CNPJ;
    r.Inscricao = Apara(n.IE).isEmpty() ? QStringLiteral("ISENTO") : n.IE.Texto();
    r.DataEmissao = n.Emissao;
    r.DataEntrada = n.Emissao;
    r.UF = n.UF;
    r.Modelo = n.ModeloNf;
    r.Serie = n.SerieSintegra;
    r.SubSerie = QStringLiteral("  ");
    r.Numero = n.NumeroNf;
    r.CFOP = n.CFOP;
    r.ValorTotal = total;
    r.BaseICMS = base;
    r.ValorICMS = icms;
    r.Isenta = isenta;
    r.Outras = outras;
    r.ciffob = Apara(NomeEmpresaGeral.get()).toUpper() == QLatin1String("DORVELA FERRO E ACO") ? QStringLiteral("2")
                                                                                               : QStringLiteral("1");
    r.Situacao = dm.DataInicialData() > n.Emissao ? QStringLiteral("E") : QStringLiteral("N");
    dm.AdicionaRegistro70(r);
}

}  // namespace sintegra

namespace {

const QString kTextoEtapa = QStringLiteral("Verificando Notas Fiscais de Saida");

bool eh(const QString& valor, const char* esperado) { return valor == QLatin1String(esperado); }

// The four CFOPs of the header as one text: NOP (which may hold two), "/",
// and NOP2 (or a blank pair), 19 characters.
QString nopCabecalho(const TCabecalhoNotaSaida& c) {
    const QString texto = c.Nop + QLatin1Char('/') + (c.Nop2Nulo ? QStringLiteral("    /    ") : c.Nop2.Texto());
    return texto.leftJustified(19, QLatin1Char(' '), true);
}

// The SINTEGRA series of the invoice.
QString serieSintegra(const TDMSintegra& dm, const TNotaSaida& n) {
    const QString serie = Apara(n.Serie);
    const QString arquivo = n.C.SerieArquivoEletronico;
    QString s;
    if (!arquivo.isEmpty() && arquivo != QLatin1String("A") && (!serie.startsWith(QLatin1Char('9')) || serie.size() == 1))
        s = arquivo;
    else if (!n.P.SerieSintegra.isEmpty() && serie == QLatin1String("U"))
        s = n.P.SerieSintegra;
    else if (!n.P.SerieSintegraD.isEmpty() && serie == QLatin1String("D"))
        s = n.P.SerieSintegraD;
    else {
        s = Apara(TFuncoesGerais::NormalizaSerie(n.Serie, false, false));
        bool inteiro = !s.isEmpty();
        for (QChar c : s) inteiro = inteiro && c.isDigit();
        if (inteiro && s.toLongLong() != 123) s = QString::number(s.toLongLong());
    }
    if (dm.SerieUEmBranco && s == QLatin1String("U")) s = QStringLiteral(" ");
    if (!TFuncoesGerais::SerieMaiorQue909(n.Serie)) {
        const QString convertida = TClassGerarXmlNfe::ConverteSerie(s);
        if (!convertida.isEmpty()) s = convertida;
    }
    return s;
}

// The partner: the invoice's alternate recipient, else the customer.
void parceiro(TDMSintegra& dm, const TNotasSaidaPeriodo& notas, TNotaSaida& n) {
    QString cnpj, ie;
    if (const TComplementoNotaSaida* complemento = notas.Complemento(n.NumNf, n.Serie)) {
        cnpj = complemento->CgcCpf;
        ie = complemento->InscEst;
        n.UF = Apara(complemento->Estado);
    } else {
        n.UF = n.C.EstadoEnt.isEmpty() ? n.C.Estado.trimmed() : n.C.EstadoEnt.Texto();
        cnpj = n.C.CgcCpf;
        ie = n.C.InscEst;
        if (n.C.PessoaFJ == QLatin1String("F") && ie.left(2) != QLatin1String("PR")) ie = QStringLiteral("ISENTO");
    }
    for (const char* c : {"-", "/", "."}) cnpj.remove(QLatin1String(c));
    for (const char* c : {" ", ".", "/", "-"}) ie.remove(QLatin1String(c));
    n.CNPJ = Apara(cnpj);
    n.IE = Apara(ie);
    if (n.UF == QLatin1String("EX")) {
        n.CNPJ = QStringLiteral("00000000000000");
        n.IE = QStringLiteral("ISENTO");
    }
    if (n.IE.isEmpty() || n.IE == QLatin1String("NAOINSCRITO") || n.IE == QStringLiteral("NÃOINSCRITO"))
        n.IE = QStringLiteral("ISENTO");
    if (n.C.CidadeNula)
        dm.AdicionaMensagem(QStringLiteral("Cidade do cliente ") + n.C.Nome +
                            QStringLiteral(" não foi encontrada."));
}

// The invoice number as the file carries it: its last six characters,
// zero-filled. A number with anything but digits cannot be written and
// stops the run, naming the invoice.
qint64 numeroDocumento(const TNotaSaida& n) {
    bool algarismos = !n.Numero.isEmpty();
    for (QChar c : n.Numero) algarismos = algarismos && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!algarismos)
        throw ErroConversao(QStringLiteral("A nota fiscal de saída \"%1\", série %2, de %3, tem um número que não é "
                                           "só de algarismos e não pode ser gravada no arquivo. Corrija o número da "
                                           "nota e gere o arquivo de novo.")
                                .arg(Apara(n.NumNf), Apara(n.Serie), n.Emissao.toString(QStringLiteral("dd/MM/yyyy"))));
    return n.Numero.toLongLong();
}

// The partner's state decides the first digit of the CFOP.
void verificaNatureza(TDMSintegra& dm, TNotaSaida& n) {
    n.CFOP = dm.VerificaNaturezaEstado(n.CFOP, n.UF, n.Numero, n.SerieSintegra);
}

// Accounting value, base and ICMS of the header; the difference goes to
// exempt ("0" books) or other.
void valoresDoCabecalho(TNotaSaida& n) {
    n.Total = n.IcmsDesonerado > 0 ? n.C.TotalNf - n.IcmsDesonerado : n.C.TotalNf;
    n.Base = n.C.BaseIcm;
    n.Icms = n.C.TotalIcm;
    n.Isenta = n.Outras = 0;
    const double diferenca = std::max(0.0, n.Total - n.Base);
    if (n.C.GeraLivros != QLatin1String("0"))
        n.Outras = diferenca;
    else
        n.Isenta = diferenca;
}

void zeraValores(TNotaSaida& n) {
    n.Total = n.Base = n.Icms = n.Isenta = n.Outras = 0;
    n.Aliquota = 0;
}

void notaCancelada(TDMSintegra& dm, TNotaSaida& n) {
    if (n.ModeloNf == QLatin1String("65") && !n.ComplementoDifal) {
        TRegistro61 r;
        r.DataEmissao = n.Emissao;
        r.Modelo = QStringLiteral("65");
        r.Serie = n.SerieSintegra;
        dm.AdicionaRegistro61(r, n.NumeroNf);
        return;
    }
    n.CFOP = n.cfopCabecalho(0);
    dm.VerificaCFOPNota(n.CFOP, n.Numero);
    zeraValores(n);
    if (!n.ComplementoDifal) {
        ConfereCfopComEstado(dm, n);
        LinhaRegistro50(dm, n, 0, 0, 0, 0, 0, 0);
    }
}

// Whether the invoice's other charges make a line of their own: not on
// series "D" nor on an NFC-e.
bool outrasDespesasComLinha(const TNotaSaida& n) {
    return Apara(n.Serie) != QLatin1String("D") && n.ModeloNf != QLatin1String("65");
}

// The charges that the invoice's register 54 carries as items 991, 992 and
// 999 of their own (see complementos): an invoice without items takes them
// off its item 997, so that its lines add up to its total once.
double despesasComItemProprio(const TNotaSaida& n) {
    double despesas = 0;
    if (n.C.Frete > 0) despesas += n.C.Frete;
    if (n.C.Seguro > 0) despesas += n.C.Seguro;
    if (n.C.OutrasDespesas > 0 && outrasDespesasComLinha(n)) despesas += n.C.OutrasDespesas;
    return despesas;
}

// The freight bears ICMS at the partner's state's rate (the freight ICMS by
// state): it makes a register 50 line of its own.
bool freteIcmsDoEstado(const TNotaSaida& n) {
    return n.P.FreteEstado && n.C.FreteIncideIcms == QLatin1String("S") && !n.ComplementoDifal;
}
// That line carries the freight's base and ICMS (for a note of a sale already
// on a fiscal printer it carries nothing).
bool freteComLinhaPropria(const TNotaSaida& n) { return n.C.Frete > 0 && freteIcmsDoEstado(n) && !n.CupomECF; }

// Freight, insurance and other charges, after the header and item
// routes, under the CFOP those left. The freight that bears ICMS at the
// partner's state's rate makes a register 50 line of its own (no value, the
// freight's base and ICMS), and its item 991 carries that base and rate, so
// that the invoice's register 54 lines hold the base its register 50 lines
// hold.
void complementos(TDMSintegra& dm, TNotaSaida& n) {
    n.CST = dm.CodigoLayout == 3 ? QStringLiteral("   ") : QStringLiteral("000");
    const bool linhas = !n.CupomECF && !n.ComplementoDifal;
    // An item line, or the transport document's line (which only the first
    // line of a date and number makes).
    auto despesa = [&](qint64 item, double base, double aliquota) {
        if (n.linhaDeItem())
            LinhaRegistro54(dm, n, n.CST, item, QString(), 1, n.Total, 0, base, 0, 0, aliquota);
        else if (n.ModeloNf != QLatin1String("65"))
            LinhaRegistro70(dm, n, n.Total, n.Base, n.Icms, n.Isenta, n.Outras);
    };

    const double frete = n.C.Frete;
    if (frete > 0) {
        const bool icmsDoEstado = freteIcmsDoEstado(n);
        double baseFrete = 0, aliquotaFrete = 0;
        if (icmsDoEstado && !n.CupomECF) {
            baseFrete = frete;
            aliquotaFrete = TaxaICMS(dm.AliquotaICMSEstado(n.UF));
        }
        n.Total = frete;
        if (linhas) despesa(991, baseFrete, aliquotaFrete);
        if (icmsDoEstado) {
            n.Base = baseFrete;
            n.Aliquota = aliquotaFrete;
            n.Icms = n.Aliquota / 100 * n.Base;
            if (n.CupomECF) {
                n.Isenta = n.Outras = 0;
                n.CFOP = QStringLiteral("5929");
            }
            LinhaRegistro50(dm, n, 0, n.Base, n.Icms, 0, 0, n.Aliquota);
        }
    }
    const double seguro = n.C.Seguro;
    if (seguro > 0) {
        n.Total = seguro;
        if (linhas) despesa(992, 0, 0);
    }
    const double outras = n.C.OutrasDespesas;
    if (outras > 0) {
        n.Total = outras;
        if (linhas && outrasDespesasComLinha(n)) despesa(999, 0, 0);
    }
}

void notaConsumidor(TDMSintegra& dm, TNotaSaida& n) {
    if (!((n.ModeloNf != QLatin1String("65") || n.C.StatusNfce == QLatin1String("A")) &&
          n.Situacao != QLatin1String("S") && n.C.GeraLivros != QLatin1String("2")))
        return;
    n.CFOP = n.cfopCabecalho(0);
    valoresDoCabecalho(n);
    if (n.SerieSintegra.startsWith(QLatin1Char('D'))) {
        n.SubSerie = n.SerieSintegra.mid(1, 1).toString();
        n.SerieSintegra = n.SerieSintegra.left(1).toString();
    }
    if (n.CupomECF) {
        zeraValores(n);
        verificaNatureza(dm, n);
    }
    dm.VerificaCFOPNota(n.CFOP, n.Numero);
    if (!n.ComplementoDifal) {
        TRegistro61 r;
        r.DataEmissao = n.Emissao;
        r.Modelo = n.ModeloNf == QLatin1String("65") ? QStringLiteral("65") : QStringLiteral("02");
        r.Serie = n.SerieSintegra;
        r.SubSerie = n.SubSerie;
        r.ValorTotal = n.Total;
        r.BaseICMS = n.Base;
        r.ValorICMS = n.Icms;
        r.Isenta = n.Isenta;
        r.Outras = n.Outras;
        dm.AdicionaRegistro61(r, n.NumeroNf);
    }
    // Its freight, insurance and other charges are in the register 61 line
    // (the document's total) and in its items' 61R lines: a consumer
    // document has no register 50 or 54 line of its own.
    ItensConsumidorNotaSaida(dm, n);
}

void notaSemItens(TDMSintegra& dm, TNotaSaida& n) {
    n.CFOP = n.cfopCabecalho(0);
    n.CST = QStringLiteral("   ");
    valoresDoCabecalho(n);
    // The rate of the header's ICMS on its base, as the record writes rates.
    n.Aliquota = n.Icms > 0 && n.Base > 0 ? TaxaICMS(ArredondaPorMascara(n.Icms / n.Base, 4) * 100) : 0;
    const double ipi = n.C.TotalIpi;
    const double baseST = n.C.BaseSubstrib;
    double valorST = n.C.TotalIcmsSubstrib;
    if (n.CupomECF) {
        zeraValores(n);
        valorST = 0;
        verificaNatureza(dm, n);
    } else if (freteComLinhaPropria(n)) {
        // The freight taxed at the partner's state's rate has a register 50
        // line of its own (complementos): it leaves the part of the value
        // without base, so that the invoice's lines hold its value once.
        double& semBase = n.C.GeraLivros != QLatin1String("0") ? n.Outras : n.Isenta;
        semBase = std::max(0.0, semBase - n.C.Frete);
    }
    dm.VerificaCFOPNota(n.CFOP, n.Numero);
    if (!n.CupomECF && !n.ComplementoDifal) ConfereCfopComEstado(dm, n);
    if (dm.UFEmpresa == QLatin1String("BA")) {
        if (n.Outras - valorST > 0) n.Outras -= valorST;
        if (n.Outras - ipi > 0) n.Outras -= ipi;
    }
    if (n.IcmsDesonerado > 0) n.Isenta += n.IcmsDesonerado;

    const bool difal = n.ComplementoDifal;
    const bool linha53 = baseST > 0 && valorST > 0 && !difal;
    if (n.ModeloNf != QLatin1String("57") && n.CFOP.mid(1, 2) != QLatin1String("35") && !difal)
        LinhaRegistro50(dm, n, n.Total, n.Base, n.Icms, n.Isenta, n.Outras, n.Aliquota);
    if (!n.CupomECF && !difal) {
        if (n.linhaDeItem()) {
            // The value of the goods: the invoice's total less its IPI, the
            // substitution tax that register 53 carries, and the charges
            // that have items of their own; with the substitution base.
            if (n.CFOP != QLatin1String("5206") && n.CFOP != QLatin1String("6206"))
                LinhaRegistro54(dm, n, n.CST, 997, QString(), 1,
                                std::max(0.0, n.Total - ipi - (linha53 ? valorST : 0) - despesasComItemProprio(n)), 0,
                                n.Base, linha53 ? baseST : 0, ipi, n.Base > 0 ? n.Aliquota : 0);
        } else if (n.ModeloNf != QLatin1String("65")) {
            LinhaRegistro70(dm, n, n.Total, n.Base, n.Icms, n.Isenta, n.Outras);
        }
    }
    if (linha53) LinhaRegistro53(dm, n, baseST, valorST);
    if (n.C.GeraLivroIpi != QLatin1String("2") && dm.UsarIPI && ipi > 0 && !difal)
        LinhaRegistro51(dm, n, n.Total, ipi, 0, 0, n.Total - ipi, 0);
    complementos(dm, n);
}

void notaComItens(TDMSintegra& dm, TNotaSaida& n) {
    n.CFOP = n.cfopCabecalho(0);
    if (n.CupomECF) {
        // The sale is on the printer's registers already: one line, valued
        // only when the fiscal books ask for it.
        zeraValores(n);
        if (n.P.ValorContabilECF)
            n.Total = n.C.TotalNf;
        verificaNatureza(dm, n);
        dm.VerificaCFOPNota(n.CFOP, n.Numero);
        if (!n.ComplementoDifal) LinhaRegistro50(dm, n, n.Total, 0, 0, 0, 0, 0);
        return;
    }
    ItensNotaSaida(dm, n);
    complementos(dm, n);
}

// Whether the branch issues NF-e: it has an environment in PARANFE.
bool utilizaNFe(TDMSintegra& dm) {
    const QSqlDatabase c = dm.CnVeltrax();
    if (!ExisteTabela(c, QStringLiteral("PARANFE")) || !ExisteCampo(c, QStringLiteral("PARANFE"), QStringLiteral("CODEMPRESA")))
        return false;
    QSqlQuery q = Prepara(c, QStringLiteral("SELECT TIPOAMBIENTE FROM PARANFE WHERE CODEMPRESA = :PCodEmpresa"));
    q.bindValue(QStringLiteral(":PCodEmpresa"), dm.CodEmpresa());
    Executa(q);
    return q.next() && !q.value(0).isNull() && !q.value(0).toString().isEmpty();
}

}  // namespace

void TDMSintegra::GeraNotasSaida() {
    TParametrosNotaSaida parametros;
    parametros.BaseImportacao = CalcBaseICMSImportacao() == 1;
    parametros.FreteEstado = UsaICMSFreteEstado();
    const auto marcado = [](const QSqlRecord& r, const char* campo) {
        return Apara(Texto(r, QString::fromLatin1(campo))) == QLatin1String("S");
    };
    parametros.AvisaNop = marcado(ParaFat, "AVISARNOPERRO");
    parametros.DescAbateIcmsNfce = marcado(ParaNfce, "DESCABATEICMS");
    parametros.DescAbateIcmsNf = marcado(ParaNf, "DESCABATEICMS");
    parametros.SomaFreteCif = marcado(ParaNf, "SOMARFRETECIFTOTALNF");
    parametros.RegimeSimples = marcado(Filiais, "REGIMETRIBUTARIO");
    parametros.ValorContabilECF = marcado(ParaLiv, "VLRCONTABILNFIMPORTADAECF");
    parametros.SerieSintegra = Apara(Texto(Filiais, QStringLiteral("SERIESINTEGRA")));
    parametros.SerieSintegraD = Apara(Texto(Filiais, QStringLiteral("SERIESINTEGRAD")));
    const bool usaNFe = utilizaNFe(*this);

    // The period's invoices, their items, alternate recipients and orders,
    // each read once; then the work on each invoice.
    TNotasSaidaPeriodo notas;
    notas.Le(*this);

    IniciaProgresso(kTextoEtapa, static_cast<int>(notas.Quantidade()));
    for (std::size_t i = 0; i < notas.Quantidade(); ++i) {
        const TCabecalhoNotaSaida c = notas.Cabecalho(i);
        TNotaSaida n(c, parametros);
        n.NumNf = c.NumNf;
        n.Serie = c.Serie;

        const bool serieD = Apara(n.Serie).size() == 1 && n.Serie.startsWith(QLatin1Char('D'));
        const QString cancelado = n.C.Cancelado;
        if (serieD && cancelado == QLatin1String("S")) continue;
        if (n.C.NfseValida == 0) continue;
        const QString status = n.C.Status;
        if (eh(status, "I") || eh(status, "R") || eh(status, "V") || eh(status, "S")) continue;

        n.Numero = ZeroEsquerda(NumeroNotaSeisDigitos(n.NumNf), 6);
        AvancaProgresso(kTextoEtapa + QLatin1Char(' '), n.Numero);
        n.Emissao = c.Emissao;
        n.Nop = nopCabecalho(c);
        n.ModeloNf = n.C.ModeloNf;
        n.Modelo = usaNFe ? n.C.Modelo.Texto() : QStringLiteral("01");
        n.ComplementoDifal = n.C.NotaComplementoDifal != 0;

        // Issued for a sale already registered on a fiscal printer.
        if (!n.C.CodPedidoImportado.isEmpty() && n.C.TipoPedidoImportado == QLatin1String("56"))
            n.CupomECF = true;
        else if (n.C.CodPedido.isEmpty())
            n.CupomECF = notas.PedidoImportacao(n.NumNf, n.Serie);

        parceiro(*this, notas, n);
        n.SerieSintegra = serieSintegra(*this, n);
        n.Situacao = n.C.Denegada == QLatin1String("S") ? QStringLiteral("2") : cancelado;
        if (n.Situacao.isEmpty()) n.Situacao = QStringLiteral("N");
        if (eh(n.SerieSintegra, "A") || eh(n.SerieSintegra, "E")) continue;

        AdicionaTron(TRegistroTron{.EmitentesDestinatar = QLatin1Char('C') + Apara(n.C.CodCliente),
                                   .CNPJ = n.C.CgcCpf.trimmed(),
                                   .Descricao = n.C.Nome.trimmed(),
                                   .Endereco = n.C.Endereco,
                                   .Bairro = n.C.Bairro,
                                   .Cidade = n.C.Cidade,
                                   .UF = n.C.Estado.trimmed(),
                                   .Fone = n.C.Fone,
                                   .Fax = n.C.Fax,
                                   .Inscricao = n.C.InscEst.trimmed(),
                                   .Especie = QStringLiteral("NF"),
                                   .Serie = n.Serie,
                                   .Numero = n.NumNf,
                                   .Tipo = QStringLiteral("S"),
                                   .CEP = n.C.Cep},
                     GeraIntegTron);
        if (!n.ComplementoDifal) n.NumeroNf = numeroDocumento(n);

        const bool temItens = notas.TemItens(n.NumNf, n.Serie);
        n.Itens = notas.Itens(n.NumNf, n.Serie);
        n.IcmsDesonerado = TNotasSaidaPeriodo::IcmsDesonerado(n.Itens);
        // A denied NF-e, as a cancelled invoice, moved nothing: its line
        // carries no values and it lists no items.
        if (cancelado == QLatin1String("S") || n.Situacao == QLatin1String("2"))
            notaCancelada(*this, n);
        else if (!temItens)
            notaSemItens(*this, n);
        else if (serieD || (n.ModeloNf == QLatin1String("65") && n.SerieSintegra.Texto() >= QLatin1String("10") &&
                            n.SerieSintegra.Texto() <= QLatin1String("79")))
            notaConsumidor(*this, n);
        else
            notaComItens(*this, n);
    }
    FinalizaProgresso();
}
