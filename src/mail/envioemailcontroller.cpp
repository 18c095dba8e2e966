/*
 * Mails a branch's electronic fiscal documents for a computed period, as one zip per document
 * type. Executa loads the settings, takes a mark in the branch's FILIAIS row so that two runs do
 * not overlap, checks the data, and for each enabled type downloads the XMLs, compresses them and
 * mails the archive. It then releases the mark and, if the run was complete, stores the date from
 * which the next period is computed. FConfig, FAmbiente and FCNPJ are filled before the types are
 * processed, and the types share one working folder. TThreadEnvioXML runs all this on a worker
 * thread with its own connection.
 */
#include "mail/envioemailcontroller.h"

#include "base/erro.h"
#include "base/logarquivo.h"
#include "data/conexao.h"
#include "data/funcoesbd.h"
#include "data/parametros.h"
#include "data/querybdedbexpress.h"
#include "mail/configmail.h"
#include "mail/emailsender.h"
#include "platform/pastaprograma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QWaitCondition>

#include <zip.h>

namespace {

const QString Origem = QStringLiteral("TEnvioEmailController");
const QString FormatoData = QStringLiteral("dd/MM/yyyy");
// Stands for "no date": DataUltimoEnvio turns it into a null date, GeraDatas uses it when there
// was no mailing, and textoData writes it for a null date.
const QDate DiaZero(1899, 12, 30);

void info(const QString& texto) { getLogArquivo()->Info(Origem, texto); }
void erro(const QString& texto) { getLogArquivo()->Erro(Origem, texto); }

// Guards the factory, which one thread may set while a worker reads it. Being a function static,
// it exists at its first use, whatever the order of static initialization.
QMutex& travaFabrica() {
    static QMutex m;
    return m;
}

TEnvioEmailController::FabricaConsultaNotas& fabrica() {
    static TEnvioEmailController::FabricaConsultaNotas f;
    return f;
}

// A null date becomes "30/12/1899", the text ValidaDados looks for to learn that nothing is due.
QString textoData(const QDate& d) { return (d.isValid() ? d : DiaZero).toString(FormatoData); }

// A libzip archive that is discarded unless it was closed.
class ArquivoZip {
public:
    explicit ArquivoZip(zip_t* z) : m_z(z) {}
    // Reached with an open archive when an exception leaves the block, or after a read-only check.
    // Discarding closes it without writing changes.
    ~ArquivoZip() {
        if (m_z) zip_discard(m_z);
    }
    zip_t* get() const { return m_z; }
    void fecha() {
        // When zip_close fails the archive is still allocated, so m_z is kept and the destructor
        // discards it. On success libzip has freed it, and m_z must become null to avoid a second
        // release.
        if (zip_close(m_z) != 0) throw Erro(QString::fromUtf8(zip_strerror(m_z)));
        m_z = nullptr;
    }

private:
    zip_t* m_z;
};

// When zip_open fails there is no archive to ask for the text, only a code. The text belongs to
// the zip_error_t, so it is copied before zip_error_fini.
QString erroZip(int codigo) {
    zip_error_t e;
    zip_error_init_with_code(&e, codigo);
    const QString texto = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return texto;
}

}  // namespace

// ---- Construction --------------------------------------------------------------------

TEnvioEmailController::TEnvioEmailController(const QSqlDatabase& conexao, const QString& codEmpresa,
                                             const QString& usuario)
    : FPasta(platform::pastaGravacao(platform::Gravacao::Dados) + QStringLiteral("tmp_xml_") +
             ParteNomeArquivo(codEmpresa) + QLatin1Char('/')),
      FConexao(conexao),
      FCodEmpresa(codEmpresa),
      FUsuario(usuario),
      FHoje([] { return QDate::currentDate(); }) {}

TEnvioEmailController::~TEnvioEmailController() = default;

// The arguments count only on the first call; later calls return the same instance whatever they
// pass. The lock covers the creation, not the use of the object.
TEnvioEmailController& TEnvioEmailController::get(const QSqlDatabase& conexao, const QString& codEmpresa,
                                                  const QString& usuario) {
    static QMutex trava;
    static std::unique_ptr<TEnvioEmailController> instancia;
    QMutexLocker l(&trava);
    if (!instancia) instancia = std::make_unique<TEnvioEmailController>(conexao, codEmpresa, usuario);
    return *instancia;
}

