#pragma once
// The rows of the SINTEGRA register tables: one struct per register, with the
// fields that the gathering fills and the register writers read.
//
// Values are kept as what they are, not as the record writes them: dates are
// QDate, amounts, quantities and rates are double (a rate in percent, 18.0
// for 18%), document numbers and counters are qint64, and codes (CNPJ, state
// registration, CFOP, CST, model, series, product code) are texts as stored,
// neither padded nor cut. The writer of each register formats every field
// once, through the line builder (linhasintegra.h), which reports any value
// that does not fit its field. Blank filler fields of the records are not
// kept: the writers write the blanks.
//
// Ordem gives a table's sort key (the order in which the writers walk it) and
// Localiza, where an accumulator folds lines, the fields it locates a line by.
// An empty Ordem keeps the order in which the rows were added.

#include "sintegra/core/codigo.h"
#include "sintegra/core/tabelaarquivo.h"
#include "sintegra/core/tabelaregistro.h"

#include <QDate>
#include <QString>
#include <cstddef>
#include <optional>
#include <tuple>

// Register 50: invoices, ICMS.
struct TRegistro50 {
    TCodigo CGC;
    TCodigo Inscricao;
    QDate DataEmissao;
    TCodigo uf;
    TCodigo modelonf;
    TCodigo SerieNf;
    qint64 numnf = 0;
    TCodigo cfop;
    TCodigo emitente;        // "P" own, "T" third party
    double vlrtotal = 0;
    double basecalc = 0;
    double vlricms = 0;
    double isenta = 0;
    double outras = 0;
    double aliqicms = 0;
    TCodigo situacao;
    // Kept for the checks and printouts of the gathering; not in the record.
    QDate Dt_Entrada;
    QDate Dt_EmissaoOriginal;
    TCodigo CodEmiDest;
    TCodigo Especie;
    TCodigo TpOperacao;
    double IcmsDispensado = 0;
    double VlrSubstTribut = 0;
    double VlrStForaItem = 0;
    // The number the supplier gave a document the branch received (issuer
    // "T"), as the file writes it; 0 for none (the file writes numnf).
    qint64 NUMNFORIGINAL = 0;

    // tipo501
    static auto Ordem(const TRegistro50& r) {
        return std::make_tuple(r.DataEmissao, r.numnf, r.SerieNf, r.cfop, r.aliqicms, r.CGC);
    }
    // tipo502: the order of the invoice number sequence check
    static auto Ordem502(const TRegistro50& r) { return std::make_tuple(r.emitente, r.SerieNf, r.numnf); }
};

// Register 51: invoices, IPI.
struct TRegistro51 {
    TCodigo cgc;
    TCodigo Inscricao;
    QDate dataemissao;
    TCodigo uf;
    TCodigo serienf;
    qint64 numnf = 0;
    TCodigo cfop;
    double vlrtotal = 0;
    double valoripi = 0;
    double isenta = 0;       // never below 0
    double outras = 0;       // never below 0
    TCodigo situacao;
    QDate Dt_Entrada;
    TCodigo CodEmiDest;
    double BaseIPI = 0;
    double AliquotaIPI = 0;
    int GeraLivroIpi = 0;
    TCodigo Especie;
    qint64 NUMNFORIGINAL = 0;  // the supplier's number of a received invoice, 0 for none

    // Tipo511
    static auto Ordem(const TRegistro51& r) {
        return std::make_tuple(r.dataemissao, r.numnf, r.serienf, r.cfop, r.cgc);
    }
};

// Register 53: substitution tax.
struct TRegistro53 {
    TCodigo CGC;
    TCodigo Inscricao;
    QDate DataEmissao;
    TCodigo uf;
    TCodigo modelonf;
    TCodigo SerieNf;
    qint64 numnf = 0;
    TCodigo cfop;
    TCodigo emitente;
    double basecalc = 0;     // ST base
    double vlricms = 0;      // ST withheld
    double Despesas = 0;
    TCodigo situacao;
    TCodigo CodAntecipacao;
    qint64 NUMNFORIGINAL = 0;  // the supplier's number of a received invoice, 0 for none

    // tipo531
    static auto Ordem(const TRegistro53& r) {
        return std::make_tuple(r.DataEmissao, r.numnf, r.SerieNf, r.cfop, r.CGC);
    }
    static auto Localiza(const TRegistro53& r) {
        return std::make_tuple(r.DataEmissao, r.numnf, r.SerieNf, r.cfop, r.CGC, r.CodAntecipacao);
    }
};

