#pragma once
// The rows of the SINTEGRA register tables: one struct per register, with the
// fields that the gathering fills and the file writers read. Texts are kept
// in the form the record takes (dates "yyyymmdd", numbers zero-filled, rates
// as four digits) at the widths noted beside them; amounts are doubles that
// the writers turn into whole cents.
//
// Ordem gives a table's sort key (the order in which the writers walk it) and
// Localiza, where an accumulator folds lines, the fields it locates a line by.
// An empty Ordem keeps the order in which the rows were added.

#include "sintegra/tabelaregistro.h"

#include <QDate>
#include <QString>
#include <tuple>

// Register 50: invoices, ICMS.
struct TRegistro50 {
    QString CGC;             // 14
    QString Inscricao;       // 14
    QString DataEmissao;     // 8
    QString uf;              // 2
    QString modelonf;        // 2
    QString SerieNf;         // 3
    QString numnf;           // 6
    QString cfop;            // 4
    QString emitente;        // 1, "P" own, "T" third party
    double vlrtotal = 0;
    double basecalc = 0;
    double vlricms = 0;
    double isenta = 0;
    double outras = 0;
    QString aliqicms;        // 4
    QString situacao;        // 1
    // Kept for the checks and printouts of the gathering; not in the record.
    QString NomeEmiDest;     // 60
    QString ObsLivroFiscal;  // 100
    QString Dt_Entrada;      // 10
    QString Dt_EmissaoOriginal;  // 10
    QString CodEmiDest;      // 8
    QString Especie;         // 5
    QString TpOperacao;      // 1
    double IcmsDispensado = 0;
    double VlrSubstTribut = 0;
    double VlrStForaItem = 0;
    QString NUMNFORIGINAL;   // 10

    // tipo501
    static auto Ordem(const TRegistro50& r) {
        return std::make_tuple(r.DataEmissao, r.numnf, r.SerieNf, r.cfop, r.aliqicms, r.CGC);
    }
    // tipo502: the order of the invoice number sequence check
    static auto Ordem502(const TRegistro50& r) { return std::make_tuple(r.emitente, r.SerieNf, r.numnf); }
};

// Register 51: invoices, IPI.
struct TRegistro51 {
    QString cgc;             // 14
    QString Inscricao;       // 14
    QString dataemissao;     // 8
    QString uf;              // 2
    QString serienf;         // 3
    QString numnf;           // 6
    QString cfop;            // 4
    double vlrtotal = 0;
    double valoripi = 0;
    double isenta = 0;       // never below 0
    double outras = 0;       // never below 0
    QString brancos;         // 20
    QString situacao;        // 1
    QString Dt_Entrada;      // 10
    QString CodEmiDest;      // 8
    double BaseIPI = 0;
    double AliquotaIPI = 0;
    int GeraLivroIpi = 0;
    QString Especie;         // 5

    // Tipo511
    static auto Ordem(const TRegistro51& r) {
        return std::make_tuple(r.dataemissao, r.numnf, r.serienf, r.cfop, r.cgc);
    }
};

// Register 53: substitution tax.
struct TRegistro53 {
    QString CGC;             // 14
    QString Inscricao;       // 14
    QString DataEmissao;     // 8
    QString uf;              // 2
    QString modelonf;        // 2
    QString SerieNf;         // 3
    QString numnf;           // 6
    QString cfop;            // 4
    QString emitente;        // 1
    double basecalc = 0;     // ST base
    double vlricms = 0;      // ST withheld
    double Despesas = 0;
    QString situacao;        // 1
    QString CodAntecipacao;  // 1
    QString Brancos;         // 29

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
    QString cgc;             // 14
    QString ModeloNf;        // 20
    QString serienf;         // 3
    QString numnf;           // 6
    QString cfop;            // 20
    QString cst;             // 3
    QString Item;            // 20
    QString codprod;         // 14
    double quantidade = 0;
    double valortotal = 0;
    double desconto = 0;
    double basecalc = 0;
    double basesubst = 0;
    double valoripi = 0;
    QString aliqicms;        // 4

    // tipo541
    static auto Ordem(const TRegistro54& r) {
        return std::make_tuple(r.serienf, r.numnf, r.cgc, r.Item, r.codprod);
    }
    static auto Localiza(const TRegistro54& r) {
        return std::make_tuple(r.cgc, r.ModeloNf, r.serienf, r.numnf, r.cfop, r.cst, r.Item, r.codprod);
    }
};