// Has no effect on a controller that already made its own query object, because BaixaXMLs keeps
// that one.
void TEnvioEmailController::setFabricaConsultaNotas(FabricaConsultaNotas f) {
    QMutexLocker l(&travaFabrica());
    fabrica() = std::move(f);
}

// ---- Pure rules ------------------------------------------------------------------------------

void TEnvioEmailController::GeraDatas(int tipoEnvio, int intervalo, const QDate& ultimoEnvio, const QDate& hoje,
                                      QDate& inicio, QDate& fim) {
    // Two null dates mean that nothing is due, which is also the result for a tipoEnvio other than
    // 0 and 1.
    inicio = fim = QDate();
    const QDate ultimo = ultimoEnvio.isValid() ? ultimoEnvio : DiaZero;
    if (tipoEnvio == 0) {
        // The previous month, once the day of the month has come, when the
        // last mailing was in another month (of any year).
        const bool outroMes = hoje.year() != ultimo.year() || hoje.month() != ultimo.month();
        if (ultimo < hoje && hoje.day() >= intervalo && outroMes) {
            // With today 10/03/2024, intervalo 5 and the last mailing on 08/02/2024, the period is
            // 01/02/2024 to 29/02/2024: 29 days in the month, so 28 are added. In January
            // addMonths goes back to December of the year before.
            inicio = QDate(hoje.year(), hoje.month(), 1).addMonths(-1);
            fim = inicio.addDays(inicio.daysInMonth() - 1);
        }
    } else if (tipoEnvio == 1) {
        // With the last mailing on 01/03 and intervalo 7, final is 07/03, so the mailing is due
        // from 08/03 on and then covers 01/03 to 07/03. The period starts on the day of the last
        // mailing itself, because that one ended the day before.
        const QDate ontem = hoje.addDays(-1);
        const QDate final = ultimo.addDays(intervalo - 1);
        if (final <= ontem) {
            inicio = ultimo;
            fim = ontem;
        }
    }
}

bool TEnvioEmailController::EmpresaParticipa(const QString& codEmpresas, const QString& codEmpresa) {
    const QString codigo = codEmpresa.trimmed();
    if (codigo.isEmpty()) return false;
    // Any run of other characters separates codes, and a code must match whole: "01;02, 10" gives
    // 01, 02 and 10, so "1" takes no part.
    static const QRegularExpression separadores(QStringLiteral("[^A-Za-z0-9_-]+"));
    return codEmpresas.split(separadores, Qt::SkipEmptyParts).contains(codigo);
}

// Makes a text usable as part of a file or folder name: "12.345/01" becomes "12_345_01". Path
// separators and dots cannot get through, so the names built from it stay inside the folder.
// Different texts can end up equal.
QString TEnvioEmailController::ParteNomeArquivo(const QString& texto) {
    QString r = texto.trimmed();
    for (QChar& c : r) {
        const char16_t u = c.unicode();
        const bool aceito = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (!aceito) c = QLatin1Char('_');
    }
    return r;
}

QStringList TEnvioEmailController::ListaEmails(const QString& destinatarios) {
    // Semicolons and white space separate the addresses; a comma does not, and stays part of the
    // address.
    static const QRegularExpression separadores(QStringLiteral("[;\\s]+"));
    return destinatarios.split(separadores, Qt::SkipEmptyParts);
}

// ---- The run ------------------------------------------------------------------------------------

bool TEnvioEmailController::Executa() {
    // The settings are read before the mark is taken, so a failure here has nothing to release.
    try {
        CarregaConfiguracao();
    } catch (const std::exception& e) {
        erro(QStringLiteral("Erro ao carregar as configurações de envio de XML. Motivo:") + mensagemDe(e));
        return false;
    }
    if (!MarcaProcessamento()) return false;

    bool completo = false;
    try {
        FAmbiente = TipoAmbiente();
        FCNPJ = CNPJFilial();
        if (ValidaDados()) {
            // Starts true and is cleared by any type that fails. The remaining types still run,
            // but the date of the last mailing is then not stored, so the period stays due.
            completo = true;
            if (FConfig.Nfe) {
                info(QStringLiteral("Entrei em NFE."));
                if (!ProcessaTipo(QStringLiteral("NF_E"))) completo = false;
            }
            if (FConfig.Nfce) {
                info(QStringLiteral("Entrei em NFCe."));
                if (!ProcessaTipo(QStringLiteral("NFC_E"))) completo = false;
            }
            if (FConfig.Nfse) {
                info(QStringLiteral("Entrei em NFSe."));
                if (!ProcessaTipo(QStringLiteral("NFS_E"))) completo = false;
            }
        }
    } catch (const std::exception& e) {
        erro(QStringLiteral("Erro ao enviar os XMLs. Motivo:") + mensagemDe(e));
        completo = false;
    }
    // Outside the try, so the mark is released after an exception too. No return may be placed
    // between MarcaProcessamento and this line.
    LiberaProcessamento();
    if (!completo) return false;
    AtualizaUltimoEnvio();
    return true;
}

