#pragma once
// The SINTEGRA data module: gathers a branch's fiscal data for one period
// into one in-memory table per register, which the register writers then
// write to the file in each table's order.
//
// Its state comes in groups, each declared once: the register tables
// (TTabelasSintegra, with the one list of them), the branch header
// (TCabecalhoSintegra), the options of the run (TOpcoesGeracao, set by
// GeraRegistros), and the divergence list. The members keep the names the
// stages and writers use (dm.Tipo50, dm.UFEmpresa, dm.GeraSAPI ...).
//
// GeraRegistros empties the tables, reads the branch header and runs the
// gathering stages of the ordered list in etapasgeracao.cpp, each defined in
// a file of its own. The stages add lines through the accumulators
// (AdicionaRegistro50 ...). Progress goes to an IProgressoSintegra; the core
// shows no window. Main thread only; one run at a time.

#include "sintegra/core/andamento.h"
#include "sintegra/core/cadastrossintegra.h"
#include "sintegra/core/divergencias.h"
#include "sintegra/core/ecf.h"
#include "sintegra/core/interfacessintegra.h"
#include "sintegra/core/opcoesgeracao.h"
#include "sintegra/core/tabelassintegra.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace firebird {
class TLeitor;
}

// The branch header, read from the logged branch's FILIAIS row at the start
// of every run. Values as stored (trimmed); the writers format them.
struct TCabecalhoSintegra {
    QSqlRecord Filiais;          // the branch row (fields with null values when none)
    QString CNPJEmpresa;         // CGC
    QString InscEstEmpresa;      // InscEst
    QString RazaoSocialEmpresa;  // RazaoSocial
    QString CabNomeEmpresa;      // NomeEmpresa
    QString CidadeEmpresa;       // name of the city of CodCidade
    QString UFEmpresa;           // Estado
    QString EnderecoEmpresa;
    QString BairroEmpresa;
    QString CepEmpresa;
    bool UsarIPI = false;
};

// Stock of a product (in its unit) and its unit cost at the end of a day.
struct EstoqueCusto {
    double Quantidade = 0;
    double Custo = 0;
};

class TDMSintegra : public TTabelasSintegra, public TCabecalhoSintegra, public TOpcoesGeracao {
public:
    // Opens the parameter rows (ParaLiv on cnVeltraxLocal; ParaFat, ParaNf
    // and ParaNfce on cnVeltrax); a database error is raised. codEmpresa is
    // the branch; a null text reads CodEmpresaLogada at every run.
    TDMSintegra(const QSqlDatabase& cnVeltrax, const QSqlDatabase& cnVeltraxLocal,
                const QString& codEmpresa = QString());
    // The main window's connections and the logged branch.
    TDMSintegra();
    ~TDMSintegra();
    TDMSintegra(const TDMSintegra&) = delete;
    TDMSintegra& operator=(const TDMSintegra&) = delete;

    // Empties every register table (and the run's lookup caches).
    void LimpaTabelas();
    // Reads ParaLiv again (after the SINTEGRA settings window saved it).
    void RecarregaParaLiv();

    // ---- Parameter rows, read at creation (ParaLiv also on RecarregaParaLiv) ----
    QSqlRecord ParaLiv;   // every column of PARALIV
    QSqlRecord ParaFat;   // AvisarNOPErro, TipoControleSubst, SolicitaMargemST, SOMARFRETECIFTOTALNF, ICMSBASEREDUZIDA
    QSqlRecord ParaNf;    // SOMARFRETECIFTOTALNF, ConsideraDescontoIPI, DescAbateIcms
    QSqlRecord ParaNfce;  // DESCABATEICMS

    // ---- Run state ----
    int CodigoLayout = 3;        // 1 up to 2002, 2 in 2003, 3 after

