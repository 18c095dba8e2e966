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

#include "sintegra/core/cadastrossintegra.h"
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
    TCodigo CNPJ;  // CGC
    TCodigo Inscricao;
    QDate DataEmissao;
    TCodigo UF;             // uf
    TCodigo Modelo;         // modelonf
    TCodigo Serie;          // SerieNf
    qint64 Numero = 0;      // numnf
    TCodigo CFOP;           // cfop
    TCodigo Emitente;       // emitente: "P" own, "T" third party
    double ValorTotal = 0;  // vlrtotal
    double BaseICMS = 0;    // basecalc
    double ValorICMS = 0;   // vlricms
    double Isenta = 0;      // isenta
    double Outras = 0;      // outras
    double AliqICMS = 0;    // aliqicms
    TCodigo Situacao;       // situacao
    // Kept for the checks and printouts of the gathering; not in the record.
    QDate DataEntrada;          // Dt_Entrada
    QDate DataEmissaoOriginal;  // Dt_EmissaoOriginal
    TCodigo CodEmiDest;
    TCodigo Especie;
    TCodigo TpOperacao;
    double IcmsDispensado = 0;
    double ValorST = 0;          // VlrSubstTribut
    double ValorSTForaItem = 0;  // VlrStForaItem
    // The number the supplier gave a document the branch received (issuer
    // "T"), as the file writes it; 0 for none (the file writes Numero).
    qint64 NumeroOriginal = 0;  // NUMNFORIGINAL

    // tipo501
    static auto Ordem(const TRegistro50& r) {
        return std::make_tuple(r.DataEmissao, r.Numero, r.Serie, r.CFOP, r.AliqICMS, r.CNPJ);
    }
    // tipo502: the order of the invoice number sequence check
    static auto Ordem502(const TRegistro50& r) { return std::make_tuple(r.Emitente, r.Serie, r.Numero); }
};

// Register 51: invoices, IPI.
struct TRegistro51 {
    TCodigo CNPJ;  // cgc
    TCodigo Inscricao;
    QDate DataEmissao;      // dataemissao
    TCodigo UF;             // uf
    TCodigo Serie;          // serienf
    qint64 Numero = 0;      // numnf
    TCodigo CFOP;           // cfop
    double ValorTotal = 0;  // vlrtotal
    double ValorIPI = 0;    // valoripi
    double Isenta = 0;      // isenta: never below 0
    double Outras = 0;      // outras: never below 0
    TCodigo Situacao;       // situacao
    QDate DataEntrada;      // Dt_Entrada
    TCodigo CodEmiDest;
    double BaseIPI = 0;
    double AliqIPI = 0;  // AliquotaIPI
    int GeraLivroIpi = 0;
    TCodigo Especie;
    qint64 NumeroOriginal = 0;  // NUMNFORIGINAL: the supplier's number of a received invoice, 0 for none

    // Tipo511
    static auto Ordem(const TRegistro51& r) {
        return std::make_tuple(r.DataEmissao, r.Numero, r.Serie, r.CFOP, r.CNPJ);
    }
};

// Register 53: substitution tax.
struct TRegistro53 {
    TCodigo CNPJ;  // CGC
    TCodigo Inscricao;
    QDate DataEmissao;
    TCodigo UF;          // uf
    TCodigo Modelo;      // modelonf
    TCodigo Serie;       // SerieNf
    qint64 Numero = 0;   // numnf
    TCodigo CFOP;        // cfop
    TCodigo Emitente;    // emitente
    double BaseST = 0;   // basecalc: ST base
    double ValorST = 0;  // vlricms: ST withheld
    double Despesas = 0;
    TCodigo Situacao;  // situacao
    TCodigo CodAntecipacao;
    qint64 NumeroOriginal = 0;  // NUMNFORIGINAL: the supplier's number of a received invoice, 0 for none

    // tipo531
    static auto Ordem(const TRegistro53& r) {
        return std::make_tuple(r.DataEmissao, r.Numero, r.Serie, r.CFOP, r.CNPJ);
    }
    static auto Localiza(const TRegistro53& r) {
        return std::make_tuple(r.DataEmissao, r.Numero, r.Serie, r.CFOP, r.CNPJ, r.CodAntecipacao);
    }
};