void TEnvioEmailController::CarregaConfiguracao() {
    // Starts from a fresh object, so that values of an earlier run do not survive when there is no
    // parameter row.
    FConfig = TConfgEnvioEmail();
    FConfig.CodEmpresa = FCodEmpresa;
    FConfig.Usuario = FUsuario;
    if (std::unique_ptr<TParanf> p = TParanfDao(FConexao).buscaParanf()) {
        FConfig.Ativo = p->EnvXML_Ativo() == 1;
        FConfig.CodEmpresas = p->EnvXML_CodEmpresas();
        FConfig.Intervalo = p->EnvXML_IntervaloDias();
        FConfig.TipoEnvio = p->EnvXML_TipoEnvio();
        FConfig.Nfe = p->EnvXML_TpNfe() == 1;
        FConfig.Nfce = p->EnvXML_TpNfce() == 1;
        FConfig.Nfse = p->EnvXML_TpNfse() == 1;
        FConfig.Destinatarios = p->EnvXML_EmailDestinatarios();
    }
    FConfig.DataUltimoEnvio = DataUltimoEnvio();
}

QDate TEnvioEmailController::DataUltimoEnvio() {
    TQueryBdeDbExpress q(FConexao);
    q.SQL() << QStringLiteral("SELECT ENVXML_DATA_ULT_DISPARO FROM FILIAIS WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName(QStringLiteral("CODEMPRESA")) = FCodEmpresa;
    q.Open();
    const QVariant v = q.IsEmpty() ? QVariant() : q.FieldByName(QStringLiteral("ENVXML_DATA_ULT_DISPARO"));
    q.Close();
    const QDate d = v.isNull() ? QDate() : v.toDateTime().date();
    // A stored day zero counts as no mailing, just like NULL or a missing row.
    return d == DiaZero ? QDate() : d;
}

bool TEnvioEmailController::MarcaProcessamento() {
    // One statement takes the mark: of two runs at once, only one changes the
    // row; the other finds it taken (or collides with it) and stops.
    try {
        TQueryBdeDbExpress q(FConexao);
        q.SQL() << QStringLiteral("UPDATE FILIAIS SET ENVXML_EMPROCESSAMENTO = :EMPROCESSAMENTO")
                << QStringLiteral("WHERE CODEMPRESA = :CODEMPRESA")
                << QStringLiteral("AND (ENVXML_EMPROCESSAMENTO IS NULL OR ENVXML_EMPROCESSAMENTO <> 'S')");
        q.ParamByName(QStringLiteral("EMPROCESSAMENTO")) = QStringLiteral("S");
        q.ParamByName(QStringLiteral("CODEMPRESA")) = FCodEmpresa;
        // Zero rows means that the mark was already taken or that the branch has no row. After a
        // true result LiberaProcessamento must run, since the 'S' stops later runs until it is
        // replaced.
        return q.ExecSQL() == 1;
    } catch (const std::exception& e) {
        erro(QStringLiteral("Erro ao atualizar registro em processamento. Motivo:") + mensagemDe(e));
        return false;
    }
}

// Clears the mark without checking who holds it, so only the run that took it may call this. An
// error is logged and not raised, which leaves the result of Executa as it was.
void TEnvioEmailController::LiberaProcessamento() {
    try {
        TQueryBdeDbExpress q(FConexao);
        q.SQL() << QStringLiteral("UPDATE FILIAIS SET ENVXML_EMPROCESSAMENTO = :EMPROCESSAMENTO")
                << QStringLiteral("WHERE CODEMPRESA = :CODEMPRESA");
        q.ParamByName(QStringLiteral("EMPROCESSAMENTO")) = QStringLiteral("N");
        q.ParamByName(QStringLiteral("CODEMPRESA")) = FCodEmpresa;
        q.ExecSQL();
    } catch (const std::exception& e) {
        erro(QStringLiteral("Erro ao atualizar registro em processamento. Motivo:") + mensagemDe(e));
    }
}

QString TEnvioEmailController::TipoAmbiente() {
    TQueryBdeDbExpress q(FConexao);
    q.SQL() << QStringLiteral("SELECT TIPOAMBIENTE FROM PARANFE WHERE CODEMPRESA = :PCODEMPRESA");
    q.ParamByName(QStringLiteral("PCODEMPRESA")) = FCodEmpresa;
    q.Open();
    const QString tipo = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("TIPOAMBIENTE")).toString().trimmed();
    q.Close();
    // Only "2" selects HOMOLOGACAO; a missing row, a blank or any other value means PRODUCAO.
    return tipo == QLatin1String("2") ? QStringLiteral("HOMOLOGACAO") : QStringLiteral("PRODUCAO");
}