// Register 54: invoice items (items 991 to 999 carry amounts that are not
// products: freight, insurance, other charges).
struct TRegistro54 {
    TCodigo cgc;
    TCodigo ModeloNf;
    TCodigo serienf;
    qint64 numnf = 0;
    TCodigo cfop;
    TCodigo cst;
    qint64 Item = 0;
    TCodigo codprod;
    double quantidade = 0;
    double valortotal = 0;
    double desconto = 0;
    double basecalc = 0;
    double basesubst = 0;
    double valoripi = 0;
    double aliqicms = 0;
    qint64 NUMNFORIGINAL = 0;  // the supplier's number of a received invoice, 0 for none

    // tipo541, by the number the file writes (a received document under its
    // supplier's own number), so that each document's lines stay together.
    static auto Ordem(const TRegistro54& r) {
        return std::make_tuple(r.serienf, r.NUMNFORIGINAL > 0 ? r.NUMNFORIGINAL : r.numnf, r.cgc, r.Item,
                               r.codprod);
    }
    static auto Localiza(const TRegistro54& r) {
        return std::make_tuple(r.cgc, r.ModeloNf, r.serienf, r.numnf, r.cfop, r.cst, r.Item, r.codprod);
    }
};

// Register 55: GNRE payments.
struct TRegistro55 {
    QString NUMEROGNRE;
    QString CGCCPF;
    QString INSCEST;
    QDate DT_PAGAMENTO;
    QString UF_SUBS;
    QString UF_FAVOR;
    QString CODBANCO;
    QString CODAGENCIA;
    double VLRGNRE = 0;
    QDate DT_VENCIMENTO;
    QString MESANOREF;
    QString CONVENIO;

    // tipo551
    static auto Ordem(const TRegistro55& r) { return std::make_tuple(r.DT_PAGAMENTO); }
};

// Register 60M: one row per fiscal printer and day.
struct TRegistro60M {
    QDate DataEmissao;
    TCodigo NumSerie;
    TCodigo maquina;         // the printer's number as the suite keeps it ("0001")
    TCodigo Modelo;
    qint64 CupomInicial = 0;
    qint64 CupomFinal = 0;
    qint64 ReducaoZ = 0;
    qint64 ReinicioOperacao = 0;
    double VendaBruta = 0;
    double TotalizadorGeral = 0;
    bool ECFGeral = false;   // the day's totals came from the Z-reduction data
    int MapaResumo = 0;
    // The printer's own figures, when its Z-reduction data gave them (not
    // written): the day's gross sale, and the grand total of its previous
    // Z-reduction, which the day's gross sale raises. The writer lists a day
    // whose 60A lines disagree with them.
    std::optional<double> VendaBrutaReducao;
    std::optional<double> TotalizadorGeralAnterior;
    // That previous Z-reduction's day and counter (0 when unknown): a day
    // without Z-reduction data continues from it (see registro60.cpp).
    QDate DiaReducaoAnterior;
    qint64 ReducaoZAnterior = 0;

    // Tipo60M1
    static auto Ordem(const TRegistro60M& r) { return std::make_tuple(r.DataEmissao, r.NumSerie); }
};

// Register 60A: per printer, day and rate or totalizer. AliqICMS is the
// rate as four digits or a totalizer code ("F", "I", "N", "CANC", "DESC").
struct TRegistro60A {
    QDate DataEmissao;
    TCodigo NumSerie;
    TCodigo AliqICMS;
    double ValorTotal = 0;

    // Tipo60A1
    static auto Ordem(const TRegistro60A& r) { return std::make_tuple(r.DataEmissao, r.NumSerie, r.AliqICMS); }
};

// Register 60D: per printer, day and product.
struct TRegistro60D {
    QDate DataEmissao;
    TCodigo NumSerie;
    TCodigo CodProd;
    double ValorTotal = 0;
    double BaseCalc = 0;
    TCodigo AliqICMS;        // rate as four digits or totalizer code
    double ValorICMS = 0;
    double Quantidade = 0;

    // Tipo60D1
    static auto Ordem(const TRegistro60D& r) { return std::make_tuple(r.DataEmissao, r.NumSerie, r.CodProd); }
};

