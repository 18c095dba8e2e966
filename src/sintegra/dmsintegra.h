#pragma once
// The SINTEGRA data module: gathers a branch's fiscal data for one period
// into one in-memory table per register, which the generation window then
// writes to the file in each table's order. It holds the run's options, the
// branch header and the list of warnings (the divergence list).
//
// The gathering entry GeraRegistros empties the tables, reads the branch
// header and runs the stages in a fixed order. The stages add lines through
// the accumulators (AdicionaRegistro50 ...). Stages that live in their own
// source files are virtual members declared here.
//
// Progress goes to an IProgressoSintegra; message boxes go through
// TMessageUtil. Main thread only; one run at a time.

#include "sintegra/progressosintegra.h"
#include "sintegra/registros.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStringList>
#include <memory>

class QSqlQuery;

// The options of one run, as the generation window passes them.
struct TOpcoesGeracao {
    QString DataIni;             // "dd/mm/yyyy"
    QString DataFim;
    QString DataEstoque;         // stock date of the inventory
    QString DtInventarioSapi;
    bool ckECF = false;          // fiscal printers: 60M, 60A, 60D, 60I, 60R, 75
    bool ckNfSaidC = false;      // issued invoices: 50, 51, 53, 54, 61, 61R, 70, 71, 88EGam
    bool ckNfEntrC = false;      // received invoices: 50, 51, 54, 70, 88SP03, 88SP04, 88EGam
    bool GeraInventario = false; // register 74
    bool CkSAPI = false;
    bool CkSAPIEst = false;      // 88SP02
    bool CkGam = false;          // 88QGam
    bool GeraRestituicaoST = false;  // passed by the window; no stage reads it
    bool GNRE = false;           // register 55
    bool ckAjustar = false;      // adjust cent differences
    bool Reg60d = false;
    bool Reg60I = false;
    bool MostraMensagens = false;
    int EstAtualOuEmData = 0;    // 0 "Atual", 1 "Em uma determinada data"
    int rgPrecoInventario = 0;   // 0 "Médio", 1 "Custo"
    int rgCusto = 0;             // 0 "Atual", 1 "Do Dia"
    bool reg88SME = false;
    bool reg88SMS = false;
    bool reg88EAN = false;
    bool reg88DV = false;
    bool reg88STETSTITNF = false;
    bool CkSerieUEmBranco = false;
    bool ConverterUnidadeNF = false;
    bool chkCodBarra = false;    // manufacturer's reference as bar code
    bool GeraDecreto47547 = false;
    QString dataMudancaST;
};

class TDMSintegra {
public:
    // Opens the parameter rows (ParaLiv on cnVeltraxLocal; ParaFat, ParaNf
    // and ParaNfce on cnVeltrax); a database error is raised. codEmpresa is
    // the branch; a null text reads CodEmpresaLogada at every run.
    TDMSintegra(const QSqlDatabase& cnVeltrax, const QSqlDatabase& cnVeltraxLocal,
                const QString& codEmpresa = QString());
    // The main window's connections and the logged branch.
    TDMSintegra();
    virtual ~TDMSintegra();
    TDMSintegra(const TDMSintegra&) = delete;
    TDMSintegra& operator=(const TDMSintegra&) = delete;

    // ---- Register tables (walked by the writers in their sort order) ----
    TTabela50 Tipo50;
    TTabela51 Tipo51;
    TTabela53 Tipo53;
    TTabela54 Tipo54;
    TTabela55 Tipo55;
    TTabela60M Tipo60M;
    TTabela60A Tipo60A;
    TTabela60D Tipo60D;
    TTabela60I Tipo60I;
    TTabela60R Tipo60R;
    TTabela61 Tipo61;
    TTabela61R Tipo61R;
    TTabela70 Tipo70;
    TTabela71 Tipo71;
    TTabela74 Tipo74;
    TTabela75 Tipo75;
    TTabela88SP02 Tipo88SP02;
    TTabela88SP03 Tipo88SP03;
    TTabela88SP04 Tipo88SP04;
    TTabela88SP05 Tipo88SP05;
    TTabela88CGam Tipo88CGam;
    TTabela88DGam Tipo88DGam;
    TTabela88EGam Tipo88EGam;
    TTabela88QGam Tipo88QGam;
    TTabela88STES Tipo88stes;
    TTabela88STITNF Tipo88stitnf;
    TTabela88EAN Tipo88EAN;
    TTabela88SM Tipo88SME;
    TTabela88SM Tipo88SMS;
    TTabela88DV Tipo88DV;
    TTabelaTron Tron;