// Register 54: invoice items (items 991 to 999 carry amounts that are not
// products: freight, insurance, other charges).
struct TRegistro54 {
    TCodigo CNPJ;       // cgc
    TCodigo Modelo;     // ModeloNf
    TCodigo Serie;      // serienf
    qint64 Numero = 0;  // numnf
    TCodigo CFOP;       // cfop
    TCodigo CST;        // cst
    qint64 Item = 0;
    TCodigo CodProd;            // codprod
    double Quantidade = 0;      // quantidade
    double ValorTotal = 0;      // valortotal
    double Desconto = 0;        // desconto
    double BaseICMS = 0;        // basecalc
    double BaseST = 0;          // basesubst
    double ValorIPI = 0;        // valoripi
    double AliqICMS = 0;        // aliqicms
    qint64 NumeroOriginal = 0;  // NUMNFORIGINAL: the supplier's number of a received invoice, 0 for none

    // tipo541, by the number the file writes (a received document under its
    // supplier's own number), so that each document's lines stay together.
    static auto Ordem(const TRegistro54& r) {
        return std::make_tuple(r.Serie, r.NumeroOriginal > 0 ? r.NumeroOriginal : r.Numero, r.CNPJ, r.Item, r.CodProd);
    }
    static auto Localiza(const TRegistro54& r) {
        return std::make_tuple(r.CNPJ, r.Modelo, r.Serie, r.Numero, r.CFOP, r.CST, r.Item, r.CodProd);
    }
};

// Register 55: GNRE payments.
struct TRegistro55 {
    QString NUMEROGNRE;
    QString CNPJ;       // CGCCPF
    QString Inscricao;  // INSCEST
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
    double BaseICMS = 0;     // BaseCalc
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
    double BaseICMS = 0;  // BaseCalc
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
    double ValorProduto = 0;  // ValorProd
    double BaseICMS = 0;
    TCodigo AliqICMS;        // rate as four digits or totalizer code
    TCodigo MesAno;          // DtEmissao: the month, "mmyyyy"

    // Tipo60R1
    static auto Ordem(const TRegistro60R& r) { return std::make_tuple(r.CodProd); }
};

// Register 61: documents not issued by the printer, per day, model, series
// and sub-series, with the range of their numbers.
struct TRegistro61 {
    QDate DataEmissao;
    TCodigo Modelo;  // modelonf
    TCodigo Serie;   // SerieNf
    TCodigo SubSerie;
    qint64 NfInic = 0;
    qint64 NfFim = 0;
    double ValorTotal = 0;  // vlrtotal
    double BaseICMS = 0;    // basecalc
    double ValorICMS = 0;   // vlricms
    double Isenta = 0;      // isenta
    double Outras = 0;      // outras
    double AliqICMS = 0;    // aliqicms
    TCodigo CFOP;

    // Tipo611
    static auto Ordem(const TRegistro61& r) { return std::make_tuple(r.DataEmissao, r.Modelo, r.Serie, r.SubSerie); }
};

// Register 61R: monthly summary by product of those documents.
struct TRegistro61R {
    TCodigo MesAno;          // "mmyyyy"
    TCodigo CodProd;         // the whole code, as register 75 keeps it
    double Quantidade = 0;
    double ValorBruto = 0;
    double BaseICMS = 0;
    double AliqICMS = 0;  // AliquotaICMS

    // Tipo61R1
    static auto Ordem(const TRegistro61R& r) { return std::make_tuple(r.MesAno, r.CodProd, r.AliqICMS); }
};

// Register 70: freight bills, the branch's own CT-e and voided CT-e numbers.
// The record's date is DataEntrada; DataEmissao serves the order and the
// duplicate check.
struct TRegistro70 {
    QString CNPJ;  // CGC
    QString Inscricao;
    QDate DataEmissao;
    QString UF;  // uf
    QString Modelo;
    QString Serie;
    QString SubSerie;
    qint64 Numero = 0;
    QString CFOP;
    double ValorTotal = 0;  // VlrTotal
    double BaseICMS = 0;    // BaseCalc
    double ValorICMS = 0;   // VlrIcms
    double Isenta = 0;
    double Outras = 0;  // outras
    QString ciffob;
    QString Situacao;
    QDate DataEntrada;  // Dt_Entrada
    QString CodEmiDest;
    QString NomeEmiDest;
    QDate DataEmissaoOriginal;  // Dt_EmissaoOriginal
    QString ObsLivroFiscal;
    QString Especie;
    double IsentoIPI = 0;
    double OutrasIPI = 0;
    double AliqICMS = 0;  // aliqicm
    // The branch's own CT-e, issued or voided: its issuer is the branch
    // whatever CNPJ holds (the taker, or zeros for a voided number).
    bool Proprio = false;

