/*
 * Runs the update made at program start against real files in a temporary folder and a test
 * database, and checks when the running program is replaced by the candidate from the versions
 * folder. SetUp installs a program "atual" and a valid configuration; a test then adds a
 * candidate, calls executa and looks at the returned value, the recorded messages and the files
 * left behind. Builds are told apart by the text behind a 64-byte header taken from the test's own
 * executable. Hooks let a test step in during the update, to change the candidate or remove the
 * copy.
 */
#include "update/core/versaoinicial.h"

#include "data/parametrosbo.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"
#include "support/pastasomenteleitura.h"
#include "update/core/avisosgravados.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The start of a real program of this machine: what makes a file "a program
// for this system"; the rest tells the builds apart.
QByteArray cabecalhoPrograma() {
    // Gives an empty array if the executable cannot be opened, which SetUp asserts against. The 64
    // must agree with the one in buildDe, which cuts this header off again.
    QFile f(QCoreApplication::applicationFilePath());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.read(64);
}

// An ASSERT that fails in here leaves only this helper: the failure is recorded, but a test that
// called it goes on.
void gravaArquivo(const QString& caminho, const QByteArray& dados, const QDateTime& data) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
    f.write(dados);
    f.close();
    f.setPermissions(QFile::permissions(caminho) | QFileDevice::ExeOwner);
    // setFileTime needs an open file. Opening it again only for reading, after the last write,
    // keeps the date that is set from being moved by the writing.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(f.setFileTime(data, QFileDevice::FileModificationTime));
}

void gravaPrograma(const QString& caminho, const char* build, const QDateTime& data) {
    gravaArquivo(caminho, cabecalhoPrograma() + QByteArray(build), data);
}

// A file that cannot be opened gives a text that no build uses, so it is not taken for a program
// with an empty build name.
QByteArray buildDe(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return "<sem arquivo>";
    return f.readAll().mid(64);
}

qint64 dataDe(const QString& caminho) { return QFileInfo(caminho).lastModified().toMSecsSinceEpoch(); }

class VersaoInicialTest : public ::testing::Test {
protected:
    // Leaves the versions folder empty: the candidate's contents and date are up to each test. If
    // the assertion fails here, Google Test does not run the test's body.
    void SetUp() override {
        ASSERT_FALSE(cabecalhoPrograma().isEmpty());
        programa = dir.filePath(QStringLiteral("programa"));
        versoes = dir.filePath(QStringLiteral("versoes"));
        QDir().mkpath(programa);
        QDir().mkpath(versoes);
        executavel = QDir(programa).filePath(QStringLiteral("Pelvantori"));
        candidato = QDir(versoes).filePath(QStringLiteral("Pelvantori"));
        backup = QDir(programa).filePath(QStringLiteral("VERSOES_OLD/OLD-Pelvantori"));
        gravaPrograma(executavel, "atual", dataAtual);
        configura(versoes, 1);
    }
    // Runs while the fixture's members, the database among them, still exist.
    void TearDown() override { TParametrosBO::DestroyInstancia(); }

