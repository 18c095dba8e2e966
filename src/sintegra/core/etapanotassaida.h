#pragma once
// The outgoing invoice stage (internal to the SINTEGRA core): the invoice
// being gathered, shared by the walk over the invoices
// (etapanotassaida.cpp) and the work on their items
// (etapanotassaidaitens.cpp).

#include "data/infoimportacaonfe.h"
#include "sintegra/core/arquivolinhas.h"
#include "sintegra/core/codigo.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class TDMSintegra;

namespace sintegra {

// What an invoice takes from its operation (CDOPERC). Texts trimmed.
struct TOperacaoNotaSaida {
    TCodigo GeraLivros, TpOperacao, IpiSempreBaseIcm, GeraLivroIpi, GerarCreditoDebitoDeIpi, FreteIncideIcms,
        DevCmp, OutrasDespesasTributadas;
    double NotaComplementoDifal = 0;
    TCodigo IpiIncideFrete, IpiNfNaoDestaca;
};

// What an invoice takes from its customer (CLIENTE) and the customer's
// city. Texts trimmed, except those marked "as stored".
struct TClienteNotaSaida {
    TCodigo CgcCpf;             // as stored
    TCodigo Estado;             // as stored
    bool EstadoNulo = false;
    TCodigo EstadoEnt;
    TCodigo InscEst;            // as stored
    TCodigo Nome;               // as stored
    TCodigo PessoaFJ, Cidade;
    bool CidadeNula = false;
    TCodigo Endereco, Bairro, Cep, Fone, Fax;
};

// The invoice's own values: its row of the period's invoice statement,
// read by position once for the period, and what its order and
// complements add. Texts come as stored and trimmed, except those marked
// "as stored"; numbers with null as 0.
struct TDadosNotaSaida {
    TCodigo NumNf;              // as stored
    TCodigo Serie;              // as stored
    TCodigo ModeloNf;
    QDate Emissao;
    double Frete = 0, Seguro = 0, OutrasDespesas = 0, TotalIcmsSubstrib = 0, BaseIcm = 0, TotalIcm = 0,
           TotalIpi = 0;
    TCodigo Cancelado;
    double TotalNf = 0, DescontoPerc = 0, EncForaNf = 0, BaseIpi = 0;
    TCodigo TipoFrete;
    double BaseSubstrib = 0;
    TCodigo Nop, Nop2;          // as stored
    bool Nop2Nulo = false;
    TCodigo CodCliente;
    TCodigo CodPedido, TipoPedidoImportado, CodPedidoImportado;
    TCodigo Modelo;             // "55" when the invoice has an NF-e complement, else "01"
    TCodigo Denegada, SerieArquivoEletronico, StatusNfce;
    double NfseValida = 0;
    TCodigo Status;
};

// The invoice's header as the work on it reads it: its own values with
// its operation's and customer's.
struct TCabecalhoNotaSaida : TOperacaoNotaSaida, TClienteNotaSaida, TDadosNotaSaida {};

// An item of an outgoing invoice (NFSAIDI), with its product's standard
// unit price (PrecoUnidPadrao), its discount (TotDesc) and its gross value
// (Total) as the statement computes them. Texts trimmed; numbers with null
// as 0. Plain data: the period's items wait in a temporary file of the run.
struct TItemNotaSaida {
    TCodigo Serie;              // as stored
    TCodigo CodProd, Cfop, CodTribut, CodCsosn;
    bool CodProdNulo = false, CodTributNulo = false;
    double Quantidade = 0, PrecoUnit = 0, QtdeUnidPadrao = 0, PrecoUnidPadrao = 0, TotDesc = 0, Total = 0,
           TotalRateado = 0, AliqIcm = 0, BaseIcm = 0, DescontoVlr = 0, TotAcrescimo = 0, VlrRateioFrete = 0,
           AliqIpi = 0, ValorIpi = 0, IcmsDesonerado = 0, VlrIcmsDesonerado = 0, VlrIcmsStNDest = 0, VlrIpiNDest = 0,
           VlrIcms = 0, PercDiferim = 0, VlrIcmsSt = 0, VlrBaseIcmsSt = 0, PercBaseSubsTribSaida = 0,
           PercIcmsSubsTribSaida = 0, ValorFcpSt = 0;
};

// The alternate recipient of an invoice (COMPLNF), texts as stored.
struct TComplementoNotaSaida {
    QString Nome, CgcCpf, InscEst, Estado;
};

// The period's outgoing invoices of the branch and what belongs to them,
// each table read once, kept by invoice key (number and series as the
// database compares them: trailing blanks do not count). The items wait in
// a temporary file of the run (arquivolinhas.h), in the order read, with
// the stretches of each key in memory; an invoice's items are read back
// when asked, so that the period's items are never in memory together.
class TNotasSaidaPeriodo {
public:
    // Reads the headers (in number order, an invoice a join would repeat
    // kept once), their items, alternate recipients and fiscal-printer
    // orders, through the run's local reader.
    void Le(TDMSintegra& dm);