// Register 55: GNRE payments.
struct TRegistro55 {
    QString NUMEROGNRE;      // 20
    QString CGCCPF;          // 14
    QString INSCEST;         // 15
    QDate DT_PAGAMENTO;
    QString UF_SUBS;         // 2
    QString UF_FAVOR;        // 2
    QString CODBANCO;        // 4
    QString CODAGENCIA;      // 5
    double VLRGNRE = 0;
    QDate DT_VENCIMENTO;
    QString MESANOREF;       // 7
    QString CONVENIO;        // 30

    // tipo551
    static auto Ordem(const TRegistro55& r) { return std::make_tuple(r.DT_PAGAMENTO); }
};

// Register 60M: one row per fiscal printer and day.
struct TRegistro60M {
    QString DataEmissao;     // 8
    QString NumSerie;        // 20
    QString maquina;         // 3
    QString Modelo;          // 2
    QString CupomInicial;    // 6
    QString CupomFinal;      // 6
    QString ReducaoZ;        // 6
    QString ReinicioOperacao;  // 3
    double VendaBruta = 0;
    double TotalizadorGeral = 0;
    QString Brancos;         // 37
    bool ECFGeral = false;   // the day's totals came from the Z-reduction data
    int MapaResumo = 0;

    // Tipo60M1
    static auto Ordem(const TRegistro60M& r) { return std::make_tuple(r.DataEmissao, r.NumSerie); }
};

// Register 60A: per printer, day and rate or totalizer.
struct TRegistro60A {
    QString DataEmissao;     // 8
    QString NumSerie;        // 20
    QString AliqICMS;        // 4
    double ValorTotal = 0;
    QString Brancos;         // 79

    // Tipo60A1
    static auto Ordem(const TRegistro60A& r) { return std::make_tuple(r.DataEmissao, r.NumSerie, r.AliqICMS); }
};

// Register 60D: per printer, day and product.
struct TRegistro60D {
    QString DataEmissao;     // 8
    QString NumSerie;        // 20
    QString CodProd;         // 14
    double ValorTotal = 0;
    double BaseCalc = 0;
    QString AliqICMS;        // 4
    double ValorICMS = 0;
    QString Brancos;         // 19
    double Quantidade = 0;

    // Tipo60D1
    static auto Ordem(const TRegistro60D& r) { return std::make_tuple(r.DataEmissao, r.NumSerie, r.CodProd); }
};

// Register 60I: per receipt item.
struct TRegistro60I {
    QString DataEmissao;     // 20
    QString NumSerie;        // 20
    QString CodProd;         // 20
    QString Modelo;          // 20
    double Quantidade = 0;
    double ValorTotal = 0;
    double BaseCalc = 0;
    double ValorICMS = 0;
    QString AliqICMS;        // 20
    QString Cupom;           // 20
    QString Item;            // 20
    QString Brancos;         // 20

    // Tipo60I1
    static auto Ordem(const TRegistro60I& r) {
        return std::make_tuple(r.DataEmissao, r.NumSerie, r.Cupom, r.Item, r.CodProd);
    }
};

// Register 60R: monthly summary per product.
struct TRegistro60R {
    QString CodProd;         // 20
    double Quantidade = 0;
    double ValorProd = 0;
    double BaseICMS = 0;
    QString AliqICMS;        // 20
    QString Brancos;         // 20
    QString DtEmissao;       // 20, the month "mmyyyy"

    // Tipo60R1
    static auto Ordem(const TRegistro60R& r) { return std::make_tuple(r.CodProd); }
};

// Register 61: documents not issued by the printer, per day, model, series
// and sub-series, with the range of their numbers.
struct TRegistro61 {
    QString DataEmissao;     // 8
    QString modelonf;        // 2
    QString SerieNf;         // 3
    QString SubSerie;        // 2
    QString NfInic;          // 6
    QString NfFim;           // 6
    double vlrtotal = 0;
    double basecalc = 0;
    double vlricms = 0;
    double isenta = 0;
    double outras = 0;
    QString aliqicms;        // 4
    QString CFOP;            // 4

    // Tipo611
    static auto Ordem(const TRegistro61& r) {
        return std::make_tuple(r.DataEmissao, r.modelonf, r.SerieNf, r.SubSerie);
    }
};

// Register 61R: monthly summary by product of those documents.
struct TRegistro61R {
    QString MesAno;          // 6, "mmyyyy"
    QString CodProd;         // 6: a longer code is kept to its first six characters
    double Quantidade = 0;
    double ValorBruto = 0;
    double BaseICMS = 0;
    QString AliquotaICMS;    // 4

    static constexpr int TamanhoCodProd = 6;