// Register 60I: per receipt item.
struct TRegistro60I {
    QDate DataEmissao;
    TCodigo NumSerie;
    TCodigo CodProd;
    TCodigo Modelo;
    double Quantidade = 0;
    double ValorTotal = 0;
    double BaseCalc = 0;
    double ValorICMS = 0;
    TCodigo AliqICMS;        // rate as four digits or totalizer code
    qint64 Cupom = 0;
    qint64 Item = 0;

    // Tipo60I1
    static auto Ordem(const TRegistro60I& r) {
        return std::make_tuple(r.DataEmissao, r.NumSerie, r.Cupom, r.Item, r.CodProd);
    }
};

// Register 60R: monthly summary per product.
struct TRegistro60R {
    TCodigo CodProd;
    double Quantidade = 0;
    double ValorProd = 0;
    double BaseICMS = 0;
    TCodigo AliqICMS;        // rate as four digits or totalizer code
    TCodigo DtEmissao;       // the month, "mmyyyy"

    // Tipo60R1
    static auto Ordem(const TRegistro60R& r) { return std::make_tuple(r.CodProd); }
};

// Register 61: documents not issued by the printer, per day, model, series
// and sub-series, with the range of their numbers.
struct TRegistro61 {
    QDate DataEmissao;
    TCodigo modelonf;
    TCodigo SerieNf;
    TCodigo SubSerie;
    qint64 NfInic = 0;
    qint64 NfFim = 0;
    double vlrtotal = 0;
    double basecalc = 0;
    double vlricms = 0;
    double isenta = 0;
    double outras = 0;
    double aliqicms = 0;
    TCodigo CFOP;

    // Tipo611
    static auto Ordem(const TRegistro61& r) {
        return std::make_tuple(r.DataEmissao, r.modelonf, r.SerieNf, r.SubSerie);
    }
};

// Register 61R: monthly summary by product of those documents.
struct TRegistro61R {
    TCodigo MesAno;          // "mmyyyy"
    TCodigo CodProd;         // the whole code, as register 75 keeps it
    double Quantidade = 0;
    double ValorBruto = 0;
    double BaseICMS = 0;
    double AliquotaICMS = 0;

    // Tipo61R1
    static auto Ordem(const TRegistro61R& r) { return std::make_tuple(r.MesAno, r.CodProd, r.AliquotaICMS); }
};

// Register 70: freight bills, the branch's own CT-e and voided CT-e numbers.
// The record's date is Dt_Entrada; DataEmissao serves the order and the
// duplicate check.
struct TRegistro70 {
    QString CGC;
    QString Inscricao;
    QDate DataEmissao;
    QString uf;
    QString Modelo;
    QString Serie;
    QString SubSerie;
    qint64 Numero = 0;
    QString CFOP;
    double VlrTotal = 0;
    double BaseCalc = 0;
    double VlrIcms = 0;
    double Isenta = 0;
    double outras = 0;
    QString ciffob;
    QString Situacao;
    QDate Dt_Entrada;
    QString CodEmiDest;
    QString NomeEmiDest;
    QDate Dt_EmissaoOriginal;
    QString ObsLivroFiscal;
    QString Especie;
    double IsentoIPI = 0;
    double OutrasIPI = 0;
    double aliqicm = 0;
    // The branch's own CT-e, issued or voided: its issuer is the branch
    // whatever CGC holds (the taker, or zeros for a voided number).
    bool Proprio = false;

    // Tipo701
    static auto Ordem(const TRegistro70& r) { return std::make_tuple(r.DataEmissao, r.Numero); }
    // One bill: the issuer's document of that date, model, series and number.
    static auto Localiza(const TRegistro70& r) {
        return std::make_tuple(r.DataEmissao, r.Numero, r.Proprio ? QString() : r.CGC, r.Modelo, r.Serie);
    }
};

// Register 71: the invoices carried by a freight bill (order of addition).
struct TRegistro71 {
    QString CGC;             // the service taker
    QString Inscricao;
    QDate DataEmissao;       // the bill's
    QString UFTomador;
    QString Modelo;
    QString Serie;
    QString SubSerie;
    qint64 Numero = 0;
    QString UFNF;            // the invoice issuer's
    QString CGCNF;
    QString InscricaoNF;
    QDate DataEmissaoNF;
    QString ModeloNF;
    QString SerieNF;
    qint64 NumeroNF = 0;
    double TotalNF = 0;

