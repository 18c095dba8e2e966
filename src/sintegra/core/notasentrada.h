#pragma once
// The incoming-invoice stage (internal to the SINTEGRA core): the invoice
// header and item rows as read, the values an invoice's items share, and the
// worker that turns the invoices of one run into register lines. The stage,
// TDMSintegra::GeraNotasEntrada, creates one worker per run:
//
//   etapanotasentrada.cpp       the stage, the invoice routine, the header
//                               route and the freight and charges pass
//   itensnotaentrada.cpp        the item route
//   substituicaoentrada.cpp     the substitution tax of an item
//
// Values are those of the rows, as stored; the register rows are filled with
// them through the accumulators.

#include "sintegra/core/arquivolinhas.h"
#include "sintegra/core/codigo.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TDMSintegra;
namespace firebird {
class TLeitor;
}
namespace sintegra {
class TProdutosCadastro;
}

// A header row of either pair of tables (goods NFENTRC, materials NFENTRCMAT).
struct TCabecalhoNotaEntrada {
    TCodigo CodEmpresa, NumeroNf, Serie, CodFornec;
    QDate Dt_Entrada, Dt_Emissao;
    double FreteNF = 0, TotalNf = 0, BaseICM = 0, TotalICM = 0, IsentoICM = 0, OutrasICM = 0;
    double DescPerc = 0, DescVlrNf = 0, BaseIcmFreteNf = 0, AliqICMFreteNF = 0;
    double EncNaoTribut = 0, Encargos = 0, AliqIcmsEncargos = 0, BaseIcmsSt = 0, ICMSubstit = 0;
    double TotalIpi = 0, IsentoIPI = 0, OutrasIPI = 0, EncForaNF = 0;
    double IcmsStRepassar = 0, IcmsStComplementar = 0, IPIENCARGOS = 0;
    TCodigo Modelo;
    TCodigo NOP;             // up to four CFOPs at positions 1-4, 6-9, 11-14, 16-19
    TCodigo ObslivroFiscal, EspecieNf, DescontoAbateIcms, CodOper, ciffob, NumeroNfOriginal;
    // Of the operation (CDOPERC).
    TCodigo GeraLivros, TpOperacao, DescontoReduzBaseIPI, GeraLivroIPI, IpiIncideFrete, DevVenda;
    // Of the supplier (FORNECE) and its city.
    TCodigo CGCCPF, Estado, InscEst, CEP, Nome, Endereco, Bairro, Fone, Fax, Cidade;
    bool CidadeNula = false;
    TCodigo NomeTabela;      // "NFENTRC" or "NFENTRCMAT"
    int ImpostosCalculado = 0;
    TCodigo NfeImp;
    int FreteIncideICMS = -1;      // -1: the operation decides
    int EncargosIncidemICMS = -1;  // -1: the operation decides
    TCodigo abateicmsdesonerado;

    bool Materiais() const { return NomeTabela == QLatin1String("NFENTRCMAT"); }
};

// An item row of either pair (materials carry constants where they have no
// column).
struct TItemNotaEntrada {
    TCodigo CodProd, CodGrade, ID_ITEM;
    double Quantidade = 0, Total = 0, DescVlr = 0, BaseICM = 0, AliqICM = 0, AliqIPI = 0, PrecoNF = 0;
    TCodigo CFOP, CodTribut, CodCSOSN, TipoFisc;
    double LucroSubstrib = 0, BaseST = 0, ValorSubstrib = 0, LucroSubstribProduto = 0;
    TCodigo Substrib, SubstribProduto, IsentoOutras;
    double ValorStForaNF = 0;
    TCodigo NAOGERACREDITOICMS;
    double FRETE = 0, BaseStValor = 0, vlricms = 0, vlrbaseipi = 0, VLRBASEICMS = 0, VLRIPI = 0;
    double vlrrateioencargos = 0, VLRICMSDESONERADO = 0;
    int FATURAMENTODIRETOVEICULOS = 0;
    double VALORFCPST = 0, VLRRATEIODESC = 0;
};