    // Tipo61R1
    static auto Ordem(const TRegistro61R& r) { return std::make_tuple(r.MesAno, r.CodProd, r.AliquotaICMS); }
};

// Register 70: freight bills, the branch's own CT-e and voided CT-e numbers.
// The record's date is Dt_Entrada ("dd/mm/yyyy", or already "yyyymmdd");
// DataEmissao serves the order and the duplicate check.
struct TRegistro70 {
    QString CGC;             // 14
    QString Inscricao;       // 14
    QString DataEmissao;     // 8
    QString uf;              // 2
    QString Modelo;          // 2
    QString Serie;           // 1
    QString SubSerie;        // 2
    QString Numero;          // 6
    QString CFOP;            // 4
    double VlrTotal = 0;
    double BaseCalc = 0;
    double VlrIcms = 0;
    double Isenta = 0;
    double outras = 0;
    QString ciffob;          // 1
    QString Situacao;        // 1
    QString Dt_Entrada;      // 10
    QString CodEmiDest;      // 8
    QString NomeEmiDest;     // 50
    QString Dt_EmissaoOriginal;  // 10
    QString ObsLivroFiscal;  // 100
    QString Especie;         // 4
    double IsentoIPI = 0;
    double OutrasIPI = 0;
    QString aliqicm;         // 4

    // Tipo701
    static auto Ordem(const TRegistro70& r) { return std::make_tuple(r.DataEmissao, r.Numero); }
};

// Register 71: the invoices carried by a freight bill (order of addition).
struct TRegistro71 {
    QString CGC;             // 14, the service taker
    QString Inscricao;       // 14
    QString DataEmissao;     // 8, the bill's
    QString UFTomador;       // 2
    QString Modelo;          // 2
    QString Serie;           // 1
    QString SubSerie;        // 2
    QString Numero;          // 6
    QString UFNF;            // 2, the invoice issuer's
    QString CGCNF;           // 14
    QString InscricaoNF;     // 14
    QString DataEmissaoNF;   // 8
    QString ModeloNF;        // 2
    QString SerieNF;         // 3
    QString NumeroNF;        // 6
    double TotalNF = 0;
    QString Brancos;         // 12

    static auto Ordem(const TRegistro71&) { return std::tuple<>(); }
    static auto Localiza(const TRegistro71& r) {
        return std::make_tuple(r.DataEmissao, r.Numero, r.Serie, r.NumeroNF, r.SerieNF);
    }
};

// Register 74: inventory.
struct TRegistro74 {
    QString DataInventario;  // 8
    QString CodProd;         // 14
    double Quantidade = 0;
    double VlrProduto = 0;
    QString CodPosse;        // 1
    QString cgc;             // 14
    QString inscricao;       // 14
    QString uf;              // 2
    QString brancos;         // 45
    double Preco = 0;        // unit price used (inventory price printout)
    QDate DatainvetarioFormatoData;

    // Tipo741
    static auto Ordem(const TRegistro74& r) { return std::make_tuple(r.DataInventario, r.CodProd); }
};

// Register 75: one row per product.
struct TRegistro75 {
    QString DtInic;          // 8
    QString DtFim;           // 8
    QString CodProd;         // 14
    QString CodNCM;          // 8
    QString Descricao;       // 53
    QString Unidade;         // 6
    QString CST;             // 3
    QString AliqIPI;         // 4
    QString AliqICMS;        // 4
    QString ReducaoBase;     // 5
    QString BaseSubst;       // 13

    // Tipo751
    static auto Ordem(const TRegistro75& r) { return std::make_tuple(r.CodProd); }
};

// Register 88SP02: stock of the SAPI inventory.
struct TRegistro88SP02 {
    QString DataEstoque;     // 8
    QString CodProd;         // 14
    QString Descricao;       // 53
    QString Unidade;         // 6
    double Quantidade = 0;
    double Valor = 0;        // unit value
    double VlrTotal = 0;
    QString CodPosse;        // 1
    QString CNPJ;            // 14
    QString IE;              // 14
    QString Estado;          // 2

    static auto Ordem(const TRegistro88SP02& r) { return std::make_tuple(r.DataEstoque, r.CodProd); }
};