    // ---- The run ----
    // Gathers the period. False when a check of the run stopped it
    // (MotivoInterrupcao says why): the tables are incomplete and no file
    // may be written from them. Errors are raised; a call during a run is
    // refused.
    // dialogo shows what a stage must tell the user at once (none: nothing
    // is shown).
    [[nodiscard]] bool GeraRegistros(const TOpcoesGeracao& opcoes, IProgressoSintegra* progresso = nullptr,
                                     IDialogoSintegra* dialogo = nullptr);
    bool EmExecucao() const;
    const QString& MotivoInterrupcao() const;

    // The divergence list of the run: the gathering's warnings, then what the
    // writers reported.
    TDivergenciasSintegra Divergencias;
    const QStringList& Mensagens() const { return Divergencias.Lista(); }
    // A warning about the data: listed when MostraMensagens is set.
    void AdicionaMensagem(const QString& texto);

    // The branch row (fields with null values when the branch has none).
    QSqlRecord LeFilial() const;
    // Empty when the branch has its FILIAIS row; else the message that
    // refuses a generation (without the row the header would go out with no
    // CNPJ, name or state).
    QString VerificaFilial() const;
    // Layout code of the file by the period's end: 1 up to 31/12/2002, 2 in
    // 2003, 3 after.
    static int CodigoLayoutDe(const QDate& dataFinal);
    // Sales of the branch's fiscal printers in the period (not cancelled)
    // whose printer has no serial number in PDVFISC.
    int VendasECFSemSerie(const QDate& inicio, const QDate& fim);
    // Whether the branch generates the registers of the Minas Gerais ST
    // decree: a branch in "MG" whose PARADIVEMP row GERADECRETO47547 is set
    // to a value other than 0, or left empty (DecretoMGMarcado).
    bool GeraDecretoMG() const;
    // False when the branch has Z-reductions of the period without their
    // counter; MotivoInterrupcao then lists the days.
    bool VerificaCRZZerado(const QString& dataIni, const QString& dataFim);

    // ---- Accumulators ----
    // The register rules of each are in acumuladores.cpp. Rows come with
    // their values as they are (dates, numbers, codes as stored).
    void AdicionaRegistro50(const TRegistro50& documento);
    void AdicionaRegistro51(const TRegistro51& documento);
    void AdicionaRegistro53(const TRegistro53& documento);
    // origem: "Produto" or "Materiais".
    void AdicionaRegistro54(const TRegistro54& item, const QString& origem);
    // numero: the document's number, folded into the day's range.
    void AdicionaRegistro61(const TRegistro61& documento, qint64 numero);
    void AdicionaRegistro61R(const TRegistro61R& linha);
    // The first bill of an issuer with a date, model, series and number
    // wins; other issuers' bills with the same date and number are kept.
    void AdicionaRegistro70(const TRegistro70& linha);
    // One line per bill and invoice (bill date, number and series, invoice
    // number and series); the first wins.
    void AdicionaRegistro71(const TRegistro71& linha);
    void AdicionaRegistro74(const QDate& dataInventario, const QString& codProd, const QString& origem,
                            double quantidade, double preco);
    // Register 75 takes the product or material from the run's registration
    // tables (Cadastros).
    void AdicionaRegistro75(TCodigo codProd, const QString& origem);
    void AdicionaRegistro88CGam(const TRegistro88CGam& linha);
    void AdicionaRegistro88DGam(const TRegistro88DGam& linha);
    void AdicionaRegistro88EGam(const TRegistro88EGam& linha);
    void AdicionaRegistro88SP03(const TRegistro88SP03& documento);
    void AdicionaRegistro88SP04(const TRegistro88SP04& documento);
    void AdicionaRegistro88SP05(const TRegistro88SP05& documento);
    // Appended as given (no rounding, no folding).
    void AdicionaRegistro88STITNF(const TRegistro88STITNF& item);
    // A partner and one of its documents for the XML side file (tron.cpp),
    // appended only when gera is set (the stages pass GeraIntegTron).
    void AdicionaTron(const TRegistroTron& documento, bool gera);
    static QDate UltimoDiaMes(const QDate& data);