// The invoice being gathered: its header and what every line of it shares.
struct TNotaEntrada {
    TCabecalhoNotaEntrada c;
    std::vector<TItemNotaEntrada> Itens;
    QString CNPJ;            // separators removed
    QString IE;              // blanks and separators removed
    QString UF;
    qint64 Numero = 0;       // the last six characters of the number
    QString NumeroTexto;     // the same, zero-filled to 6 (for the warnings)
    qint64 NumeroOriginal = 0;   // the supplier's own number, 0 for none
    QString Modelo;          // two digits, "01" when blank
    QString Serie;
    QString CFOP;            // the CFOP last set
    QString CFOPCabecalho;   // the header's, before its state correction
    QString Origem;          // "Produto" or "Materiais"
    // CNPJ, IE, UF, Modelo and Serie as codes, made once for the invoice's
    // register rows.
    TCodigo CodigoCNPJ, CodigoIE, CodigoUF, CodigoModelo, CodigoSerie;
    double Aliquota = 0;     // the ICMS rate last set, in percent
    // Taken by its totals (the header route): the values of its register 50
    // line.
    bool PeloCabecalho = false;
    double TotalCabecalho = 0, BaseCabecalho = 0, IpiCabecalho = 0;
    double BaseSTCabecalho = 0, ValorSTCabecalho = 0;   // of its register 53 line
    // Sums over the items.
    double T = 0, D = 0, Tst = 0;
    bool STPeloProduto = false;   // ST items flagged by the product, not the item
    int ContadorItens = 0;
    QSet<QString> ChavesST;       // items whose outside ST amount was taken
    // What each item's register 50 line carries of the ICMS (item route, in
    // the items' order): its base, and whether its ICMS is the one the item
    // keeps (VLRICMS) rather than one worked out on that base.
    struct TIcmsDoItem {
        double Base = 0;
        bool IcmsGuardado = false;
    };
    std::vector<TIcmsDoItem> IcmsDosItens;

    // The header's CFOPs (0 to 3), trimmed.
    QStringView CfopCabecalho(int indice) const;
    bool ItemST(const TItemNotaEntrada& item) const;
};

// A register row of a received invoice (50, 51, 53, 54) given with its CFOP
// and values, completed with the document's fields that the row has, the
// same in every row of the invoice: the supplier's CNPJ, state registration
// and state, the model, series, number and the supplier's own number, the
// entry date as the document's date, issuer "T" (a third party) and
// situation "N".
template <class R>
R DaNota(R linha, const TNotaEntrada& nota, const QDate& entrada) {
    static const TCodigo terceiro(QStringLiteral("T")), normal(QStringLiteral("N"));
    linha.CNPJ = nota.CodigoCNPJ;
    if constexpr (requires { linha.Inscricao; }) linha.Inscricao = nota.CodigoIE;
    if constexpr (requires { linha.DataEmissao; }) linha.DataEmissao = entrada;
    if constexpr (requires { linha.UF; }) linha.UF = nota.CodigoUF;
    if constexpr (requires { linha.Modelo; }) linha.Modelo = nota.CodigoModelo;
    linha.Serie = nota.CodigoSerie;
    linha.Numero = nota.Numero;
    if constexpr (requires { linha.Emitente; }) linha.Emitente = terceiro;
    if constexpr (requires { linha.Situacao; }) linha.Situacao = normal;
    linha.NumeroOriginal = nota.NumeroOriginal;
    return linha;
}

// The values one item forms on its way to its register lines.
struct TValoresItem {
    double s = 0;   // share of the invoice
    double g = 0;   // gross value
    double n = 0;   // net value
    double d = 0;   // discount
    double b = 0;   // base share (percent)
    double B = 0;   // ICMS base
    double i = 0;   // ICMS amount
    double bi = 0;  // IPI base
    double p = 0;   // IPI amount
    double o = 0;   // sent to the other values ahead of the split
    double v = 0;   // accounting value
    double S = 0, A = 0;    // ST base and amount on the invoice
    double So = 0, Ao = 0;  // ST base and amount paid outside the invoice
    double e = 0, ot = 0;   // exempt and other ICMS values
    double Aliquota = 0;    // ICMS rate, percent
};

class TNotasEntrada {
public:
    explicit TNotasEntrada(TDMSintegra& dm);

    // Reads and processes the invoices of one pair of tables.
    void ProcessaNotasEntrada(bool materiais);