    // Empties every register table (and the run's lookup caches).
    void LimpaTabelas();
    // Reads ParaLiv again (after the SINTEGRA settings window saved it).
    void RecarregaParaLiv();

    // ---- Parameter rows, read at creation (ParaLiv also on RecarregaParaLiv) ----
    QSqlRecord ParaLiv;   // every column of PARALIV
    QSqlRecord ParaFat;   // AvisarNOPErro, TipoControleSubst, SolicitaMargemST, SOMARFRETECIFTOTALNF, ICMSBASEREDUZIDA
    QSqlRecord ParaNf;    // SOMARFRETECIFTOTALNF, ConsideraDescontoIPI, DescAbateIcms
    QSqlRecord ParaNfce;  // DESCABATEICMS

    // ---- Branch header, filled by the run ----
    QSqlRecord Filiais;          // the branch row (fields with null values when none)
    QString CNPJEmpresa;         // 14, zero-filled
    QString InscEstEmpresa;      // 14
    QString RazaoSocialEmpresa;  // 35
    QString CabNomeEmpresa;      // 35
    QString CidadeEmpresa;       // 30
    QString UFEmpresa;           // 2
    QString EnderecoEmpresa;
    QString BairroEmpresa;
    QString CepEmpresa;
    bool UsarIPI = false;

    // ---- Run state (overwritten by every run) ----
    TOpcoesGeracao Opcoes;       // the options of the last run, as given
    bool MostraMensagens = false;
    QString DataInicial;         // "dd/mm/yyyy", both ends inclusive
    QString DataFinal;
    QString DataEstoque;
    QString DataInventarioSapi;
    int CodigoLayout = 3;        // 1 up to 2002, 2 in 2003, 3 after
    bool SerieUEmBranco = false;
    bool ConverterUnidadeNF = false;
    bool UsaRefFabricanteCodBarra = false;
    bool GeraSAPI = false;
    bool GeraGAM = false;
    bool AjustaCentavos = false;
    bool Gera60D = false;
    bool Gera60I = false;
    int EstAtualOuEmData = 0;
    int PrecoInventario = 0;
    int TipoCusto = 0;
    // Set by the window before a run.
    bool Gera60R = true;
    bool AjustaPreco60I = false;
    QString ConsideraProdDesativado = QStringLiteral("N");
    QString ConsideraNotasInutilizadas = QStringLiteral("N");
    // Work fields of the stages.
    QString CodigoAtual;
    QString NotaNumero, NotaSerie, NotaCFOP, NotaUF;

    // ---- The run ----
    // Gathers the period. False when the Z-reduction counter check stopped
    // the run (after its warning): the tables are incomplete and no file may
    // be written from them. Errors are raised; a call during a run is refused.
    [[nodiscard]] bool GeraRegistros(const TOpcoesGeracao& opcoes, IProgressoSintegra* progresso = nullptr);
    bool EmExecucao() const { return m_emExecucao; }

    // The warnings of the run (the divergence list).
    const QStringList& Mensagens() const { return m_mensagens; }
    // Adds a warning when MostraMensagens is set and the same text is not
    // listed yet.
    void AdicionaMensagem(const QString& texto);

