#include "base/logarquivo.h"

#include "platform/pastaprograma.h"
#include "platform/win1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QMetaObject>
#include <QRandomGenerator>
#include <QThread>
#include <QThreadPool>

#include <zip.h>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// One lock for every write to a log file (and every archiving of one) in the
// process. Constant-initialised and trivially destructible, so it outlives the
// log singleton at program end.
Q_CONSTINIT QBasicMutex g_travaGravacao;

// The log's own pool. Never destroyed on purpose: lines issued while the
// program ends still find it.
QThreadPool* pool() {
    static QThreadPool* p = new QThreadPool;
    return p;
}

QDateTime agoraLocal() { return QDateTime::currentDateTime(); }

QString nomeExecutavel() {
    QString caminho;
    if (QCoreApplication::instance()) caminho = QCoreApplication::applicationFilePath();
#if defined(Q_OS_LINUX)
    if (caminho.isEmpty()) caminho = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
#endif
    return QFileInfo(caminho).completeBaseName();
}

void iniciaTarefa(QRunnable* tarefa) {
    tarefa->setAutoDelete(true);
    pool()->start(tarefa);
}

}  // namespace

// ---------------------------------------------------------------- TLogArquivo

TLogArquivo::TLogArquivo(const QString& nome, bool diario, Relogio relogio)
    : FPasta(pastaLog()),
      FNome(nome.isEmpty() ? nomeExecutavel() : nome),
      FRelogio(relogio ? std::move(relogio) : Relogio(agoraLocal)) {
    FData = FRelogio();
    FArquivo = nomeArquivo(FData, diario);
    QDir().mkpath(FPasta);
    if (diario)
        Registra(QStringLiteral("TLogArquivo"), QStringLiteral("INFO"),
                 QStringLiteral("**** Log iniciado ****"));
}

TLogArquivo::~TLogArquivo() {
    // At program end the pool may not get another turn: wait for what is
    // pending and write the end line here, in this thread.
    aguardaGravacao();
    try {
        TLogThread::grava(getArquivo(), QStringLiteral("TLogArquivo"), QStringLiteral("INFO"),
                          QStringLiteral("**** Log finalizado ****"), FRelogio);
    } catch (...) {
    }
}

QString TLogArquivo::getPasta() const {
    QMutexLocker trava(&FTrava);
    return FPasta;
}

QString TLogArquivo::pastaLog() { return platform::pastaGravacao(platform::Gravacao::Dados) + QStringLiteral("log/"); }

QString TLogArquivo::nomeClasse(const QObject* objeto) {
    return objeto ? QString::fromLatin1(objeto->metaObject()->className()) : QString();
}

QString TLogArquivo::nomeArquivo(const QDateTime& dia, bool diario) const {
    const QString data = diario ? dia.toString(QStringLiteral("yyyyMMdd")) : QString();
    return FPasta + QStringLiteral("Log") + FNome + data + QStringLiteral(".txt");
}

QString TLogArquivo::getArquivo() {
    const QDateTime agora = FRelogio();
    // Without the application object the program folder is unknown (the
    // end line at program end): keep the folder in use.
    const QString pasta = QCoreApplication::instance() ? pastaLog() : QString();
    QMutexLocker trava(&FTrava);
    if (!pasta.isEmpty() && pasta != FPasta) {
        // The program folder was moved (tests point it at temporary folders):
        // follow it, as a log opened there would.
        FPasta = pasta;
        FArquivo = FPasta + QFileInfo(FArquivo).fileName();
        QDir().mkpath(FPasta);
    }
    if (agora.date() != FData.date()) {
        FData = agora;
        FArquivo = nomeArquivo(agora, true);
    }
    return FArquivo;
}

void TLogArquivo::Registra(const QString& origem, const QString& nivel, const QString& mensagem) {
    try {
        iniciaTarefa(new TLogThread(getArquivo(), origem, nivel, mensagem, FRelogio));
    } catch (...) {
        // Logging never raises to the caller.
    }
}

void TLogArquivo::Registra(const QObject* origem, const QString& nivel, const QString& mensagem) {
    Registra(nomeClasse(origem), nivel, mensagem);
}

#define NIVEL_LOG(Metodo, Palavra)                                                         \
    void TLogArquivo::Metodo(const QObject* origem, const QString& mensagem) {             \
        Registra(nomeClasse(origem), QStringLiteral(Palavra), mensagem);                   \
    }                                                                                      \
    void TLogArquivo::Metodo(const QString& origem, const QString& mensagem) {             \
        Registra(origem, QStringLiteral(Palavra), mensagem);                               \
    }
NIVEL_LOG(Info, "INFO")
NIVEL_LOG(Erro, "ERRO")
NIVEL_LOG(Alerta, "ALERTA")
NIVEL_LOG(Debug, "DEBUG")
#undef NIVEL_LOG

void TLogArquivo::ValidaLogs() {
    try {
        getArquivo();
        iniciaTarefa(new TValidaLogThread(getPasta(), FRelogio));
    } catch (...) {
    }
}

void TLogArquivo::aguardaGravacao() { pool()->waitForDone(); }

TLogArquivo* getLogArquivo() {
    static TLogArquivo log;
    return &log;
}

// ----------------------------------------------------------------- TLogThread