    // Item route and its parts.
    void ProcessaItens(TNotaEntrada& nota);
    static double CalculaValorLiquidoItem(const TNotaEntrada& nota, const TItemNotaEntrada& item);
    static bool DescontoAbateBaseICMS(const TCabecalhoNotaEntrada& c);
    // Substitution tax of the item, on the invoice (foraDaNota false: may
    // raise the accounting value and change the share) or paid outside it.
    void CalculaSTItem(TNotaEntrada& nota, const TItemNotaEntrada& item, TValoresItem& x, bool foraDaNota,
                       double& base, double& valor);

    // Whether the invoice's freight bears ICMS (the invoice's own mark, or
    // the operation's when it has none).
    bool FreteIncideICMS(const TCabecalhoNotaEntrada& c);
    // Whether the invoice's charges bear ICMS.
    bool EncargosIncidemICMS(const TCabecalhoNotaEntrada& c);
    // The item's CFOP, checked against the header and the supplier's state.
    QString CfopItem(TNotaEntrada& nota, const TItemNotaEntrada& item);
    // A rate in percent kept to the hundredths of a percent that the file
    // holds, so that equal rates fold into one line.
    static double Taxa(double percentual);

private:
    void leProdutosECsts();
    bool m_produtosECstsLidos = false;
    const sintegra::TProdutosCadastro* m_produtosDaEntrada = nullptr;  // by code without trailing blanks
    QHash<QString, QString> m_cstsDaEntrada;                // ISENTOOUTRAS by code

    struct TOperacao {
        QString FreteIncideICMS;
        QString OutrasDespesasTributadas;
    };
    // An item as it waits in the file of the period's items, with its
    // ID_ITEM, by which the invoice lists its items (null first).
    struct TItemEntradaGuardado {
        TItemNotaEntrada Item;
        qint64 IdItem = 0;
        bool TemIdItem = false;
    };
    // The items of an invoice of the period (consecutive records of the
    // file, in the order read) and their sums.
    struct TItensNotaLidos {
        struct TTrecho {
            std::uint32_t Primeiro = 0, Quantidade = 0;
        };
        std::vector<TTrecho> Trechos;
        double T = 0;             // gross value of the items
        double SomaDescVlr = 0;   // their discounts in value
        double SomaDescPerc = 0;  // and in percent
        double TstItem = 0;       // gross value of the items marked ST
        double TstProduto = 0;    // of those whose product is marked ST
    };
    // The substitution tax paid outside the invoice for one of its products.
    struct TSTForaDaNota {
        double Lucro = 0;
        double PercentualBase = 0;
    };

    std::vector<TCabecalhoNotaEntrada> leCabecalhos(bool materiais);
    void leItensDoPeriodo(bool materiais);
    void leValoresSTForaDaNota();
    // The first row of NFENTRIICMSST for the product of the invoice; none
    // when it has none.
    const TSTForaDaNota* STForaDaNota(const TCabecalhoNotaEntrada& c, const QString& codProd);
    void leItens(TNotaEntrada& nota);
    void preparaNota(TNotaEntrada& nota);
    void rotaCabecalho(TNotaEntrada& nota);
    void fechamento(TNotaEntrada& nota);
    bool rotaDoCabecalho(const TNotaEntrada& nota) const;
    const TOperacao& operacao(const QString& codOper);
    QSqlDatabase conexao(bool materiais) const;
    firebird::TLeitor& leitor(bool materiais) const;

    TDMSintegra& m_dm;
    QString m_regimeTributario;
    QString m_ipiSempreOutras;
    bool m_ativoPeloCabecalho = false;
    bool m_fretePorContaDoDestinatario = false;
    bool m_temFreteIncideICMS = false;
    bool m_temEncargosIncidemICMS = false;
    bool m_operacoesLidas = false;
    QHash<qint64, TOperacao> m_operacoes;
    // The items of the period's invoices of the pair being processed, by
    // invoice: their sums here, the items themselves in a temporary file of
    // the run, read back an invoice at a time.
    QHash<QString, TItensNotaLidos> m_itens;
    std::unique_ptr<TArquivoLinhas> m_arquivoItens;
    bool m_itensDeMateriais = false;                  // of the materials' pair: listed as read
    std::vector<TItemEntradaGuardado> m_itensDaNota;  // an invoice's items as read back
    // NFENTRIICMSST, read once per run: the first row of each product of an
    // invoice, and the greatest amount of each of its items.
    bool m_stForaDaNotaLido = false;
    QHash<QString, TSTForaDaNota> m_stForaDaNotaProduto;
    QHash<QString, double> m_valorSTForaDaNotaItem;
};