    // Reads the branch row into Filiais.
    void AbreFiliais();
    // The branch row (fields with null values when the branch has none).
    QSqlRecord LeFilial() const;
    // Layout code of the file by the period's end: 1 up to 31/12/2002, 2 in
    // 2003, 3 after.
    static int CodigoLayoutDe(const QDate& dataFinal);
    // Sales of the branch's fiscal printers in the period (not cancelled)
    // whose printer has no serial number in PDVFISC.
    int VendasECFSemSerie(const QDate& inicio, const QDate& fim);
    // Name of a city; empty when the code has no row.
    QString NomeCidade(const QString& codCidade);
    // False, after a warning box listing the days, when the branch has
    // Z-reductions of the period without their counter.
    bool VerificaCRZZerado(const QString& dataIni, const QString& dataFim);

    // ---- Accumulators ----
    void AdicionaRegistro50(const QString& cnpj, const QString& ie, const QString& data, const QString& uf,
                            const QString& modelo, const QString& serie, const QString& numero, const QString& cfop,
                            const QString& emitente, double valorTotal, double baseCalculo, const QString& aliquota,
                            double valorIcms, double isenta, double outras, const QString& situacao);
    void AdicionaRegistro51(const QString& cnpj, const QString& ie, const QString& data, const QString& uf,
                            const QString& serie, const QString& numero, const QString& cfop, double valorTotal,
                            double valorIpi, double isenta, double outras, const QString& situacao);
    void AdicionaRegistro53(const QString& cnpj, const QString& ie, const QString& data, const QString& uf,
                            const QString& modelo, const QString& serie, const QString& numero, const QString& cfop,
                            const QString& emitente, double baseSubst, double valorSubst, double despesas,
                            const QString& situacao, const QString& codAntecipacao);
    void AdicionaRegistro54(const QString& cnpj, const QString& modelo, const QString& serie, const QString& numero,
                            const QString& cfop, const QString& cst, const QString& item, const QString& codProd,
                            double quantidade, double valorTotal, double desconto, double baseCalculo,
                            double baseSubstituicao, double valorIpi, const QString& aliquota, const QString& origem);
    virtual void GeraRegistro55();
    void AdicionaRegistro61(const QString& data, const QString& modelo, const QString& serie, const QString& subSerie,
                            const QString& numero, double valorTotal, double baseCalculo, double valorIcms,
                            double isenta, double outras);
    void AdicionaRegistro61R(const QString& mesAno, const QString& codProd, const QString& aliquota,
                             double quantidade, double valorBruto, double baseIcms);
    // The whole line: the caller fills what it has (CT-e rows carry more).
    void AdicionaRegistro70(const TRegistro70& linha);
    void AdicionaRegistro70(const QString& cnpj, const QString& ie, const QString& data, const QString& uf,
                            const QString& modelo, const QString& serie, const QString& subSerie,
                            const QString& numero, const QString& cfop, const QString& ciffob,
                            const QString& situacao, double valorTotal, double baseCalculo, double valorIcms,
                            double isenta, double outras, const QString& dataEntrada);
    void AdicionaRegistro74(const QString& dataInventario, const QString& codProd, const QString& origem,
                            double quantidade, double preco);
    void AdicionaRegistro75(const QString& codProd, const QString& origem);
    void AdicionaRegistro88CGam(const QString& cnpj, const QString& modelo, const QString& serie,
                                const QString& subSerie, const QString& numero, const QString& cfop,
                                const QString& item, const QString& codProd, double quantidade, double baseSubst,
                                double icmsStRepassar, double icmsStComplementar);
    void AdicionaRegistro88DGam(const QString& cnpj, const QString& ie, const QString& uf, const QString& modelo,
                                const QString& serie, const QString& subSerie, const QString& numero,
                                const QString& cfop, const QString& dataEmissao, const QString& dataEntrada);
    void AdicionaRegistro88EGam(const QString& cnpj, const QString& ie, const QString& codProd,
                                const QString& codSef);
    void AdicionaRegistro88SP03(const QString& cnpj, const QString& ie, const QString& dataEntrada,
                                const QString& uf, const QString& modelo, const QString& serie,
                                const QString& numero, const QString& cfop, const QString& emitente,
                                double valorTotal, double baseIcms, const QString& aliquota, double valorIcms,
                                double isenta, double outras, const QString& situacao,
                                const QString& aliqInterna);
    void AdicionaRegistro88SP04(const QString& cnpj, const QString& ie, const QString& data, const QString& uf,
                                const QString& modelo, const QString& serie, const QString& subSerie,
                                const QString& numero, const QString& cfop, const QString& ciffob,
                                const QString& situacao, const QString& aliquota, const QString& aliqInterna,
                                double valorTotal, double baseCalculo, double valorIcms, double isenta,
                                double outras);
    void AdicionaRegistro88SP05(const QString& cnpj, const QString& ie, const QString& dataEntrada,
                                const QString& uf, const QString& modelo, const QString& serie,
                                const QString& numero, const QString& cfop);
    static QDate UltimoDiaMes(const QDate& data);