    // ---- Stages (each in its own file; run order in etapasgeracao.cpp) ----
    void GeraRegistro55();                     // GNRE payments
    void VerificaEncerramentosECF();           // printers that closed receipts and are not registered
    void GeraRegistros60();                    // fiscal-printer registers 60 (and their 75 lines)
    void GeraNotasSaida();                     // issued invoices (etapanotassaida.cpp)
    void VerificaSequenciaNotas();             // gaps in the issued invoice numbers
    void VerificaCTeInutilizados();            // voided CT-e numbers (register 70)
    void VerificaCTe();                        // CT-e issued (registers 70 and 71)
    void VerificaInventario();                 // register 74 (products and materials)
    void VerificaInventarioSAPI();             // 88SP02
    void VerificaInventarioGAM();              // 88QGam
    void GeraNotasEntrada();                   // incoming invoices (etapanotasentrada.cpp)
    void GeraConhecimentosFrete();             // their freight bills (etapaconhecimentosfrete.cpp)
    void VerificaSemEntradas();                // 88SME (etapasemmovimento.cpp)
    void VerificaSemSaidas();                  // 88SMS (etapasemmovimento.cpp)
    void VerificaCodigoBarras();               // 88EAN
    void VerificaDevolucoes();                 // 88DV
    void VerificaEstoqueST();                  // 88STES and 88STITNF
    // 88STES and 88STITNF of the Minas Gerais decree; dataMudancaST: the
    // date of the change in taxation ("dd/mm/yyyy"), blank for the eve of
    // the period.
    void VerificaDecretoMG(const QString& dataMudancaST);

    // ---- Invoice utilities of the stages (utilitariosnotas.cpp) ----
    // The NF-e (a row of the outgoing invoice statement) does not show its
    // IPI: IPINFNaoDestaca "S", Modelo "55", and DevCmp "S" or TPOPERACAO "B".
    static bool IPINaoDestacado(const QSqlRecord& nota);
    // The CFOP of an invoice (numero, serie) corrected against its
    // partner's state uf: a CFOP of an operation within the state for a
    // partner outside it takes the first digit of one outside (1 to 2, 5 to
    // 6), and the reverse; a change is listed as a warning.
    [[nodiscard]] QString VerificaNaturezaEstado(const QString& cfop, const QString& uf, const QString& numero,
                                                 const QString& serie);
    // The products of the items of each of the branch's incoming invoices
    // named in notas (keys from ChaveNotaEntrada), in the order the
    // database gives them, read by their numbers some hundreds at a time;
    // the branch's other invoices are passed over. The position (from 1) of
    // a product's first item is then PosicaoNaNota of its invoice's list:
    // the number of items when it is not among them.
    QHash<QString, QStringList> ItensNotasEntrada(const QString& codEmpresa, const QSet<QString>& notas);
    static QString ChaveNotaEntrada(const QString& numeroNf, const QString& codFornec);
    static qint64 PosicaoNaNota(const QStringList& itens, const QString& codProd);
    // CodFornec of the supplier with that CNPJ or CPF, compared by its
    // digits (a CNPJ kept with its punctuation is the same CNPJ); empty when
    // none.
    QString CodigoFornecedorPorCNPJ(const QString& cnpj) const;
    // The number the supplier gave an incoming invoice (its NumeroNfOriginal,
    // read with the invoice) as the file writes invoice numbers: its last six
    // digits. 0 when it has none; one that is not a number is listed as a
    // divergence of the invoice (documento names it) and gives 0, so that the
    // invoice keeps its own number.
    qint64 NumeroNotaOriginal(const QString& numeroNfOriginal, const QString& documento);
    // Charges of the incoming invoice being gathered, per CFOP: LimpaCfop at
    // the start of each invoice, AcumulaCfop per charge.
    void LimpaCfop();
    void AcumulaCfop(const QString& cfop, const QString& cst, double valor);
    // The charges as one register 54 item 999 of the invoice, under the CFOP
    // that carries most of them.
    void GravaDespesasCfop(const QString& cnpj, const QString& modelo, const QString& serie, qint64 numero,
                           const QString& origem, qint64 numeroOriginal = 0);

