#pragma once
// The background mailing of invoice XML files: when a period is due for the
// logged branch, the period's NF-e, NFC-e and NFS-e XML files are fetched from
// the maker's notes service, zipped and mailed to the recipients of the
// invoice parameters (PARANF). TEnvioEmailController does the run on the
// connection it is given; TThreadEnvioXML runs it on a worker thread with a
// connection of its own, which also serves the mail sender.
//
// The state lives in the branch's FILIAIS row: ENVXML_EMPROCESSAMENTO ("S"
// while a run is under way; taken by one UPDATE, so of two runs at once only
// one goes on, and given back on every way out of the run),
// ENVXML_DATA_ULT_DISPARO (the date of the last complete mailing) and
// ENVXML_USUARIO_DISPARO. Every step writes its line in the file log; nothing
// is shown to the user.
//
// The notes come through IConsultaNotasXML, one page at a time. The program
// registers the source with TEnvioEmailController::setFabricaConsultaNotas
// (the notes-reception service, mail/consultanotasrecepcao.h); without one
// every download fails (logged) and nothing is mailed.

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>

// One note of the notes service, with its XML texts.
struct TNotaXML {
    QString tipoNFe;
    QString numNF;
    QString serie;
    QString xml;              // the authorised document
    QString xmlCancelamento;  // the cancellation, empty when none
};

// One page of the service's answer.
struct TPaginaNotasXML {
    QList<TNotaXML> notas;
    int totalPages = 0;
    int totalElements = 0;
};

// The notes query of the maker's notes service (GET "/v1/nota"): one page of
// a branch's notes of one document type in a period. Every value is text as
// the service takes it; the dates are "dd/mm/yyyy". Raises an exception with
// the reason when the query fails.
class IConsultaNotasXML {
public:
    virtual ~IConsultaNotasXML() = default;
    virtual TPaginaNotasXML ConsultaNotas(const QString& cnpj, const QString& tipoAmbiente, const QString& tipoNFe,
                                          const QString& dataEmissaoInicial, const QString& dataEmissaoFinal,
                                          const QString& numNfInicial, const QString& numNfFinal,
                                          const QString& serieInicial, const QString& serieFinal,
                                          const QString& page) = 0;
};

// The run's settings.
struct TConfgEnvioEmail {
    bool Ativo = false;
    QString CodEmpresas;       // branch codes that take part
    int Intervalo = 0;
    int TipoEnvio = 0;         // 0 monthly, 1 every N days
    bool Nfe = false;
    bool Nfce = false;
    bool Nfse = false;
    QString Destinatarios;
    QDate DataUltimoEnvio;     // invalid: never
    QString Reservado;
    QString DataInicial;       // "dd/mm/yyyy"
    QString DataFinal;
    QString CodEmpresa;
    QString Usuario;
};

class TEnvioEmailController {
public:
    using FabricaConsultaNotas = std::function<std::unique_ptr<IConsultaNotasXML>()>;

    // conexao is borrowed and used from the calling thread only.
    TEnvioEmailController(const QSqlDatabase& conexao, const QString& codEmpresa, const QString& usuario);
    ~TEnvioEmailController();

    // A program-wide instance made with the values of the first call.
    static TEnvioEmailController& get(const QSqlDatabase& conexao, const QString& codEmpresa, const QString& usuario);

    // The source of the notes for every new controller (the notes service).
    static void setFabricaConsultaNotas(FabricaConsultaNotas fabrica);
    // A source of this controller's own, instead of the program's (not owned).
    void setConsultaNotas(IConsultaNotasXML* consulta) { FConsulta = consulta; }
    // "Today" of the run (tests); the system date by default.
    void setHoje(std::function<QDate()> hoje) { FHoje = std::move(hoje); }

    // The whole run; true when every enabled type was mailed (then the date
    // and the user are recorded).
    bool Executa();

    // One mail through a new TEmailSender: the "ConfigMail.ini" account and
    // an HTML send, or (contaPadrao) the default account and plain text.
    bool EnviaEmail(const QString& destinatario, const QString& assunto, bool contaPadrao, const QStringList& anexos,
                    const QString& mensagem);

    // The period due, from the mode, the interval N, the last mailing date
    // (invalid: never) and today. No period: both dates invalid.
    static void GeraDatas(int tipoEnvio, int intervalo, const QDate& ultimoEnvio, const QDate& hoje, QDate& inicio,
                          QDate& fim);
    // Branch codes of the list, whole (separated by anything that is not a
    // letter, digit, "_" or "-").
    static bool EmpresaParticipa(const QString& codEmpresas, const QString& codEmpresa);
    // A server value as a piece of a file name: [A-Za-z0-9_-] only, any
    // other character becomes "_".
    static QString ParteNomeArquivo(const QString& texto);
    // The recipients: split at ";" and blanks.
    static QStringList ListaEmails(const QString& destinatarios);

    const TConfgEnvioEmail& configuracao() const { return FConfig; }
    // The work folder: program folder + "tmp_xml_" + branch code (the user's
    // data folder in place of the program folder when that cannot be
    // written: platform::pastaGravacao).
    QString pastaTrabalho() const { return FPasta; }

private:
    void CarregaConfiguracao();
    bool MarcaProcessamento();
    void LiberaProcessamento();
    QString TipoAmbiente();
    QString CNPJFilial();
    bool ValidaDados();
    bool UsuarioDisparaEnvio();
    bool EnvioPorMAPI();
    void CalculaPeriodo();
    QDate DataUltimoEnvio();
    bool ProcessaTipo(const QString& tipo);
    bool BaixaXMLs(const QString& tipo);
    void LimpaPasta();
    QString NomeArquivoZip(const QString& tipo);
    bool CompactaArquivos(const QString& arquivoZip);
    bool EnviaEmails(const QString& tipo, const QStringList& anexos);
    void AtualizaUltimoEnvio();
    void GravaArquivo(const QString& nome, const QString& conteudo);

    QString FPasta;
    QSqlDatabase FConexao;
    QString FCodEmpresa;
    QString FUsuario;
    TConfgEnvioEmail FConfig;
    QString FAmbiente;
    QString FCNPJ;
    IConsultaNotasXML* FConsulta = nullptr;
    std::unique_ptr<IConsultaNotasXML> FConsultaPropria;
    std::function<QDate()> FHoje;
};

// The mailing on a worker thread that frees itself when done.
class TThreadEnvioXML : public QThread {
    Q_OBJECT
public:
    // Starts a run for the branch and the user and returns at once.
    static void IniciaEnvio(const QString& codEmpresa, const QString& usuario);
    // Waits until every run started so far has ended (tests, program end).
    static void aguardaTermino();

protected:
    void run() override;

private:
    TThreadEnvioXML(const QString& codEmpresa, const QString& usuario);

    QString FCodEmpresa;
    QString FUsuario;
};
