// Where the program writes what the suite keeps in its program folder: there
// while it can be written, else in the user's XDG folders; and which package
// owns a file.

#include "platform/pacotesistema.h"
#include "platform/pastaprograma.h"
#include "support/pastasomenteleitura.h"
#include "support/pastasusuario.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(PastaGravacao, PastaDoProgramaGravavelGuardaOsArquivosDaSuite) {
    PastasDoUsuario pastas;
    EXPECT_TRUE(platform::pastaGravavel(pastas.programa()));
    EXPECT_EQ(platform::pastaGravacao(platform::Gravacao::Configuracao), pastas.programa());
    EXPECT_EQ(platform::pastaGravacao(platform::Gravacao::Dados), pastas.programa());
    // The suite's own file, whatever the case of its name.
    QFile suite(pastas.programa() + QStringLiteral("configmail.INI"));
    ASSERT_TRUE(suite.open(QIODevice::WriteOnly));
    suite.close();
    EXPECT_EQ(platform::arquivoGravacao(QStringLiteral("ConfigMail.ini")), suite.fileName());
    // Nothing of the user's was made, nor left behind by the trial.
    EXPECT_FALSE(QFileInfo::exists(pastas.configuracao()));
    EXPECT_FALSE(QFileInfo::exists(pastas.dados()));
    EXPECT_EQ(QDir(pastas.programa()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("configmail.INI")});
}

TEST(PastaGravacao, PastaDoProgramaSemGravacaoVaiParaAsPastasDoUsuario) {
    PastasDoUsuario pastas;
    QFile suite(pastas.programa() + QStringLiteral("ConfigMail.ini"));  // the suite's, out of reach
    ASSERT_TRUE(suite.open(QIODevice::WriteOnly));
    suite.close();
    PastaSomenteLeitura somenteLeitura(pastas.programa());
    if (!somenteLeitura.ok()) GTEST_SKIP() << "não foi possível tirar a permissão de gravação da pasta";
    EXPECT_FALSE(platform::pastaGravavel(pastas.programa()));
    EXPECT_EQ(platform::pastaGravacao(platform::Gravacao::Configuracao), pastas.configuracao());
    EXPECT_EQ(platform::pastaGravacao(platform::Gravacao::Dados), pastas.dados());
    EXPECT_TRUE(QFileInfo(pastas.configuracao()).isDir());
    EXPECT_TRUE(QFileInfo(pastas.dados()).isDir());
    // Read where it is written: the user's file, not the suite's.
    EXPECT_EQ(platform::arquivoGravacao(QStringLiteral("ConfigMail.ini")),
              pastas.configuracao() + QStringLiteral("ConfigMail.ini"));
    EXPECT_EQ(platform::arquivoGravacao(QStringLiteral("log"), platform::Gravacao::Dados),
              pastas.dados() + QStringLiteral("log"));
}

#ifdef Q_OS_LINUX
// A folder whose permissions allow writing (as they do for root) but that
// makes no file: the trial tells.
TEST(PastaGravacao, PastaQueRecusaArquivosNaoEGravavel) {
    EXPECT_FALSE(platform::pastaGravavel(QStringLiteral("/proc")));
    EXPECT_FALSE(platform::pastaGravavel(QStringLiteral("/nao/existe")));
}
#endif

TEST(PacoteSistema, DonoDeUmArquivo) {
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg-query")).isEmpty()) GTEST_SKIP() << "sem dpkg";
    EXPECT_EQ(platform::pacoteDoArquivo(QStringLiteral("/usr/bin/dpkg-query")), QStringLiteral("dpkg"));
    QTemporaryDir pasta;
    QFile solto(pasta.filePath(QStringLiteral("Pelvantori")));
    ASSERT_TRUE(solto.open(QIODevice::WriteOnly));
    solto.close();
    EXPECT_EQ(platform::pacoteDoArquivo(solto.fileName()), QString());
    EXPECT_EQ(platform::pacoteDoArquivo(pasta.filePath(QStringLiteral("nao-existe"))), QString());
}
