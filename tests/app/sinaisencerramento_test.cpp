// SIGTERM, SIGHUP and SIGINT end the program: the handler hands the signal to
// the event loop, and the program itself, started on the demo database and
// logged in, ends within seconds of a `kill`, its connections closed, with or
// without a settings file in its folder.

#include "app/sinaisencerramento.h"
#include "base/parametrosmenu.h"
#include "data/funcoesbd.h"
#include "support/bancoteste.h"
#include "platform/win1252.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <signal.h>
#include <unistd.h>

namespace {

QByteArray le(const QString& nome) {
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString logsDe(const QString& pasta) {
    QString r;
    const QDir log(QDir(pasta).filePath(QStringLiteral("log")));
    for (const QString& nome : log.entryList({QStringLiteral("*.txt")}, QDir::Files))
        r += QString::fromLatin1(le(log.filePath(nome)));
    return r;
}

}  // namespace

TEST(SinaisEncerramento, CadaSinalChegaAoLacoDeEventos) {
    for (int sinal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(TSinaisEncerramento::NomeSinal(sinal).toStdString());
        int recebido = 0;
        {
            TSinaisEncerramento sinais([&](int s) { recebido = s; });
            ASSERT_EQ(::raise(sinal), 0);  // the handler only writes to its pipe
            EXPECT_EQ(recebido, 0);
            QDeadlineTimer prazo(5000);
            while (!recebido && !prazo.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        EXPECT_EQ(recebido, sinal);
    }
    EXPECT_EQ(TSinaisEncerramento::NomeSinal(SIGTERM), QStringLiteral("SIGTERM"));
}

// The built program, in a folder of its own with the demo database, started
// with the menu's hand-over (logged in at once); `kill -SIGNAL PID` ends it,
// whatever the settings file in its folder holds. (The embedded engine, when
// the program let go of the database, spun for ever in its detachment while
// the signal's EINTR was still the main thread's errno; a "Pelvantori.ini"
// found by the settings' look-ups left it there, a missing one did not.)
namespace {

struct CasoSinal {
    int sinal;
    const char* ini;  // contents of Pelvantori.ini; nullptr: no such file
};

void terminaPeloSinal(const CasoSinal& caso) {
    QTemporaryDir pasta(QStringLiteral(PELVANTORI_BINARY_DIR "/teste-sinais-XXXXXX"));
    ASSERT_TRUE(pasta.isValid());
    const QString programa = pasta.filePath(QStringLiteral("Pelvantori"));
    // The program folder is the executable's: a link of the built program
    // (a copy where links cannot be made).
    const QString construido = QStringLiteral(PELVANTORI_BINARY_DIR "/Pelvantori");
    if (::link(QFile::encodeName(construido).constData(), QFile::encodeName(programa).constData()) != 0) {
        ASSERT_TRUE(QFile::copy(construido, programa));
    }
    // The demo company; this process lets go of the file before the program
    // opens it (the embedded engine holds a file for one process).
    BancoTeste banco;
    banco.executa(QString::fromUtf8(le(QStringLiteral(PELVANTORI_SOURCE_DIR "/db/demo.sql"))));
    LimpaCacheCatalogo(banco.db());
    banco.db().close();
    {
        QFile dir(pasta.filePath(QStringLiteral("Caminho.Dir")));
        ASSERT_TRUE(dir.open(QIODevice::WriteOnly));
        dir.write(platform::paraWin1252(banco.caminho() + QStringLiteral("\r\n")));
    }
    if (caso.ini) {
        QFile ini(pasta.filePath(QStringLiteral("Pelvantori.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(caso.ini);
    }

    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    processo.setProcessEnvironment(ambiente);
    processo.setWorkingDirectory(pasta.path());
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    processo.start(programa, {TParametrosMenu::montaParametro(
                                 {QStringLiteral("DEMO"), QStringLiteral("123"), QStringLiteral("01"), hoje})});
    ASSERT_TRUE(processo.waitForStarted(10000));

    // Logged in: the login's line in the program's log.
    bool logado = false;
    QElapsedTimer relogio;
    relogio.start();
    while (!logado && relogio.elapsed() < 60000 && processo.state() == QProcess::Running) {
        processo.waitForFinished(200);
        logado = logsDe(pasta.path()).contains(QStringLiteral("Usuário DEMO entrou no sistema"));
    }
    ASSERT_EQ(processo.state(), QProcess::Running) << processo.readAllStandardError().toStdString();
    EXPECT_TRUE(logado) << logsDe(pasta.path()).toStdString();
    QThread::msleep(300);  // back in its event loop

    relogio.restart();
    ASSERT_EQ(::kill(static_cast<pid_t>(processo.processId()), caso.sinal), 0);
    const bool terminou = processo.waitForFinished(10000);
    if (!terminou) processo.kill();  // it would hold the engine's files for every other program
    ASSERT_TRUE(terminou) << "o programa não terminou em 10 s";
    EXPECT_LT(relogio.elapsed(), 10000);
    EXPECT_EQ(processo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(processo.exitCode(), 128 + caso.sinal);
    EXPECT_TRUE(logsDe(pasta.path()).contains(
        QStringLiteral("Programa encerrado pelo sinal %1.").arg(TSinaisEncerramento::NomeSinal(caso.sinal))));

    // Its connections are closed: the embedded engine lets this process open the file.
    EXPECT_TRUE(banco.db().open());
}

}  // namespace

TEST(SinaisEncerramento, ProgramaDemoTerminaComCadaSinalComOuSemArquivoDeConfiguracao) {
    for (const CasoSinal& caso : {CasoSinal{SIGTERM, nullptr}, CasoSinal{SIGTERM, ""},
                                  CasoSinal{SIGTERM, "[Configuracao]\r\nTempoConexaoREST=10\r\n"},
                                  CasoSinal{SIGHUP, ""}, CasoSinal{SIGINT, "[Configuracao]\r\n"}}) {
        SCOPED_TRACE(TSinaisEncerramento::NomeSinal(caso.sinal).toStdString() + ", Pelvantori.ini: " +
                     (caso.ini ? "\"" + std::string(caso.ini) + "\"" : std::string("nenhum")));
        terminaPeloSinal(caso);
    }
}