QString TEnvioEmailController::CNPJFilial() {
    if (FCodEmpresa.trimmed().isEmpty()) return QString();
    TQueryBdeDbExpress q(FConexao);
    q.SQL() << QStringLiteral("SELECT CGC FROM FILIAIS WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName(QStringLiteral("CODEMPRESA")) = FCodEmpresa;
    q.Open();
    const QString cgc = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("CGC")).toString().trimmed();
    q.Close();
    return cgc;
}

bool TEnvioEmailController::UsuarioDisparaEnvio() {
    TQueryBdeDbExpress q(FConexao);
    q.SQL() << QStringLiteral("SELECT DISPARAENVIOXML FROM CADUSUA WHERE USUARIO = :PUSUARIO");
    q.ParamByName(QStringLiteral("PUSUARIO")) = FUsuario;
    q.Open();
    // A user without a row, or with a value other than 1, may not start the mailing.
    const bool dispara = !q.IsEmpty() && q.FieldByName(QStringLiteral("DISPARAENVIOXML")).toInt() == 1;
    q.Close();
    return dispara;
}

// ValidaDados stops the run when the configured option is 1, the user's mail client. Without the
// settings file the answer is false and the run goes on.
bool TEnvioEmailController::EnvioPorMAPI() {
    if (!TConfigMail::Existe()) return false;
    try {
        return TConfigMail::LeOpcaoEnvio() == 1;
    } catch (const std::exception&) {
        return false;  // the sender reports the unreadable option
    }
}

// Takes today from FHoje rather than from the clock directly. The dates are kept as dd/MM/yyyy
// text because the query, the archive name and the message body all use them in that form.
void TEnvioEmailController::CalculaPeriodo() {
    QDate inicio, fim;
    GeraDatas(FConfig.TipoEnvio, FConfig.Intervalo, FConfig.DataUltimoEnvio, FHoje(), inicio, fim);
    FConfig.DataInicial = textoData(inicio);
    FConfig.DataFinal = textoData(fim);
    info(QStringLiteral("Período Calculado:") + FConfig.DataInicial + QStringLiteral(" - ") + FConfig.DataFinal);
}

// The database and settings checks come first, and the period is computed only for a run that
// passes them. The refusals return false without an error line in the log.
bool TEnvioEmailController::ValidaDados() {
    if (!EmpresaParticipa(FConfig.CodEmpresas, FCodEmpresa) || !UsuarioDisparaEnvio()) return false;
    if (FConfig.Destinatarios.trimmed().isEmpty()) return false;
    if (EnvioPorMAPI()) return false;
    CalculaPeriodo();
    const QString zero = textoData(QDate());
    // Both dates must be day zero. On a first mailing of type 1 only the start is "30/12/1899", as
    // the end is yesterday, and that run goes on.
    if (FConfig.DataInicial == zero && FConfig.DataFinal == zero) return false;
    info(QStringLiteral("Dados validados, pronto para iniciar."));
    return true;
}

// The order matters: BaixaXMLs empties the folder, which also removes the archive of the type
// before, and only then is a free name chosen and the new archive written beside the XMLs.
bool TEnvioEmailController::ProcessaTipo(const QString& tipo) {
    info(QStringLiteral("Antes de fazer Download."));
    if (!BaixaXMLs(tipo)) return false;
    info(QStringLiteral("XMLs baixados."));
    const QString arquivoZip = FPasta + NomeArquivoZip(tipo);
    if (!CompactaArquivos(arquivoZip)) return false;
    return EnviaEmails(tipo, {arquivoZip});
}