    // Leaves one row in VERSOESCAB whatever was there before, so a test can call it again to
    // override the row made by SetUp.
    void configura(const QVariant& caminho, const QVariant& valido) {
        banco.executa(QStringLiteral("DELETE FROM VERSOESCAB"));
        QSqlQuery q(banco.db());
        q.prepare(QStringLiteral("INSERT INTO VERSOESCAB (CAMINHOVERSOES, CAMINHOVALIDO) VALUES (?, ?)"));
        q.addBindValue(caminho);
        q.addBindValue(valido);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    void autorizaDowngrade(const QDateTime& dia) {
        banco.executa(QStringLiteral("DELETE FROM PARADIV"));
        QSqlQuery q(banco.db());
        q.prepare(QStringLiteral("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPODATE) VALUES ('DATADOWNGRADE', 'D', ?)"));
        q.addBindValue(dia);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    bool executa(TAtualizacaoInicial::Ganchos ganchos = {}) {
        // The test's program belongs to no package (dpkg is not asked: that
        // takes a moment each time).
        if (!ganchos.pacoteDono) ganchos.pacoteDono = [](const QString&) { return QString(); };
        // A new object for each call stands for one start of the program. avisos outlives it, so
        // the messages of several calls in one test add up unless they are cleared.
        TAtualizacaoInicial a(avisos, executavel);
        a.defineAgora(agora);
        a.defineGanchos(std::move(ganchos));
        return a.FAtualizaVersaoInicial();
    }
    // Lists what an interrupted update would leave in the program folder. Hidden files are
    // included because a name that begins with a dot would otherwise be passed over.
    QStringList restosDeCopia() const {
        return QDir(programa).entryList({QStringLiteral("*.nova")}, QDir::Files | QDir::Hidden);
    }
    // What has to hold after a refusal: same build, same date, no backup file and no leftover
    // copy. It does not look at the VERSOES_OLD folder itself, since a start that finds no
    // candidate may still create it; tests that forbid the folder check that on their own.
    void esperaIntocado() {
        EXPECT_EQ(buildDe(executavel), "atual");
        EXPECT_EQ(dataDe(executavel), dataAtual.toMSecsSinceEpoch());
        EXPECT_FALSE(QFileInfo::exists(backup));
        EXPECT_TRUE(restosDeCopia().isEmpty()) << restosDeCopia().join(QLatin1Char(' ')).toStdString();
    }

    BancoTeste banco;
    // Has to stay below banco: members are built in the order of declaration, and this one needs
    // banco in its constructor.
    ConexaoPrograma conexao{banco};
    QTemporaryDir dir;
    AvisosGravados avisos;
    QString programa, versoes, executavel, candidato, backup;
    const QDateTime dataAtual = QDateTime(QDate(2024, 3, 10), QTime(10, 0));
    // Noon of the current day, so the day counts of the downgrade window do not depend on the hour
    // at which the tests run.
    const QDateTime agora = QDateTime(QDate::currentDate(), QTime(12, 0));
};

}  // namespace

// A later date is enough for a swap and an equal one is not. An older candidate needs
// DATADOWNGRADE, whose past edge is tested from both sides: two days ago still allows the swap,
// three days ago does not. A date two days ahead allows it too.
TEST_F(VersaoInicialTest, DataDoCandidatoEJanelaDeDowngrade) {
    struct Caso {
        const char* nome;
        qint64 segundos;            // candidate's date relative to the running file
        std::optional<int> dias;    // DATADOWNGRADE relative to today
        bool troca;
    };
    const Caso casos[] = {
        {"mais nova", 3600, {}, true},
        {"mesma data e hora", 0, {}, false},
        {"mais antiga sem DATADOWNGRADE", -86400, {}, false},
        {"mais antiga, autorizada há dois dias", -86400, -2, true},
        {"mais antiga, autorizada há três dias", -86400, -3, false},
        {"mais antiga, autorizada para daqui a dois dias", -86400, 2, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A swap in an earlier case leaves a backup here, and esperaIntocado would then fail in a
        // case that refuses.
        QDir(QDir(programa).filePath(QStringLiteral("VERSOES_OLD"))).removeRecursively();
        gravaPrograma(executavel, "atual", dataAtual);
        const QDateTime dataNova = dataAtual.addSecs(c.segundos);
        gravaPrograma(candidato, "nova", dataNova);
        // Cases without dias run with the table empty: a missing parameter means no downgrade and
        // no message, unlike a missing table, which gives an alert.
        banco.executa(QStringLiteral("DELETE FROM PARADIV"));
        if (c.dias) autorizaDowngrade(agora.date().addDays(*c.dias).startOfDay());

        EXPECT_EQ(executa(), c.troca);
        EXPECT_TRUE(avisos.registros.empty()) << avisos.textos().join(QLatin1Char('|')).toStdString();
        if (c.troca) {
            EXPECT_EQ(buildDe(executavel), "nova");
            EXPECT_EQ(buildDe(backup), "atual");
            // The candidate's date, so that the next start sees nothing to do.
            EXPECT_EQ(dataDe(executavel), dataNova.toMSecsSinceEpoch());
            EXPECT_TRUE(QFileInfo(executavel).isExecutable());
            EXPECT_TRUE(restosDeCopia().isEmpty());
        } else {
            esperaIntocado();
        }
    }
}

TEST_F(VersaoInicialTest, SegundoInicioNaoFazNadaEDuasTrocasGuardamSoAAnterior) {
    gravaPrograma(candidato, "nova", dataAtual.addSecs(60));
    ASSERT_TRUE(executa());
    EXPECT_FALSE(executa());  // the next start: same date, nothing to do
    EXPECT_EQ(buildDe(executavel), "nova");
    EXPECT_EQ(buildDe(backup), "atual");

    // The installed file now carries the first candidate's date, 60 seconds on, so the second one
    // needs a later date to count as newer.
    gravaPrograma(candidato, "mais nova", dataAtual.addSecs(120));
    ASSERT_TRUE(executa());
    EXPECT_EQ(buildDe(executavel), "mais nova");
    EXPECT_EQ(buildDe(backup), "nova");
    EXPECT_EQ(QDir(QDir(programa).filePath(QStringLiteral("VERSOES_OLD"))).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(avisos.registros.empty());
}

// The stored path may have Windows separators and a closing one, and the candidate's name may
// differ in case from the executable's; both must still lead to the file.
TEST_F(VersaoInicialTest, CaminhoComBarrasInvertidasENomeEmOutraCaixa) {
    QString comBarras = versoes;
    comBarras.replace(QLatin1Char('/'), QLatin1Char('\\'));
    configura(comBarras + QLatin1Char('\\'), 1);
    gravaPrograma(QDir(versoes).filePath(QStringLiteral("PELVANTORI")), "nova", dataAtual.addSecs(60));
    EXPECT_TRUE(executa());
    EXPECT_EQ(buildDe(executavel), "nova");
}

TEST_F(VersaoInicialTest, SemConfiguracaoValidaNadaAconteceNemSeCriaABackup) {
    gravaPrograma(candidato, "nova", dataAtual.addSecs(60));
    // One database, each case taking a little more away.
    const std::pair<const char*, std::function<void()>> casos[] = {
        {"CAMINHOVALIDO 0", [&] { configura(versoes, 0); }},
        {"caminho vazio", [&] { configura(QString(), 1); }},
        {"sem CAMINHOVALIDO", [&] {
             // The case before left an empty path. The valid row is put back so that the missing
             // column is the only thing wrong.
             configura(versoes, 1);
             banco.executa(QStringLiteral("ALTER TABLE VERSOESCAB DROP CAMINHOVALIDO"));
         }},
        {"sem a tabela", [&] { banco.executa(QStringLiteral("DROP TABLE VERSOESCAB")); }},
    };
    // The order of the cases matters: the last two drop a column and then the whole table, and
    // nothing restores them.
    for (const auto& [nome, prepara] : casos) {
        SCOPED_TRACE(nome);
        ConexaoPrograma::descarta();
        prepara();
        EXPECT_FALSE(executa());
        EXPECT_TRUE(avisos.registros.empty()) << avisos.textos().join(QLatin1Char('|')).toStdString();
        esperaIntocado();
        EXPECT_FALSE(QFileInfo::exists(QDir(programa).filePath(QStringLiteral("VERSOES_OLD"))));
    }
}

TEST_F(VersaoInicialTest, PastaSemOArquivoSoCriaABackup) {
    EXPECT_FALSE(executa());
    EXPECT_TRUE(QFileInfo(QDir(programa).filePath(QStringLiteral("VERSOES_OLD"))).isDir());
    EXPECT_TRUE(avisos.registros.empty());
    esperaIntocado();
}

TEST_F(VersaoInicialTest, ErroAoLerACaminhoEMostradoEOProgramaSegue) {
    // The connection is discarded before the variable is pointed at a database that does not
    // exist, so that the failure comes when the update connects again.
    ConexaoPrograma::descarta();
    qputenv("CAMINHOBANCOVELTRAX", QDir(dir.path()).filePath(QStringLiteral("nao-existe.fdb")).toUtf8());
    gravaPrograma(candidato, "nova", dataAtual.addSecs(60));
    EXPECT_FALSE(executa());
    ASSERT_EQ(avisos.registros.size(), 1u);
    EXPECT_EQ(avisos.registros[0].tipo, "erro");
    EXPECT_EQ(avisos.registros[0].titulo, QStringLiteral("Erro"));
    EXPECT_TRUE(avisos.registros[0].texto.startsWith(QStringLiteral("Erro ao buscar caminho de novas versões: ")));
    esperaIntocado();
}

// The parameter that cannot be read does not stop the start: a message, and
// the program as it was.
TEST_F(VersaoInicialTest, ErroAoLerDataDowngradeMostraMensagemENaoTroca) {
    // The candidate has to be older, because a newer one is taken without any DATADOWNGRADE.
    gravaPrograma(candidato, "anterior", dataAtual.addDays(-1));
    ConexaoPrograma::descarta();
    banco.executa(QStringLiteral("DROP TABLE PARADIV"));
    EXPECT_FALSE(executa());
    ASSERT_EQ(avisos.registros.size(), 1u);
    EXPECT_EQ(avisos.registros[0].tipo, "alerta");
    EXPECT_TRUE(avisos.registros[0].texto.contains(QStringLiteral("DATADOWNGRADE")));
    EXPECT_TRUE(avisos.registros[0].texto.contains(QStringLiteral("Falha ao buscar ParaDiv.")));
    EXPECT_TRUE(avisos.registros[0].texto.endsWith(QStringLiteral("O programa continuará na versão atual.")));
    esperaIntocado();
}

TEST_F(VersaoInicialTest, CandidatoQueMudaDuranteACopiaNaoEInstalado) {
    gravaPrograma(candidato, "nova", dataAtual.addSecs(60));
    TAtualizacaoInicial::Ganchos ganchos;
    // Runs once the copy is made. The copy then holds "nova" and the candidate "novamais bytes";
    // the update has to notice the change, refuse, and leave no copy in the program folder.
    ganchos.aposCopia = [&] {  // the server goes on writing it
        QFile f(candidato);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("mais bytes");
    };
    EXPECT_FALSE(executa(ganchos));
    ASSERT_EQ(avisos.registros.size(), 1u);
    EXPECT_TRUE(avisos.registros[0].texto.contains(QStringLiteral("mudou enquanto era copiada")));
    esperaIntocado();
}

TEST_F(VersaoInicialTest, SoArquivoComumEProgramaDesteSistemaSaoInstalados) {
    const QString outro = QDir(dir.path()).filePath(QStringLiteral("outro"));
    gravaPrograma(outro, "nova", dataAtual.addSecs(60));
    // The link leads to a newer program that would pass on its own, so the refusal is about the
    // link and not the contents.
    ASSERT_TRUE(QFile::link(outro, candidato));
    EXPECT_FALSE(executa());
    ASSERT_EQ(avisos.registros.size(), 1u);
    EXPECT_TRUE(avisos.registros[0].texto.contains(QStringLiteral("não é um arquivo comum")));
    esperaIntocado();

    // The link goes first, since writing through it would change the file it points to and leave
    // the candidate a link.
    QFile::remove(candidato);
    gravaArquivo(candidato, "@echo off\r\nformat c:\r\n", dataAtual.addSecs(60));
    // Without this the message from the first half would still be counted below.
    avisos.registros.clear();
    EXPECT_FALSE(executa());
    ASSERT_EQ(avisos.registros.size(), 1u);
    EXPECT_TRUE(avisos.registros[0].texto.contains(QStringLiteral("não é um programa para este sistema")));
    esperaIntocado();
}

// A candidate that is not a program is refused before anything is copied
// or read through, however large it is.
TEST_F(VersaoInicialTest, CandidatoQueNaoEProgramaRecusadoAntesDaCopia) {
    gravaArquivo(candidato, "isto não é um programa deste sistema", dataAtual.addSecs(60));
    {
        QFile f(candidato);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(qint64(64) << 20));  // sparse: nothing on the disk
        // Growing the file can move its modification time, so the date is set again.
        ASSERT_TRUE(f.setFileTime(dataAtual.addSecs(60), QFileDevice::FileModificationTime));
    }
    bool copiou = false;
    TAtualizacaoInicial::Ganchos ganchos;
    ganchos.aposCopia = [&] { copiou = true; };
    EXPECT_FALSE(executa(ganchos));
    EXPECT_FALSE(copiou);
    ASSERT_EQ(avisos.registros.size(), 1u);
    EXPECT_TRUE(avisos.registros[0].texto.contains(QStringLiteral("não é um programa para este sistema")));
    esperaIntocado();
}

// A program folder this user cannot write: the newer build is not taken,
// and the message says why before anything is tried.
TEST_F(VersaoInicialTest, PastaDoProgramaSemGravacaoDeixaOProgramaIntocado) {
    gravaPrograma(candidato, "nova", dataAtual.addSecs(60));
    PastaSomenteLeitura somenteLeitura(programa);
    // If the folder stayed writable the swap could simply succeed, so the test is skipped instead
    // of reported as a failure.
    if (!somenteLeitura.ok()) GTEST_SKIP() << "não foi possível tirar a permissão de gravação da pasta";
    EXPECT_FALSE(executa());
    ASSERT_EQ(avisos.registros.size(), 1u);
    EXPECT_EQ(avisos.registros[0].tipo, "alerta");
    EXPECT_TRUE(avisos.registros[0].texto.startsWith(
        QStringLiteral("Há uma nova versão do programa em \"%1\", mas a pasta do programa \"%2\" não pode ser gravada "
                       "por este usuário")
            .arg(candidato, programa)))
        << avisos.registros[0].texto.toStdString();
    EXPECT_TRUE(avisos.registros[0].texto.endsWith(QStringLiteral("O programa continuará na versão atual.")));
    esperaIntocado();
    EXPECT_FALSE(QFileInfo::exists(QDir(programa).filePath(QStringLiteral("VERSOES_OLD"))));
}

// A program installed by the system's package manager is updated with its
// package: a newer build is not taken and nothing is made in its folder;
// with nothing newer, nothing is said.
TEST_F(VersaoInicialTest, ProgramaDeUmPacoteNaoESubstituidoNemGanhaABackup) {
    QStringList perguntas;
    TAtualizacaoInicial::Ganchos ganchos;
    // executa puts in its own pacoteDono only when none is given, so this one stays: it names a
    // package as the owner and notes each executable it is asked about.
    ganchos.pacoteDono = [&perguntas](const QString& exe) {
        perguntas << exe;
        return QStringLiteral("pelvantori");
    };
    EXPECT_FALSE(executa(ganchos));  // nothing in the versions folder
    EXPECT_TRUE(avisos.registros.empty()) << avisos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(perguntas, QStringList{executavel});  // asked once

    gravaPrograma(candidato, "nova", dataAtual.addSecs(60));
    EXPECT_FALSE(executa(ganchos));
    ASSERT_EQ(avisos.registros.size(), 1u);
    EXPECT_EQ(avisos.registros[0].tipo, "alerta");
    EXPECT_TRUE(avisos.registros[0].texto.startsWith(
        QStringLiteral("Há uma nova versão do programa em \"%1\", mas este programa foi instalado pelo gerenciador de "
                       "pacotes do sistema (pacote pelvantori) e não é substituído pela atualização automática")
            .arg(candidato)))
        << avisos.registros[0].texto.toStdString();
    esperaIntocado();
    EXPECT_FALSE(QFileInfo::exists(QDir(programa).filePath(QStringLiteral("VERSOES_OLD"))));
    EXPECT_EQ(buildDe(candidato), "nova");
}

TEST_F(VersaoInicialTest, FalhaDepoisDaBackupRestauraOProgramaAnterior) {
    gravaPrograma(candidato, "nova", dataAtual.addSecs(60));
    TAtualizacaoInicial::Ganchos ganchos;
    // The backup is already made when this runs. Removing the copy makes the installation fail at
    // its last step, and the old program has to come back with its own date and with no file left
    // in VERSOES_OLD.
    ganchos.antesDeInstalar = [](const QString& copia) { QFile::remove(copia); };
    EXPECT_FALSE(executa(ganchos));
    ASSERT_EQ(avisos.registros.size(), 1u);
    EXPECT_TRUE(avisos.registros[0].texto.contains(QStringLiteral("A versão anterior foi restaurada.")));
    esperaIntocado();
}