// Register 88SP03: documents for SAPI, by entry date.
struct TRegistro88SP03 {
    QString CNPJ;            // 14
    QString IE;              // 14
    QString DataEntrada;     // 8
    QString UF;              // 2
    QString Modelo;          // 2
    QString SerieNF;         // 3
    QString NumeroNF;        // 6
    QString CFOP;            // 4
    QString Emitente;        // 1
    double ValorTotal = 0;
    double BaseICMS = 0;
    double ValorICMS = 0;
    double Isenta = 0;
    double Outras = 0;
    QString Aliquota;        // 20
    QString Situacao;        // 1
    QString Beneficio;       // 1
    double AliqInterna = 0;
    QString DataEmissao;     // 8
    QString MicroEmp;        // 1

    static auto Ordem(const TRegistro88SP03& r) {
        return std::make_tuple(r.DataEntrada, r.NumeroNF, r.SerieNF, r.CFOP, r.Aliquota, r.CNPJ, r.AliqInterna);
    }
};

// Register 88SP04: freight bills for SAPI.
struct TRegistro88SP04 {
    QString CNPJ;            // 14
    QString IE;              // 14
    QString DataEmissao;     // 8
    QString uf;              // 2
    QString Modelo;          // 2
    QString Serie;           // 1
    QString SubSerie;        // 2
    QString Numero;          // 6
    QString CFOP;            // 4
    double VlrTotal = 0;
    double BaseCalc = 0;
    double VlrIcms = 0;
    double Isenta = 0;
    double outras = 0;
    QString ciffob;          // 1
    QString Situacao;        // 1
    QString Aliquota;        // 4
    QString AliqInterna;     // 4
    QString DataEntrada;     // 8
    QString MicroEmp;        // 1

    static auto Ordem(const TRegistro88SP04& r) { return std::make_tuple(r.DataEmissao, r.Numero); }
};

// Register 88SP05: documents of CFOP "1603" for SAPI.
struct TRegistro88SP05 {
    QString CNPJ;            // 14
    QString IE;              // 14
    QString DataEntrada;     // 8
    QString UF;              // 2
    QString Modelo;          // 2
    QString SerieNF;         // 3
    QString NumeroNF;        // 6
    QString CFOP;            // 4
    QString Ressarcimento;   // 1
    QString DataVisto;       // 8
    QString Brancos;         // 58

    static auto Ordem(const TRegistro88SP05& r) {
        return std::make_tuple(r.DataEntrada, r.NumeroNF, r.SerieNF, r.CNPJ);
    }
};

// Register 88C (GAM-57): items with substitution tax.
struct TRegistro88CGam {
    QString CNPJ;            // 14
    QString Modelo;          // 2
    QString Serie;           // 3
    QString SubSerie;        // 2
    QString Numero;          // 6
    QString CFOP;            // 4
    QString Item;            // 3
    QString CodProd;         // 14
    double Quantidade = 0;
    double BaseSubst = 0;
    double IcmsStRepassar = 0;
    double IcmsStComplementar = 0;
    QString Brancos;         // 28

    static auto Ordem(const TRegistro88CGam& r) {
        return std::make_tuple(r.CNPJ, r.Modelo, r.Serie, r.Numero, r.CodProd);
    }
};

// Register 88D (GAM-57): documents.
struct TRegistro88DGam {
    QString CNPJ;            // 14
    QString Modelo;          // 2
    QString Serie;           // 3
    QString SubSerie;        // 2
    QString Numero;          // 6
    QString CFOP;            // 4
    QString IE;              // 14
    QString UF;              // 2
    QString DataEmissao;     // 8
    QString DataEntrada;     // 8
    QString Brancos;         // 61

    static auto Ordem(const TRegistro88DGam& r) {
        return std::make_tuple(r.CNPJ, r.Modelo, r.Serie, r.Numero, r.CFOP);
    }
};

// Register 88E (GAM-57): product codes.
struct TRegistro88EGam {
    QString CNPJ;            // 14
    QString IE;              // 14
    QString CodProd;         // 14
    QString CodSef;          // 14
    QString Brancos;         // 67

    static auto Ordem(const TRegistro88EGam& r) { return std::make_tuple(r.CodProd); }
};

// Register 88Q (GAM-57): stock.
struct TRegistro88QGam {
    QString DataEstoque;     // 8
    QString CodProd;         // 14
    double Quantidade = 0;
    double VlrTotal = 0;
    QString CodPosse;        // 1
    QString Brancos;         // 74

    static auto Ordem(const TRegistro88QGam& r) { return std::make_tuple(r.DataEstoque, r.CodProd); }
};

// Register 88EAN: product bar codes.
struct TRegistro88EAN {
    QString CNPJ;            // 14 (not written)
    QString Versao;          // 2
    QString CodigoProd;      // 14
    QString Descricao;       // 53
    QString Unidade;         // 6
    QString CodigoBarras;    // 14
    QString Brancos;         // 32