    // Tipo701
    static auto Ordem(const TRegistro70& r) { return std::make_tuple(r.DataEmissao, r.Numero); }
    // One bill: the issuer's document of that date, model, series and number.
    static auto Localiza(const TRegistro70& r) {
        return std::make_tuple(r.DataEmissao, r.Numero, r.Proprio ? QString() : r.CNPJ, r.Modelo, r.Serie);
    }
};

// Register 71: the invoices carried by a freight bill (order of addition).
struct TRegistro71 {
    QString CNPJ;  // CGC: the service taker
    QString Inscricao;
    QDate DataEmissao;       // the bill's
    QString UF;              // UFTomador
    QString Modelo;
    QString Serie;
    QString SubSerie;
    qint64 Numero = 0;
    QString UFNota;             // UFNF: the invoice issuer's
    QString CNPJNota;           // CGCNF
    QString InscricaoNota;      // InscricaoNF
    QDate DataEmissaoNota;      // DataEmissaoNF
    QString ModeloNota;         // ModeloNF
    QString SerieNota;          // SerieNF
    qint64 NumeroNota = 0;      // NumeroNF
    double ValorTotalNota = 0;  // TotalNF

    static auto Ordem(const TRegistro71&) { return std::tuple<>(); }
    static auto Localiza(const TRegistro71& r) {
        return std::make_tuple(r.DataEmissao, r.Numero, r.Serie, r.NumeroNota, r.SerieNota);
    }
};

// Register 74: inventory. CNPJ, Inscricao and UF name a holder other than the
// branch; empty for the branch's own stock.
struct TRegistro74 {
    QDate DataInventario;
    TCodigo CodProd;
    double Quantidade = 0;
    double ValorProduto = 0;  // VlrProduto
    TCodigo CodPosse;
    TCodigo CNPJ;            // cgc
    TCodigo Inscricao;       // inscricao
    TCodigo UF;              // uf
    double Preco = 0;        // unit price used (inventory price printout)

    // Tipo741
    static auto Ordem(const TRegistro74& r) { return std::make_tuple(r.DataInventario, r.CodProd); }
};

// Register 75: one row per product. The description is the registration's
// text, seen where the run keeps it (a text of its own when the
// registration's had to change).
struct TRegistro75 {
    QDate DtInic;
    QDate DtFim;
    TCodigo CodProd;
    TCodigo CodNCM;
    sintegra::TTextoCadastro Descricao;
    TCodigo Unidade;
    TCodigo CST;
    double AliqIPI = 0;      // percent
    double AliqICMS = 0;     // percent
    double ReducaoBase = 0;  // percent of the base that is reduced
    double BaseST = 0;       // BaseSubst: substitution base, in whole units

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
    double ValorTotal = 0;   // VlrTotal
    QString CodPosse;
    QString CNPJ;
    QString Inscricao;  // IE
    QString UF;         // Estado

    static auto Ordem(const TRegistro88SP02& r) { return std::make_tuple(r.DataEstoque, r.CodProd); }
};

// Register 88SP03: documents for SAPI, by entry date.
struct TRegistro88SP03 {
    QString CNPJ;
    QString Inscricao;  // IE
    QDate DataEntrada;
    QString UF;
    QString Modelo;
    QString Serie;      // SerieNF
    qint64 Numero = 0;  // NumeroNF
    QString CFOP;
    QString Emitente;
    double ValorTotal = 0;
    double BaseICMS = 0;
    double ValorICMS = 0;
    double Isenta = 0;
    double Outras = 0;
    double AliqICMS = 0;  // Aliquota
    QString Situacao;
    QString Beneficio;
    double AliqInterna = 0;
    QDate DataEmissao;
    QString MicroEmp;

    static auto Ordem(const TRegistro88SP03& r) {
        return std::make_tuple(r.DataEntrada, r.Numero, r.Serie, r.CFOP, r.AliqICMS, r.CNPJ, r.AliqInterna);
    }
};