    static auto Ordem(const TRegistro71&) { return std::tuple<>(); }
    static auto Localiza(const TRegistro71& r) {
        return std::make_tuple(r.DataEmissao, r.Numero, r.Serie, r.NumeroNF, r.SerieNF);
    }
};

// Register 74: inventory. cgc, inscricao and uf name a holder other than the
// branch; empty for the branch's own stock.
struct TRegistro74 {
    QDate DataInventario;
    TCodigo CodProd;
    double Quantidade = 0;
    double VlrProduto = 0;
    TCodigo CodPosse;
    TCodigo cgc;
    TCodigo inscricao;
    TCodigo uf;
    double Preco = 0;        // unit price used (inventory price printout)

    // Tipo741
    static auto Ordem(const TRegistro74& r) { return std::make_tuple(r.DataInventario, r.CodProd); }
};

// Register 75: one row per product.
struct TRegistro75 {
    QDate DtInic;
    QDate DtFim;
    TCodigo CodProd;
    TCodigo CodNCM;
    QString Descricao;
    TCodigo Unidade;
    TCodigo CST;
    double AliqIPI = 0;      // percent
    double AliqICMS = 0;     // percent
    double ReducaoBase = 0;  // percent of the base that is reduced
    double BaseSubst = 0;    // substitution base, in whole units

    // Tipo751
    static auto Ordem(const TRegistro75& r) { return std::make_tuple(r.CodProd); }
};

// Register 88SP02: stock of the SAPI inventory.
struct TRegistro88SP02 {
    QDate DataEstoque;
    QString CodProd;
    QString Descricao;
    QString Unidade;
    double Quantidade = 0;
    double Valor = 0;        // unit value
    double VlrTotal = 0;
    QString CodPosse;
    QString CNPJ;
    QString IE;
    QString Estado;

    static auto Ordem(const TRegistro88SP02& r) { return std::make_tuple(r.DataEstoque, r.CodProd); }
};

// Register 88SP03: documents for SAPI, by entry date.
struct TRegistro88SP03 {
    QString CNPJ;
    QString IE;
    QDate DataEntrada;
    QString UF;
    QString Modelo;
    QString SerieNF;
    qint64 NumeroNF = 0;
    QString CFOP;
    QString Emitente;
    double ValorTotal = 0;
    double BaseICMS = 0;
    double ValorICMS = 0;
    double Isenta = 0;
    double Outras = 0;
    double Aliquota = 0;
    QString Situacao;
    QString Beneficio;
    double AliqInterna = 0;
    QDate DataEmissao;
    QString MicroEmp;

    static auto Ordem(const TRegistro88SP03& r) {
        return std::make_tuple(r.DataEntrada, r.NumeroNF, r.SerieNF, r.CFOP, r.Aliquota, r.CNPJ, r.AliqInterna);
    }
};

// Register 88SP04: freight bills for SAPI.
struct TRegistro88SP04 {
    QString CNPJ;
    QString IE;
    QDate DataEmissao;
    QString uf;
    QString Modelo;
    QString Serie;
    QString SubSerie;
    qint64 Numero = 0;
    QString CFOP;
    double VlrTotal = 0;
    double BaseCalc = 0;
    double VlrIcms = 0;
    double Isenta = 0;
    double outras = 0;
    QString ciffob;
    QString Situacao;
    double Aliquota = 0;
    double AliqInterna = 0;
    QDate DataEntrada;
    QString MicroEmp;

    static auto Ordem(const TRegistro88SP04& r) { return std::make_tuple(r.DataEmissao, r.Numero); }
};

// Register 88SP05: documents of CFOP "1603" for SAPI.
struct TRegistro88SP05 {
    QString CNPJ;
    QString IE;
    QDate DataEntrada;
    QString UF;
    QString Modelo;
    QString SerieNF;
    qint64 NumeroNF = 0;
    QString CFOP;
    QString Ressarcimento;
    QDate DataVisto;

    static auto Ordem(const TRegistro88SP05& r) {
        return std::make_tuple(r.DataEntrada, r.NumeroNF, r.SerieNF, r.CNPJ);
    }
};

// Register 88C (GAM-57): items with substitution tax.
struct TRegistro88CGam {
    QString CNPJ;
    QString Modelo;
    QString Serie;
    QString SubSerie;
    qint64 Numero = 0;
    QString CFOP;
    qint64 Item = 0;
    QString CodProd;
    double Quantidade = 0;
    double BaseSubst = 0;
    double IcmsStRepassar = 0;
    double IcmsStComplementar = 0;