    // How many invoices, and the header of each in number order.
    std::size_t Quantidade() const { return m_notas.size(); }
    TCabecalhoNotaSaida Cabecalho(std::size_t i) const;
    // The invoice's alternate recipient; none when it has none.
    const TComplementoNotaSaida* Complemento(const QString& numNf, const QString& serie) const;
    // Whether the invoice belongs to an order of type "56": under its series
    // as it keeps it or in the suite's normal form ("1" or "01").
    bool PedidoImportacao(const QString& numNf, const QString& serie) const;
    // Whether the invoice has items under its series as stored.
    bool TemItens(const QString& numNf, const QString& serie) const;
    // The invoice's items in the database's order: under its series as it
    // keeps it or in the normal form, those of its own series when both
    // hold items. They are read back into one buffer of the object: valid
    // until the next call.
    std::vector<const TItemNotaSaida*> Itens(const QString& numNf, const QString& serie) const;
    // ICMS relieved on those items (0 when none).
    static double IcmsDesonerado(const std::vector<const TItemNotaSaida*>& itens);

    // The key of an invoice.
    static QString Chave(const QString& numNf, const QString& serie);

private:
    // The parts of Le, in its order.
    QHash<qint64, std::uint32_t> leOperacoes(TDMSintegra& dm);
    QHash<QString, std::uint32_t> leClientes(TDMSintegra& dm);
    // A header's position by its number and series as stored: the two
    // codes' numbers side by side.
    using TPosicaoNotas = QHash<std::uint64_t, qsizetype>;
    static std::uint64_t chavePosicao(TCodigo numNf, TCodigo serie) {
        return std::uint64_t{numNf.Numero()} << 32 | serie.Numero();
    }
    TPosicaoNotas leCabecalhos(TDMSintegra& dm, const QHash<qint64, std::uint32_t>& operacoes,
                               const QHash<QString, std::uint32_t>& clientes);
    void completaCabecalhos(TDMSintegra& dm, const TPosicaoNotas& posicao);
    void leItens(TDMSintegra& dm);
    void leComplementos(TDMSintegra& dm, const QSet<QString>& notas);
    void lePedidosImportacao(TDMSintegra& dm, const QSet<QString>& numeros);

    // Consecutive items of one key in the file: the key is the number's and
    // the series' codes, both without trailing blanks.
    struct TTrechoItens {
        std::uint64_t chave;
        std::uint32_t primeiro, quantidade;
    };
    static std::uint64_t chaveItens(TCodigo numero, TCodigo serie) {
        return (std::uint64_t{numero.Numero()} << 32) | serie.Numero();
    }
    static std::uint64_t chaveItens(const QString& numNf, const QString& serie);
    // The stretches of a key, in the file's order.
    std::pair<const TTrechoItens*, const TTrechoItens*> trechos(std::uint64_t chave) const;