    // ---- Outgoing invoice and product lookups (consultasnotassaida.cpp) ----
    // The period's invoices with their items, alternate recipients and
    // orders are read by TNotasSaidaPeriodo (etapanotassaida.h).
    // ParaNF.CalcBaseICMSImportacao (0 when null or when there is no row).
    int CalcBaseICMSImportacao();
    // ParaTlm.ICMSFreteEstado is "S".
    bool UsaICMSFreteEstado();
    // False when the invoice's IPI base exceeds its net value (the item's
    // discount not taken off the IPI base); see consultasnotassaida.cpp.
    bool BaseIPIConfere(const QSqlRecord& nota, const QSqlRecord& item) const;
    // The code itself, or "P00001" with a warning when PRODUTO has no such
    // product. Kept for the run.
    TCodigo VerificaProduto(TCodigo codProd);
    // The tax-office code of the product's fuel tank (Tanques.CodTabSef);
    // empty when none. Kept for the run.
    QString CodigoTabSef(const QString& codProd);
    // PRODUTO.AliqICMSReg00 of the product; 0 when none. Kept for the run.
    double AliquotaICMSProduto(const QString& codProd);
    // ESTADOS.Aliqicm of the state; 0 for a blank state or a null rate. Kept
    // for the run.
    double AliquotaICMSEstado(const QString& uf);
    // Warns when the CFOP of the invoice numero is blank, "/" aside
    // (verificacfopnota.cpp).
    void VerificaCFOPNota(const QString& cfop, const QString& numero);

    // ---- Stock and cost at a date (estoquenadata.cpp) ----
    // Stock and unit cost of every product of the branch at the end of the
    // day, by the inventory options of the run (PrecoInventario,
    // TipoCusto): the grades of CompProd, each at its last movement on or
    // before the day (latest day, then highest Sequencia), read in one
    // statement; a product that is not in it has stock 0 and cost 0. By
    // the product's code as CompProd has it.
    QHash<TCodigo, EstoqueCusto> CustoEstoqueFilial(const QDate& data);
    // The same at several dates, reading the movements once.
    std::vector<QHash<TCodigo, EstoqueCusto>> CustoEstoqueFilial(const std::vector<QDate>& datas);
    // Stock and average price after the last movement of grade codGrade of
    // every material of the branch, in one statement; materials without a
    // movement are not in it.
    QHash<QString, EstoqueCusto> EstoqueMateriaisFilial(const QDate& data, const QString& codGrade);
    // What the bar-code stage (88EAN) and the substitution-tax stock
    // (88STES) take from the branch's movements up to the period's end. The
    // movements are read once for the run: in the reading of the stock at a
    // date when that reading reaches the period's end, else on first call.
    struct TMovimentosPeriodo {
        // Codes moved in the period and up to its first day, by code
        // without trailing blanks, as the first movement names them.
        QHash<TCodigo, TCodigo> noPeriodo, ateOInicio;
        // Each product moved in the period (by code without trailing
        // blanks): its stock before its first movement of the period (the
        // earliest day, then the lowest Sequencia, then the lowest grade
        // code, then the movement read first) and the day of its last sale
        // to a customer (TipoAgente "C", TipoMov "51"; null when none).
        struct TProduto {
            QDate dia;
            qint64 sequencia = 0;
            TCodigo grade;
            double estoqueAnterior = 0;
            QDate ultimaSaida;
        };
        QHash<TCodigo, TProduto> produtos;
        // The period's sales to customers: day, document (without trailing
        // blanks) and product code as the movement gives them.
        struct TSaida {
            QDate dia;
            TCodigo documento;
            TCodigo codProd;
        };
        std::vector<TSaida> saidas;
    };
    const TMovimentosPeriodo& MovimentosPeriodo();