    static auto Ordem(const TRegistro88CGam& r) {
        return std::make_tuple(r.CNPJ, r.Modelo, r.Serie, r.Numero, r.CodProd);
    }
};

// Register 88D (GAM-57): documents.
struct TRegistro88DGam {
    QString CNPJ;
    QString Modelo;
    QString Serie;
    QString SubSerie;
    qint64 Numero = 0;
    QString CFOP;
    QString IE;
    QString UF;
    QDate DataEmissao;
    QDate DataEntrada;

    static auto Ordem(const TRegistro88DGam& r) {
        return std::make_tuple(r.CNPJ, r.Modelo, r.Serie, r.Numero, r.CFOP);
    }
};

// Register 88E (GAM-57): product codes.
struct TRegistro88EGam {
    QString CNPJ;
    QString IE;
    QString CodProd;
    QString CodSef;

    static auto Ordem(const TRegistro88EGam& r) { return std::make_tuple(r.CodProd); }
};

// Register 88Q (GAM-57): stock.
struct TRegistro88QGam {
    QDate DataEstoque;
    QString CodProd;
    double Quantidade = 0;
    double VlrTotal = 0;
    QString CodPosse;

    static auto Ordem(const TRegistro88QGam& r) { return std::make_tuple(r.DataEstoque, r.CodProd); }
};

// Register 88EAN: product bar codes.
struct TRegistro88EAN {
    QString CNPJ;            // not written
    int Versao = 0;          // characters of the bar code (8, 12, 13, 14)
    QString CodigoProd;
    QString Descricao;
    QString Unidade;
    QString CodigoBarras;

    static auto Ordem(const TRegistro88EAN& r) { return std::make_tuple(r.CodigoProd); }
};

// Registers 88SME and 88SMS: month without incoming or outgoing movement.
struct TRegistro88SM {
    QString CNPJ;
    QString Mensagem;

    static auto Ordem(const TRegistro88SM& r) { return std::make_tuple(r.CNPJ); }
};

// Register 88DV: products returned or exchanged.
struct TRegistro88DV {
    QDate Dt_Emissao;
    QString Serie;
    qint64 NumNf = 0;
    qint64 Cupom = 0;
    QDate Dt_Movimento;
    qint64 Item = 0;
    QString CodProd;
    double Quantidade = 0;
    qint64 COO = 0;
    QDate Dt_GerencialDV;
    QString NumSerie;
    QString CGCCPF;
    double PrecoUnit = 0;
    double VlrBaseICMS = 0;
    double VlrICMS = 0;

    static auto Ordem(const TRegistro88DV& r) { return std::make_tuple(r.NumNf); }
};

// Register 88STES: substitution-tax stock at a date (order of addition).
struct TRegistro88STES {
    TCodigo Cnpj;
    QDate Datainventario;
    TCodigo codprod;
    double Quantidade = 0;
    double ValorIcmsSt = 0;
    double ValoricmsOp = 0;

    static auto Ordem(const TRegistro88STES&) { return std::tuple<>(); }
    static auto Localiza(const TRegistro88STES& r) { return std::make_tuple(r.codprod); }
};

// Register 88STITNF: items of incoming documents with substitution tax
// (order of addition).
struct TRegistro88STITNF {
    TCodigo Cnpj;
    TCodigo Modelo;
    TCodigo Serie;
    qint64 Numnf = 0;
    TCodigo Cfop;
    TCodigo CST;
    qint64 Numeroitem = 0;
    QDate DataEntrada;
    TCodigo CodProd;
    double Quantidade = 0;
    double ValorProduto = 0;
    double Valordesc = 0;
    double BaseIcmsOP = 0;
    double BaseicmsSt = 0;
    double AliqIcmsSt = 0;
    double AliqIcmsOp = 0;
    double Valoripi = 0;
    qint64 NUMNFORIGINAL = 0;  // the supplier's number of the invoice, 0 for none

    static auto Ordem(const TRegistro88STITNF&) { return std::tuple<>(); }
};