void TEnvioEmailController::LimpaPasta() {
    QDir pasta(FPasta);
    if (!pasta.exists()) return;
    // A file that cannot be deleted stops the type, since it would otherwise be packed and mailed
    // with the new XMLs. Subfolders are left alone, and CompactaArquivos does not pack them
    // either.
    for (const QFileInfo& f : pasta.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (!QFile::remove(f.absoluteFilePath()))
            throw Erro(QStringLiteral("Não foi possível apagar o arquivo %1.").arg(f.absoluteFilePath()));
}

// QSaveFile writes to a temporary file and puts it in place at commit, so a failed write leaves no
// half file under the final name. A file that already has the name is replaced.
void TEnvioEmailController::GravaArquivo(const QString& nome, const QString& conteudo) {
    QSaveFile f(FPasta + nome);
    const QByteArray bytes = (conteudo + QStringLiteral("\r\n")).toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(FPasta + nome));
}

bool TEnvioEmailController::BaixaXMLs(const QString& tipo) {
    try {
        LimpaPasta();
        if (!QDir().mkpath(FPasta)) throw Erro(QStringLiteral("Não foi possível criar a pasta %1.").arg(FPasta));
        info(QStringLiteral("Baixando XMLs."));
        // An object set in FConsulta takes precedence; otherwise one is made by the factory on
        // first use and kept for the following types.
        IConsultaNotasXML* consulta = FConsulta;
        if (!consulta) {
            if (!FConsultaPropria) {
                FabricaConsultaNotas f;
                {
                    QMutexLocker l(&travaFabrica());
                    // The factory is copied under the lock and called outside it, so a slow one
                    // does not hold up others and one that sets the factory again does not
                    // deadlock.
                    f = fabrica();
                }
                if (f) FConsultaPropria = f();
            }
            consulta = FConsultaPropria.get();
        }
        if (!consulta) throw Erro(QStringLiteral("A consulta de notas não está disponível."));

        // Pages count from 0: with totalPages 3 the loop asks for 0, 1 and 2, and returns when 2 +
        // 1 reaches 3.
        for (int pagina = 0;; ++pagina) {
            const TPaginaNotasXML p =
                consulta->ConsultaNotas(FCNPJ, FAmbiente, tipo, FConfig.DataInicial, FConfig.DataFinal,
                                        QStringLiteral("00000001"), QStringLiteral("99999999"), QStringLiteral("01"),
                                        QStringLiteral("99"), QString::number(pagina));
            // No notes in the period ends the type with false, but without an error line.
            if (p.totalElements == 0) return false;
            for (const TNotaXML& n : p.notas) {
                // These values come from the query's answer, so they are cleaned before they
                // become file names. Type T, number 15 and series 1 give "T_AUT_15_1.xml" and, for
                // a cancelled note, "CANC_T_15_1.xml".
                const QString tipoNota = ParteNomeArquivo(n.tipoNFe);
                const QString numero = ParteNomeArquivo(n.numNF);
                const QString serie = ParteNomeArquivo(n.serie);
                GravaArquivo(tipoNota + QStringLiteral("_AUT_") + numero + QLatin1Char('_') + serie + QStringLiteral(".xml"),
                             n.xml);
                if (!n.xmlCancelamento.isEmpty())
                    GravaArquivo(QStringLiteral("CANC_") + tipoNota + QLatin1Char('_') + numero + QLatin1Char('_') + serie +
                                     QStringLiteral(".xml"),
                                 n.xmlCancelamento);
            }
            if (pagina + 1 >= p.totalPages) return true;
        }
    } catch (const std::exception& e) {
        erro(QStringLiteral("Falha ao realizar download da(s) ") + tipo + QStringLiteral("(s). Motivo:") + mensagemDe(e));
        return false;
    }
}

QString TEnvioEmailController::NomeArquivoZip(const QString& tipo) {
    const QString cnpj = ParteNomeArquivo(FCNPJ);
    QString periodo = FConfig.DataInicial + QLatin1Char('_') + FConfig.DataFinal;
    // The slashes cannot stay in a file name: 01/02/2024 and 29/02/2024 become
    // "01022024_29022024".
    periodo.remove(QLatin1Char('/'));
    QString nome = QStringLiteral("XMLS_") + tipo + QLatin1Char('_') + cnpj + QLatin1Char('_') + periodo + QStringLiteral(".zip");
    // Each turn tests the name made by the one before, so the first taken name leads to " (1)",
    // then " (2)", until one is free.
    for (int n = 1; QFileInfo::exists(FPasta + nome); ++n)
        nome = QStringLiteral("XMLS_") + cnpj + QLatin1Char('_') + tipo + QStringLiteral(" (") + QString::number(n) +
               QStringLiteral(").zip");
    return nome;
}