// Register 88SP04: freight bills for SAPI.
struct TRegistro88SP04 {
    QString CNPJ;
    QString Inscricao;  // IE
    QDate DataEmissao;
    QString UF;  // uf
    QString Modelo;
    QString Serie;
    QString SubSerie;
    qint64 Numero = 0;
    QString CFOP;
    double ValorTotal = 0;  // VlrTotal
    double BaseICMS = 0;    // BaseCalc
    double ValorICMS = 0;   // VlrIcms
    double Isenta = 0;
    double Outras = 0;  // outras
    QString ciffob;
    QString Situacao;
    double AliqICMS = 0;  // Aliquota
    double AliqInterna = 0;
    QDate DataEntrada;
    QString MicroEmp;

    static auto Ordem(const TRegistro88SP04& r) { return std::make_tuple(r.DataEmissao, r.Numero); }
};

// Register 88SP05: documents of CFOP "1603" for SAPI.
struct TRegistro88SP05 {
    QString CNPJ;
    QString Inscricao;  // IE
    QDate DataEntrada;
    QString UF;
    QString Modelo;
    QString Serie;      // SerieNF
    qint64 Numero = 0;  // NumeroNF
    QString CFOP;
    QString Ressarcimento;
    QDate DataVisto;

    static auto Ordem(const TRegistro88SP05& r) { return std::make_tuple(r.DataEntrada, r.Numero, r.Serie, r.CNPJ); }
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
    double BaseST = 0;  // BaseSubst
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
    QString Inscricao;  // IE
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
    QString Inscricao;  // IE
    QString CodProd;
    QString CodSef;

    static auto Ordem(const TRegistro88EGam& r) { return std::make_tuple(r.CodProd); }
};

// Register 88Q (GAM-57): stock.
struct TRegistro88QGam {
    QDate DataEstoque;
    QString CodProd;
    double Quantidade = 0;
    double ValorTotal = 0;  // VlrTotal
    QString CodPosse;

    static auto Ordem(const TRegistro88QGam& r) { return std::make_tuple(r.DataEstoque, r.CodProd); }
};

// Register 88EAN: product bar codes.
// The texts are the product's registration's, seen where the run keeps them.
struct TRegistro88EAN {
    TCodigo CNPJ;     // not written
    int Versao = 0;   // characters of the bar code (8, 12, 13, 14)
    TCodigo CodProd;  // CodigoProd
    sintegra::TTextoCadastro Descricao;
    sintegra::TTextoCadastro Unidade;
    sintegra::TTextoCadastro CodigoBarras;  // trimmed

    static auto Ordem(const TRegistro88EAN& r) { return std::make_tuple(r.CodProd); }
};

// Registers 88SME and 88SMS: month without incoming or outgoing movement.
struct TRegistro88SM {
    QString CNPJ;
    QString Mensagem;

    static auto Ordem(const TRegistro88SM& r) { return std::make_tuple(r.CNPJ); }
};

// Register 88DV: products returned or exchanged.
struct TRegistro88DV {
    QDate DataEmissao;  // Dt_Emissao
    QString Serie;
    qint64 Numero = 0;  // NumNf
    qint64 Cupom = 0;
    QDate DataMovimento;  // Dt_Movimento
    qint64 Item = 0;
    QString CodProd;
    double Quantidade = 0;
    qint64 COO = 0;
    QDate DataGerencialDV;  // Dt_GerencialDV
    QString NumSerie;
    QString CNPJ;  // CGCCPF
    double PrecoUnit = 0;
    double BaseICMS = 0;   // VlrBaseICMS
    double ValorICMS = 0;  // VlrICMS

    static auto Ordem(const TRegistro88DV& r) { return std::make_tuple(r.Numero); }
};

// Register 88STES: substitution-tax stock at a date (order of addition).
struct TRegistro88STES {
    TCodigo CNPJ;          // Cnpj
    QDate DataInventario;  // Datainventario
    TCodigo CodProd;       // codprod
    double Quantidade = 0;
    double ValorST = 0;    // ValorIcmsSt
    double ValorICMS = 0;  // ValoricmsOp

    static auto Ordem(const TRegistro88STES&) { return std::tuple<>(); }
    static auto Localiza(const TRegistro88STES& r) { return std::make_tuple(r.CodProd); }
};