    // ---- Stages kept in their own source files (run order of GeraRegistros) ----
    virtual void VerificaEncerramentosECF();   // fiscal-printer closings
    virtual void GeraNotasSaida();             // issued invoices
    virtual void VerificaSequenciaNotas();     // holes in the invoice numbers
    virtual void VerificaCTeInutilizados();    // voided CT-e numbers, register 70
    virtual void VerificaCTe();                // own CT-e, registers 70 and 71
    virtual void GeraRegistros60();            // fiscal-printer registers 60 and 75
    virtual void GeraNotasEntrada();           // received invoices
    virtual void GeraConhecimentosFrete();     // freight bills of received invoices
    virtual void VerificaInventario();         // register 74
    virtual void VerificaInventarioSAPI();     // 88SP02
    virtual void VerificaInventarioGAM();      // 88QGam
    virtual void VerificaSemEntradas();        // 88SME
    virtual void VerificaSemSaidas();          // 88SMS
    virtual void VerificaCodigoBarras();       // 88EAN
    virtual void VerificaDevolucoes();         // 88DV
    virtual void VerificaEstoqueST();          // 88STES and 88STITNF
    virtual void VerificaDecretoMG(const QString& dataMudancaST);

    // ---- Services for the stages ----
    QSqlDatabase CnVeltrax() const { return m_cnVeltrax; }
    QSqlDatabase CnVeltraxLocal() const { return m_cnVeltraxLocal; }
    QString CodEmpresa() const;
    // Whether the table has the column (the catalogue is read again at the
    // start of every run).
    bool ExisteCampo(const QSqlDatabase& conexao, const QString& tabela, const QString& campo);
    // DataInicial / DataFinal as dates (a text that is no date raises).
    QDate DataInicialData() const;
    QDate DataFinalData() const;

    // Progress of the run (a silent one outside a run).
    IProgressoSintegra& Progresso();
    void MostraStatus(int painel, const QString& texto);
    // Progress over the rows of a stage: the gauge from 0 to total, the text
    // in panel 0 and "0/total" in panel 1; each step advances the gauge,
    // writes its text in panel 0 and "done/total" in panel 1; the end empties
    // panel 1. Every call lets the window repaint.
    void IniciaProgresso(const QString& texto, int total);
    void AvancaProgresso(const QString& textoPainel0);
    void FinalizaProgresso();

private:
    static QSqlRecord primeiroRegistro(QSqlQuery& q);
    QSqlRecord leRegistroUnico(const QSqlDatabase& conexao, const QString& sql);
    bool leReducoesSemContador(const QString& tabela, const QString& colunaData, const QString& filtro,
                               const QDate& inicio, const QDate& fim, QStringList* datas);

    QSqlDatabase m_cnVeltrax;
    QSqlDatabase m_cnVeltraxLocal;
    QString m_codEmpresa;

    bool m_emExecucao = false;
    IProgressoSintegra* m_progresso = nullptr;
    TProgressoNulo m_progressoNulo;
    int m_posicao = 0;
    int m_maximo = 0;

    QStringList m_mensagens;
    QSet<QString> m_mensagensListadas;

    // Lookups kept for the run.
    QSet<QString> m_produtosAusentes;          // register 75 codes not found
    QSet<QString> m_materiaisAusentes;
    std::unique_ptr<QSqlQuery> m_qProduto;
    std::unique_ptr<QSqlQuery> m_qMaterial;
};