bool TEnvioEmailController::CompactaArquivos(const QString& arquivoZip) {
    info(QStringLiteral("Compactando arquivos."));
    try {
        QFileInfoList arquivos;
        // The archive lies in the same folder as the XMLs, so it is left out by its absolute path.
        for (const QFileInfo& f : QDir(FPasta).entryInfoList(QDir::Files, QDir::Name))
            if (f.absoluteFilePath() != QFileInfo(arquivoZip).absoluteFilePath()) arquivos << f;
        if (arquivos.isEmpty()) throw Erro(QStringLiteral("Não há arquivos para compactar."));

        const QByteArray caminho = QFile::encodeName(arquivoZip);
        int codigo = 0;
        ArquivoZip zip(zip_open(caminho.constData(), ZIP_CREATE | ZIP_TRUNCATE, &codigo));
        if (!zip.get()) throw Erro(erroZip(codigo));
        for (const QFileInfo& f : arquivos) {
            // Only registers the file, whole (start 0, length -1). libzip reads it when the
            // archive is closed, so the XMLs must stay on disk until fecha.
            zip_source_t* fonte = zip_source_file(zip.get(), QFile::encodeName(f.absoluteFilePath()).constData(), 0, -1);
            if (!fonte) throw Erro(QString::fromUtf8(zip_strerror(zip.get())));
            const zip_int64_t indice = zip_file_add(zip.get(), f.fileName().toUtf8().constData(), fonte, ZIP_FL_ENC_UTF_8);
            if (indice < 0) {
                // zip_file_add takes over the source only when it succeeds; after a failure it
                // still belongs to this code.
                zip_source_free(fonte);
                throw Erro(QString::fromUtf8(zip_strerror(zip.get())));
            }
            zip_set_file_compression(zip.get(), zip_uint64_t(indice), ZIP_CM_DEFLATE, 0);
        }
        // Compression and writing happen here, so a full disk or an unreadable XML shows up at
        // this call and not in the loop above.
        zip.fecha();

        // The archive must be there, readable and whole before it is mailed.
        ArquivoZip conferido(zip_open(caminho.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &codigo));
        if (!conferido.get()) throw Erro(erroZip(codigo));
        if (zip_get_num_entries(conferido.get(), 0) != arquivos.size())
            throw Erro(QStringLiteral("O arquivo compactado não contém todos os XMLs."));
        return true;
    } catch (const std::exception& e) {
        // Both ArquivoZip objects are already destroyed when the handler runs, so the file is no
        // longer open and can be deleted.
        QFile::remove(arquivoZip);
        erro(QStringLiteral("Erro ao compactar arquivos. Motivo:") + mensagemDe(e));
        return false;
    }
}

bool TEnvioEmailController::EnviaEmails(const QString& tipo, const QStringList& anexos) {
    try {
        const QStringList destinatarios = ListaEmails(FConfig.Destinatarios);
        if (destinatarios.isEmpty()) {
            getLogArquivo()->Alerta(Origem, QStringLiteral("Falha ao enviar e-mail ") + tipo);
            return false;
        }
        const QString corpo = CorpoEmailEnvioNotas(FConexao, FCodEmpresa,
                                                   FConfig.DataInicial + QStringLiteral(" a ") + FConfig.DataFinal);
        // Stays empty for a type outside the three below.
        QString assunto;
        if (tipo == QLatin1String("NF_E")) assunto = QStringLiteral("Notas Fiscais Eletrônicas");
        else if (tipo == QLatin1String("NFS_E")) assunto = QStringLiteral("Notas Fiscais de Serviço Eletrônicas");
        else if (tipo == QLatin1String("NFC_E")) assunto = QStringLiteral("Notas Fiscais de Consumidor Eletrônicas");
        // Each address gets its own message. The first failure ends the loop and fails the type,
        // though the recipients before it have already been served.
        for (const QString& d : destinatarios) {
            if (!EnviaEmail(d, assunto, false, anexos, corpo)) {
                getLogArquivo()->Alerta(Origem, QStringLiteral("Falha ao enviar e-mail ") + tipo);
                return false;
            }
        }
        return true;
    } catch (const std::exception& e) {
        erro(QStringLiteral("Erro ao enviar email. Motivo:") + mensagemDe(e));
        return false;
    }
}