    static auto Ordem(const TRegistro88EAN& r) { return std::make_tuple(r.CodigoProd); }
};

// Registers 88SME and 88SMS: month without incoming or outgoing movement.
struct TRegistro88SM {
    QString CNPJ;            // 14
    QString Mensagem;        // 34
    QString Brancos;         // 73

    static auto Ordem(const TRegistro88SM& r) { return std::make_tuple(r.CNPJ); }
};

// Register 88DV: products returned or exchanged (every field text 20).
struct TRegistro88DV {
    QString Dt_Emissao;
    QString Serie;
    QString NumNf;
    QString Cupom;
    QString Dt_Movimento;
    QString Item;
    QString CodProd;
    QString Quantidade;
    QString COO;
    QString Dt_GerencialDV;
    QString NumSerie;
    QString CGCCPF;
    QString PrecoUnit;
    QString VlrBaseICMS;
    QString VlrICMS;

    static auto Ordem(const TRegistro88DV& r) { return std::make_tuple(r.NumNf); }
};

// Register 88STES: substitution-tax stock at a date (order of addition).
struct TRegistro88STES {
    QString Cnpj;            // 20
    QString Datainventario;  // 10, "dd/mm/yyyy"
    QString codprod;         // 14
    double Quantidade = 0;
    double ValorIcmsSt = 0;
    double ValoricmsOp = 0;

    static auto Ordem(const TRegistro88STES&) { return std::tuple<>(); }
    static auto Localiza(const TRegistro88STES& r) { return std::make_tuple(r.codprod); }
};

// Register 88STITNF: items of incoming documents with substitution tax
// (order of addition).
struct TRegistro88STITNF {
    QString Cnpj;            // 14
    QString Modelo;          // 2
    QString Serie;           // 3
    QString Numnf;           // 6
    QString Cfop;            // 4
    QString CST;             // 3
    double Numeroitem = 0;
    QString DataEntrada;     // 10, "dd/mm/yyyy"
    QString CodProd;         // 14
    double Quantidade = 0;
    double ValorProduto = 0;
    double Valordesc = 0;
    double BaseIcmsOP = 0;
    double BaseicmsSt = 0;
    QString AliqIcmsSt;      // 4
    QString AliqIcmsOp;      // 4
    double Valoripi = 0;

    static auto Ordem(const TRegistro88STITNF&) { return std::tuple<>(); }
};

// Partners and documents of the XML side file for the Tron accounting product.
struct TRegistroTron {
    QString EmitentesDestinatar;  // 10
    QString InsEmp;          // 20
    QString Descricao;       // 80
    QString Endereco;        // 150
    QString Bairro;          // 60
    QString Cidade;          // 80
    QString UF;              // 2
    QString Fone;            // 20
    QString Fax;             // 20
    QString InsEst;          // 30
    QString Especie;         // 3
    QString Serie;           // 20
    QString Numero;          // 20
    QString Tipo;            // 1
    QString CEP;             // 20

    static auto Ordem(const TRegistroTron& r) { return std::make_tuple(r.EmitentesDestinatar, r.Numero, r.Serie); }
};

using TTabela50 = TTabelaRegistro<TRegistro50, &TRegistro50::Ordem>;
using TTabela51 = TTabelaRegistro<TRegistro51, &TRegistro51::Ordem>;
using TTabela53 = TTabelaRegistro<TRegistro53, &TRegistro53::Ordem, &TRegistro53::Localiza>;
using TTabela54 = TTabelaRegistro<TRegistro54, &TRegistro54::Ordem, &TRegistro54::Localiza>;
using TTabela55 = TTabelaRegistro<TRegistro55, &TRegistro55::Ordem>;
using TTabela60M = TTabelaRegistro<TRegistro60M, &TRegistro60M::Ordem>;
using TTabela60A = TTabelaRegistro<TRegistro60A, &TRegistro60A::Ordem>;
using TTabela60D = TTabelaRegistro<TRegistro60D, &TRegistro60D::Ordem>;
using TTabela60I = TTabelaRegistro<TRegistro60I, &TRegistro60I::Ordem>;
using TTabela60R = TTabelaRegistro<TRegistro60R, &TRegistro60R::Ordem>;
using TTabela61 = TTabelaRegistro<TRegistro61, &TRegistro61::Ordem>;
using TTabela61R = TTabelaRegistro<TRegistro61R, &TRegistro61R::Ordem>;
using TTabela70 = TTabelaRegistro<TRegistro70, &TRegistro70::Ordem>;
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