// Register 88STITNF: items of incoming documents with substitution tax
// (order of addition).
struct TRegistro88STITNF {
    TCodigo CNPJ;  // Cnpj
    TCodigo Modelo;
    TCodigo Serie;
    qint64 Numero = 0;  // Numnf
    TCodigo CFOP;       // Cfop
    TCodigo CST;
    qint64 Item = 0;  // Numeroitem
    QDate DataEntrada;
    TCodigo CodProd;
    double Quantidade = 0;
    double ValorProduto = 0;
    double Desconto = 0;        // Valordesc
    double BaseICMS = 0;        // BaseIcmsOP
    double BaseST = 0;          // BaseicmsSt
    double AliqST = 0;          // AliqIcmsSt
    double AliqICMS = 0;        // AliqIcmsOp
    double ValorIPI = 0;        // Valoripi
    qint64 NumeroOriginal = 0;  // NUMNFORIGINAL: the supplier's number of the invoice, 0 for none

    static auto Ordem(const TRegistro88STITNF&) { return std::tuple<>(); }
};

// Partners and documents of the XML side file for the Tron accounting product.
// As AdicionaTron stores them: CNPJ with the CNPJ's or CPF's punctuation,
// every "&" of Descricao written "&amp;", the other texts trimmed.
struct TRegistroTron {
    QString EmitentesDestinatar;  // partner key: kind and code (the group of the XML)
    QString CNPJ;                 // InsEmp
    QString Descricao;
    QString Endereco;
    QString Bairro;
    QString Cidade;
    QString UF;
    QString Fone;
    QString Fax;
    QString Inscricao;  // InsEst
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
using TTabela60R = TTabelaArquivo<TRegistro60R, &TRegistro60R::Ordem>;
using TTabela61 = TTabelaRegistro<TRegistro61, &TRegistro61::Ordem>;
using TTabela61R = TTabelaRegistro<TRegistro61R, &TRegistro61R::Ordem>;
using TTabela70 = TTabelaRegistro<TRegistro70, &TRegistro70::Ordem, &TRegistro70::Localiza>;
using TTabela71 = TTabelaRegistro<TRegistro71, &TRegistro71::Ordem, &TRegistro71::Localiza>;
// The 74 lines wait in the table's file like those of the tables above,
// but outlive the run: after the file is written, the inventory prices are
// printed and saved from them (the other tables kept in a file are emptied
// when the run ends; this one when the next run begins, or with the module).
using TTabela74 = TTabelaArquivo<TRegistro74, &TRegistro74::Ordem>;
using TTabela75 = TTabelaArquivo<TRegistro75, &TRegistro75::Ordem>;
using TTabela88SP02 = TTabelaRegistro<TRegistro88SP02, &TRegistro88SP02::Ordem>;
using TTabela88SP03 = TTabelaRegistro<TRegistro88SP03, &TRegistro88SP03::Ordem>;
using TTabela88SP04 = TTabelaRegistro<TRegistro88SP04, &TRegistro88SP04::Ordem>;
using TTabela88SP05 = TTabelaRegistro<TRegistro88SP05, &TRegistro88SP05::Ordem>;
using TTabela88CGam = TTabelaRegistro<TRegistro88CGam, &TRegistro88CGam::Ordem>;
using TTabela88DGam = TTabelaRegistro<TRegistro88DGam, &TRegistro88DGam::Ordem>;
using TTabela88EGam = TTabelaRegistro<TRegistro88EGam, &TRegistro88EGam::Ordem>;
using TTabela88QGam = TTabelaRegistro<TRegistro88QGam, &TRegistro88QGam::Ordem>;
using TTabela88EAN = TTabelaArquivo<TRegistro88EAN, &TRegistro88EAN::Ordem>;
using TTabela88SM = TTabelaRegistro<TRegistro88SM, &TRegistro88SM::Ordem>;
using TTabela88DV = TTabelaRegistro<TRegistro88DV, &TRegistro88DV::Ordem>;
using TTabela88STES = TTabelaRegistro<TRegistro88STES, &TRegistro88STES::Ordem, &TRegistro88STES::Localiza>;
using TTabela88STITNF = TTabelaRegistro<TRegistro88STITNF, &TRegistro88STITNF::Ordem>;
using TTabelaTron = TTabelaRegistro<TRegistroTron, &TRegistroTron::Ordem>;