// Builds a new sender for each recipient, so nothing of one message is carried into the next. The
// subject, text and attachment must be set before Envia.
bool TEnvioEmailController::EnviaEmail(const QString& destinatario, const QString& assunto, bool contaPadrao,
                                       const QStringList& anexos, const QString& mensagem) {
    std::unique_ptr<TEmailSender> sender =
        contaPadrao ? TEmailSender::CreatePadrao(FConexao, true) : std::make_unique<TEmailSender>(FConexao);
    sender->setAssunto(assunto);
    sender->setMensagem(mensagem);
    sender->AdicionaAnexo(anexos);
    // contaPadrao also serves as the plain-text switch, because the default account sends plain
    // text only. The account of the settings file sends HTML with the archive.
    const bool ok = sender->Envia(destinatario, contaPadrao);
    if (ok) info(QStringLiteral("E-mail enviado com sucesso."));
    return ok;
}

void TEnvioEmailController::AtualizaUltimoEnvio() {
    try {
        TQueryBdeDbExpress q(FConexao);
        q.SQL() << QStringLiteral("UPDATE FILIAIS SET ENVXML_DATA_ULT_DISPARO = :DTDISPARO,")
                << QStringLiteral("ENVXML_USUARIO_DISPARO = :USERDISPARO")
                << QStringLiteral("WHERE CODEMPRESA = :CODEMPRESA");
        // Stored as midnight, since only the day matters to GeraDatas. If the update fails the
        // error is logged, Executa still returns true, and the old date keeps the period due.
        q.ParamByName(QStringLiteral("DTDISPARO")) = QDateTime(FHoje(), QTime(0, 0));
        q.ParamByName(QStringLiteral("USERDISPARO")) = FUsuario;
        q.ParamByName(QStringLiteral("CODEMPRESA")) = FCodEmpresa;
        q.ExecSQL();
    } catch (const std::exception& e) {
        erro(QStringLiteral("Erro ao atualizar último Envio. Motivo:") + mensagemDe(e));
    }
}

// ---- Worker thread -------------------------------------------------------------------------------

namespace {

QMutex& travaThreads() {
    static QMutex m;
    return m;
}
QWaitCondition& fimThreads() {
    static QWaitCondition c;
    return c;
}
// Threads started and not yet at the end of run. Read and changed only with travaThreads held.
int threadsAtivas = 0;

}  // namespace

TThreadEnvioXML::TThreadEnvioXML(const QString& codEmpresa, const QString& usuario)
    : FCodEmpresa(codEmpresa), FUsuario(usuario) {}

void TThreadEnvioXML::IniciaEnvio(const QString& codEmpresa, const QString& usuario) {
    auto* t = new TThreadEnvioXML(codEmpresa, usuario);
    // The thread object has no other owner: it deletes itself after finishing, through the event
    // loop of the thread that created it.
    QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
    {
        QMutexLocker l(&travaThreads());
        // Counted here and not in run, so that an aguardaTermino called right after IniciaEnvio
        // already sees the thread.
        ++threadsAtivas;
    }
    t->start();
}

void TThreadEnvioXML::aguardaTermino() {
    // wait gives up the mutex while it sleeps, which lets run lower the count, and the loop tests
    // the count again after each wake-up.
    QMutexLocker l(&travaThreads());
    while (threadsAtivas > 0) fimThreads().wait(&travaThreads());
}

void TThreadEnvioXML::run() {
    // The connection belongs to this thread: made, used and closed here.
    QSqlDatabase conexao;
    try {
        conexao = TConexao::getInstancia().criaConexao();
        TEnvioEmailController controller(conexao, FCodEmpresa, FUsuario);
        controller.Executa();
    } catch (const std::exception& e) {
        erro(QStringLiteral("Erro ao enviar os XMLs. Motivo:") + mensagemDe(e));
    }
    // The controller, which holds a copy of the connection, is gone by now because it lives inside
    // the try. This line also runs after a failure.
    TConexao::liberaConexao(conexao);
    QMutexLocker l(&travaThreads());
    // Comes last, so that whoever waits in aguardaTermino does not go on while the connection is
    // still in use.
    --threadsAtivas;
    fimThreads().wakeAll();
}