    // ---- Z-reductions (reducoesz.cpp) ----
    // Counter of the printer's Z-reduction of that day; 0 when there is none
    // or no serial number or date is given.
    int ContadorReducoes(const QString& numSerie, const QDate& data);
    // A printer's Z-reduction of a day (REDUCAOZ_C), as the fiscal-printer
    // stage reads it. During a run the period's are read once, the first
    // time one is asked for; a day outside the period is read on its own.
    struct TReducaoZDia {
        QString ContadorReducoes;
        int MapaResumo = 0;
        double TotalizadorGeral = 0;
        std::optional<double> VendaBruta;
    };
    // None when the printer has no Z-reduction that day.
    const TReducaoZDia* ReducaoZ(const QString& numSerie, const QDate& dia);
    // Adds 60M rows for the period's Z-reductions of the branch's printers
    // that have none yet.
    void Gera60MReducaoZ();
    bool Existe60M(const QString& numSerie, const QDate& data) const;
    // When the branch keeps the mapa-resumo (ParaLiv.EmiteMapaResumo "S")
    // and the printer's Z-reduction of that day has totalizers, the day's 60A
    // lines are those totalizers (added on the first call; true on every
    // call). False otherwise: the day's 60A lines come from its sales.
    bool MapaResumoReducaoZ(const QString& numSerie, const QDate& dia);

    // ---- Look-ups of the invoice stages ----
    // Internal ICMS rate of a state (Estados.Aliqicm); 0 for a blank state,
    // a state without a row or without a rate.
    double AliquotaInternaEstado(const QString& estado);

    // ---- Services for the stages ----
    QSqlDatabase CnVeltrax() const;
    QSqlDatabase CnVeltraxLocal() const;
    QString CodEmpresa() const;
    // Products, materials, states, tax codes and tanks, each read once per
    // run (cadastrossintegra.h).
    sintegra::TCadastrosSintegra& Cadastros();
    // The printers' days of closings in the period, by machine and day, read
    // once per run (the closings' check and the registers 60 both ask).
    const std::vector<sintegra::TDiaEncerramentos>& DiasEncerramentos();
    // The run's bulk readers (Firebird's own API): an attachment of their
    // own to the database of CnVeltrax / CnVeltraxLocal (one reader when
    // both name the same database), each reading in one read-only snapshot
    // transaction, so that the whole run reads one consistent state. Opened
    // on first use and closed when the run's tables are emptied
    // (LimpaTabelas) and at the end of the run.
    firebird::TLeitor& Leitor();
    firebird::TLeitor& LeitorLocal();
    // Statements the run's readers have run since the run began.
    qint64 ComandosLeitores() const;
    // Whether the table has the column (the catalogue is read again at the
    // start of every run).
    bool ExisteCampo(const QSqlDatabase& conexao, const QString& tabela, const QString& campo);
    // DataInicial / DataFinal as dates (a text that is no date raises).
    QDate DataInicialData() const;
    QDate DataFinalData() const;

    // Progress of the run (nothing is shown outside a run). Every stage that
    // walks rows follows the same protocol: IniciaProgresso with its text
    // and the row count, AvancaProgresso per row with its text and the row's
    // document, FinalizaProgresso at its end.
    TAndamento& Andamento();
    void MostraStatus(int painel, const QString& texto);
    void IniciaProgresso(const QString& texto, int total);
    void AvancaProgresso(const QString& texto, const QString& documento = QString());
    void FinalizaProgresso();

private:
    void entrega75(const TRegistro75& linha);

    // Connections, readers, progress and the lookups kept for a run
    // (dmsintegradados.h, seen only by the data module's own files).
    struct TDados;
    std::unique_ptr<TDados> m_dados;
};

// Codes in the order the database sorts them: trailing blanks do not
// count, a shorter code compares as if padded with blanks.
bool CodigoAntesNoBanco(QStringView a, QStringView b);

// The invoice number without surrounding blanks, reduced to its last six
// characters when longer.
QString NumeroNotaSeisDigitos(const QString& numero);