TLogThread::TLogThread(const QString& arquivo, const QString& origem, const QString& nivel,
                       const QString& mensagem, TLogArquivo::Relogio relogio)
    : FArquivo(arquivo), FOrigem(origem), FNivel(nivel), FMensagem(mensagem),
      FRelogio(std::move(relogio)) {}

void TLogThread::run() {
    try {
        grava(FArquivo, FOrigem, FNivel, FMensagem, FRelogio);
    } catch (...) {
    }
}

quint32 TLogThread::idThread() {
#if defined(Q_OS_WIN)
    return static_cast<quint32>(GetCurrentThreadId());
#else
    return static_cast<quint32>(gettid());
#endif
}

QString TLogThread::formataLinha(const QDateTime& momento, quint32 thread, const QString& origem,
                                 const QString& nivel, const QString& mensagem) {
    const QString nomeOrigem =
        origem.isEmpty() ? QStringLiteral("*") : origem.leftJustified(32, QLatin1Char(' '));
    return momento.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(' ') +
           QString::number(thread, 16).toUpper().rightJustified(8, QLatin1Char('0')) +
           QLatin1Char(' ') + nivel + QStringLiteral(" : [") + nomeOrigem + QStringLiteral("] ") +
           mensagem;
}

QByteArray TLogThread::codifica(const QString& texto) {
    QByteArray saida;
    if (platform::tentaWin1252(texto, &saida)) return saida;
    saida.clear();
    saida.reserve(texto.size());
    for (char32_t c : texto.toUcs4()) {
        const int b = platform::byteWin1252(c);
        if (b >= 0)
            saida.append(static_cast<char>(b));
        else
            saida.append("<U+" + QByteArray::number(quint32(c), 16).toUpper().rightJustified(4, '0') + '>');
    }
    return saida;
}

bool TLogThread::grava(const QString& arquivo, const QString& origem, const QString& nivel,
                       const QString& mensagem, const TLogArquivo::Relogio& relogio) {
    QMutexLocker trava(&g_travaGravacao);
    QFile f(arquivo);
    bool aberto = false;
    for (int tentativa = 1; tentativa <= 16; ++tentativa) {
        if (f.open(QIODevice::WriteOnly | QIODevice::Append)) {
            aberto = true;
            break;
        }
        QThread::msleep(QRandomGenerator::global()->bounded(1, 17));
    }
    if (!aberto) return false;
    const QDateTime agora = relogio ? relogio() : agoraLocal();
    const QByteArray linha =
        codifica(formataLinha(agora, idThread(), origem, nivel, mensagem)) + "\r\n";
    const bool ok = f.write(linha) == linha.size() && f.flush();
    f.close();
    return ok && f.error() == QFileDevice::NoError;
}

// ----------------------------------------------------------- TValidaLogThread

TValidaLogThread::TValidaLogThread(const QString& pasta, TLogArquivo::Relogio relogio)
    : FPasta(pasta), FRelogio(std::move(relogio)) {}

void TValidaLogThread::run() {
    try {
        arquiva(FPasta, FRelogio ? FRelogio() : agoraLocal());
    } catch (...) {
    }
}

namespace {

// An entry name the archive does not hold yet: the name itself, else
// "<base>-2<ext>", "<base>-3<ext>"…
QByteArray entradaLivre(zip_t* zip, const QFileInfo& arquivo) {
    const QString nome = arquivo.fileName();
    const QString base = arquivo.completeBaseName();
    const QString ext = nome.mid(base.size());
    QByteArray candidato = nome.toUtf8();
    for (int n = 2; zip_name_locate(zip, candidato.constData(), 0) >= 0; ++n)
        candidato = (base + QLatin1Char('-') + QString::number(n) + ext).toUtf8();
    return candidato;
}

// Moves one file into the archive. The file is removed only once the archive
// was closed successfully.
bool arquivaUm(const QFileInfo& arquivo, const QString& nomeZip) {
    int erro = 0;
    zip_t* zip = zip_open(QFile::encodeName(nomeZip).constData(), ZIP_CREATE, &erro);
    if (!zip) return false;
    zip_source_t* fonte =
        zip_source_file(zip, QFile::encodeName(arquivo.filePath()).constData(), 0, -1);
    if (!fonte) {
        zip_discard(zip);
        return false;
    }
    const QByteArray entrada = entradaLivre(zip, arquivo);
    if (zip_file_add(zip, entrada.constData(), fonte, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(fonte);
        zip_discard(zip);
        return false;
    }
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return false;
    }
    return QFile::remove(arquivo.filePath());
}

}  // namespace

int TValidaLogThread::arquiva(const QString& pasta, const QDateTime& agora) {
    QDir dir(pasta);
    const QFileInfoList arquivos = dir.entryInfoList(
        {QStringLiteral("*.txt*")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    const QString data = agora.toString(QStringLiteral("yyyy-MM-dd"));
    int movidos = 0;
    for (const QFileInfo& info : arquivos) {
        if (info.size() <= TamanhoMaximo) continue;
        const QString nomeZip =
            dir.filePath(info.completeBaseName() + QLatin1Char('-') + data + QStringLiteral(".zip"));
        // No line may be appended between reading the file and removing it.
        QMutexLocker trava(&g_travaGravacao);
        QFileInfo atual(info.filePath());
        if (!atual.isFile() || atual.size() <= TamanhoMaximo) continue;
        if (arquivaUm(atual, nomeZip)) ++movidos;
    }
    return movidos;
}