    // An invoice keeps its own values; its operation and customer, shared by
    // many, are kept once.
    struct TNotaGuardada {
        TDadosNotaSaida dados;
        std::uint32_t operacao, cliente;  // in m_operacoes, m_clientes
    };
    std::vector<TNotaGuardada> m_notas;
    std::vector<TOperacaoNotaSaida> m_operacoes;
    std::vector<TClienteNotaSaida> m_clientes;
    std::unique_ptr<TArquivoLinhas> m_arquivoItens;    // none until items are read
    std::vector<TTrechoItens> m_trechosItens;          // by key; a key's stretches in the file's order
    mutable std::vector<TItemNotaSaida> m_itensLidos;  // what Itens gave last
    QHash<QString, TComplementoNotaSaida> m_complementos;
    QSet<QString> m_pedidosImportacao;
};

// The invoice's IPI base check (see TDMSintegra::BaseIPIConfere), for the
// item's discount.
bool BaseIPIConfere(const TDMSintegra& dm, const TCabecalhoNotaSaida& c, double totDesc);
// The NF-e does not show its IPI (see TDMSintegra::IPINaoDestacado).
bool IPINaoDestacado(const TCabecalhoNotaSaida& c);

// Settings of the run that the work on each invoice asks, read once by the
// stage (a setting is "S" when marked).
struct TParametrosNotaSaida {
    bool BaseImportacao = false;      // ParaNF.CalcBaseICMSImportacao = 1
    bool FreteEstado = false;         // ParaTlm.ICMSFreteEstado = "S"
    bool AvisaNop = false;            // PARAFAT.AVISARNOPERRO
    bool DescAbateIcmsNfce = false;   // PARANFCE.DESCABATEICMS
    bool DescAbateIcmsNf = false;     // PARANF.DESCABATEICMS
    bool SomaFreteCif = false;        // PARANF.SOMARFRETECIFTOTALNF
    bool RegimeSimples = false;       // FILIAIS.REGIMETRIBUTARIO
    bool ValorContabilECF = false;    // PARALIV.VLRCONTABILNFIMPORTADAECF
    QString SerieSintegra;            // FILIAIS.SERIESINTEGRA, trimmed
    QString SerieSintegraD;           // FILIAIS.SERIESINTEGRAD, trimmed
};

// The invoice being gathered: its header row, the values taken from it
// once, and the working values of the line being made (the routes and the
// items leave them set for the complementary lines).
struct TNotaSaida {
    TNotaSaida(const TCabecalhoNotaSaida& c, const TParametrosNotaSaida& p) : C(c), P(p) {}
    const TCabecalhoNotaSaida& C;
    const TParametrosNotaSaida& P;
    QString NumNf;            // NUMNF as stored
    QString Serie;            // SERIE as stored
    QString Nop;              // the header's four CFOPs at 1, 6, 11 and 16
    QString Numero;           // the document number, 6 digits
    qint64 NumeroNf = 0;
    QDate Emissao;
    TCodigo CNPJ, IE, UF;     // the partner
    TCodigo Modelo;           // model code of the lines: "01" or "55"
    QString ModeloNf;         // MODELONF as stored, trimmed
    TCodigo SerieSintegra;
    QString SubSerie;
    TCodigo Situacao;
    bool CupomECF = false;          // issued for a sale already on a fiscal printer
    bool ComplementoDifal = false;  // makes no line at all
    double IcmsDesonerado = 0;      // relieved ICMS of the invoice
    std::vector<const TItemNotaSaida*> Itens;   // the invoice's items

    // The working values of the line being made.
    TCodigo CFOP;
    double Total = 0, Base = 0, Icms = 0, Isenta = 0, Outras = 0;
    double Aliquota = 0;            // percent, as the record writes it
    TCodigo CST;

    // The invoice's import declaration, read when first needed.
    std::unique_ptr<TInfoImportacaoNFE> Importacao;

    // The header CFOP of position 0 to 3.
    QString cfopCabecalho(int i) const { return Nop.mid(i * 5, 4); }
    // Lines of items (54) rather than of transport documents (70): models
    // other than "57" and "65", and a CFOP that is not of the x35 group.
    bool linhaDeItem() const {
        return ModeloNf != QLatin1String("57") && ModeloNf != QLatin1String("65") &&
               CFOP.mid(1, 2) != QLatin1String("35");
    }
};

// The rate as the record holds it: percent with two decimals, rounded as
// the four-digit rate field is ("1800" for 18).
double TaxaICMS(double aliquota);

// Register lines of the invoice, with its common keys and the given values.
void LinhaRegistro50(TDMSintegra& dm, const TNotaSaida& n, double total, double base, double icms, double isenta,
                     double outras, double aliquota);
void LinhaRegistro51(TDMSintegra& dm, const TNotaSaida& n, double total, double ipi, double isenta, double outras,
                     double baseIPI, double aliquotaIPI);
void LinhaRegistro53(TDMSintegra& dm, const TNotaSaida& n, double baseST, double valorST);
void LinhaRegistro54(TDMSintegra& dm, const TNotaSaida& n, const QString& cst, qint64 item, TCodigo codProd,
                     double quantidade, double total, double desconto, double base, double baseST, double ipi,
                     double aliquota);
void LinhaRegistro70(TDMSintegra& dm, const TNotaSaida& n, double total, double base, double icms, double isenta,
                     double outras);

// Lists the invoice (in the warnings) when the first digit of its CFOP does
// not match where its partner is: 1 or 5 inside the branch's state, 2 or 6
// in another state, 3 or 7 abroad ("EX"). The CFOP is kept as the invoice
// has it.
void ConfereCfopComEstado(TDMSintegra& dm, const TNotaSaida& n);

// The items of an invoice on the item route (registers 50, 51, 53, 54, 70,
// 88SP03 and the GAM lines) and on the consumer route (register 61R).
void ItensNotaSaida(TDMSintegra& dm, TNotaSaida& n);
void ItensConsumidorNotaSaida(TDMSintegra& dm, TNotaSaida& n);

}  // namespace sintegra