// Partners and documents of the XML side file for the Tron accounting product.
// As AdicionaTron stores them: InsEmp with the CNPJ's or CPF's punctuation,
// every "&" of Descricao written "&amp;", the other texts trimmed.
struct TRegistroTron {
    QString EmitentesDestinatar;  // partner key: kind and code (the group of the XML)
    QString InsEmp;
    QString Descricao;
    QString Endereco;
    QString Bairro;
    QString Cidade;
    QString UF;
    QString Fone;
    QString Fax;
    QString InsEst;
    QString Especie;
    QString Serie;
    QString Numero;
    QString Tipo;
    QString CEP;

    static auto Ordem(const TRegistroTron& r) { return std::make_tuple(r.EmitentesDestinatar, r.Numero, r.Serie); }
};

// The invoice registers fold the lines of an invoice by key as its items
// come; of the lines still folded into, this many at most stay in memory,
// the rest wait in the table's file (tabelaarquivo.h).
inline constexpr std::size_t kLinhasNotaEmMemoria = 8192;

using TTabela50 = TTabelaArquivo<TRegistro50, &TRegistro50::Ordem, &TRegistro50::Ordem, kLinhasNotaEmMemoria>;
using TTabela51 = TTabelaArquivo<TRegistro51, &TRegistro51::Ordem, &TRegistro51::Ordem, kLinhasNotaEmMemoria>;
using TTabela53 = TTabelaArquivo<TRegistro53, &TRegistro53::Ordem, &TRegistro53::Localiza, kLinhasNotaEmMemoria>;
using TTabela54 = TTabelaArquivo<TRegistro54, &TRegistro54::Ordem, &TRegistro54::Localiza>;
using TTabela55 = TTabelaRegistro<TRegistro55, &TRegistro55::Ordem>;
using TTabela60M = TTabelaRegistro<TRegistro60M, &TRegistro60M::Ordem>;
using TTabela60A = TTabelaRegistro<TRegistro60A, &TRegistro60A::Ordem>;
using TTabela60D = TTabelaArquivo<TRegistro60D, &TRegistro60D::Ordem>;
using TTabela60I = TTabelaArquivo<TRegistro60I, &TRegistro60I::Ordem>;
using TTabela60R = TTabelaRegistro<TRegistro60R, &TRegistro60R::Ordem>;
using TTabela61 = TTabelaRegistro<TRegistro61, &TRegistro61::Ordem>;
using TTabela61R = TTabelaRegistro<TRegistro61R, &TRegistro61R::Ordem>;
using TTabela70 = TTabelaRegistro<TRegistro70, &TRegistro70::Ordem, &TRegistro70::Localiza>;
using TTabela71 = TTabelaRegistro<TRegistro71, &TRegistro71::Ordem, &TRegistro71::Localiza>;
using TTabela74 = TTabelaRegistro<TRegistro74, &TRegistro74::Ordem>;
using TTabela75 = TTabelaRegistro<TRegistro75, &TRegistro75::Ordem>;
using TTabela88SP02 = TTabelaRegistro<TRegistro88SP02, &TRegistro88SP02::Ordem>;
using TTabela88SP03 = TTabelaRegistro<TRegistro88SP03, &TRegistro88SP03::Ordem>;
using TTabela88SP04 = TTabelaRegistro<TRegistro88SP04, &TRegistro88SP04::Ordem>;
using TTabela88SP05 = TTabelaRegistro<TRegistro88SP05, &TRegistro88SP05::Ordem>;
using TTabela88CGam = TTabelaRegistro<TRegistro88CGam, &TRegistro88CGam::Ordem>;
using TTabela88DGam = TTabelaRegistro<TRegistro88DGam, &TRegistro88DGam::Ordem>;
using TTabela88EGam = TTabelaRegistro<TRegistro88EGam, &TRegistro88EGam::Ordem>;
using TTabela88QGam = TTabelaRegistro<TRegistro88QGam, &TRegistro88QGam::Ordem>;
using TTabela88EAN = TTabelaRegistro<TRegistro88EAN, &TRegistro88EAN::Ordem>;
using TTabela88SM = TTabelaRegistro<TRegistro88SM, &TRegistro88SM::Ordem>;
using TTabela88DV = TTabelaRegistro<TRegistro88DV, &TRegistro88DV::Ordem>;
using TTabela88STES = TTabelaRegistro<TRegistro88STES, &TRegistro88STES::Ordem, &TRegistro88STES::Localiza>;
using TTabela88STITNF = TTabelaRegistro<TRegistro88STITNF, &TRegistro88STITNF::Ordem>;
using TTabelaTron = TTabelaRegistro<TRegistroTron, &TRegistroTron::Ordem>;
