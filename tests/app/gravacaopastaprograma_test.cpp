// Every writer into the program folder (the log, "ConfigMail.ini",
// "Veltrax.ini", "Brenomix.ini", the XML mailing's work folder, the bank
// logos) writes there while the folder can be written, where the suite's
// other modules share the files; and in the user's XDG folders when it
// cannot (an installed program), reading back from the same place.

#include "base/logarquivo.h"
#include "mail/configmail.h"
#include "mail/envioemailcontroller.h"
#include "platform/inifile.h"
#include "signon/ui/servicostelasenha.h"
#include "sintegra/ui/fgerasintegra.h"
#include "support/pastasomenteleitura.h"
#include "support/pastasusuario.h"
#include "update/core/atualizadorcliente.h"
#include "update/core/avisosgravados.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString le(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Each writer once, wherever it chooses to write.
void gravaTudo(const QString& recursos) {
    TConfigMail mail;
    mail.NomeEmpresa = QStringLiteral("EMPRESA DEMO");
    mail.De = QStringLiteral("fiscal@empresa.com.br");
    mail.Servidor_smtp = QStringLiteral("smtp.empresa.com.br");
    mail.Autenticado = mail.SSL = mail.AUTENTICASERVIDORHH = mail.Criptografia = QStringLiteral("N");
    mail.Grava();

    AvisosGravados avisos;
    TAtualizadorCliente(avisos).PGravaServidorIni(QStringLiteral("servidor-demo"));

    platform::IniFile opcoes(TFGeraSintegra::ArquivoOpcoes());
    opcoes.writeString(QStringLiteral("FGeraSintegra"), QStringLiteral("ckECF"), QStringLiteral("1"));
    opcoes.updateFile();

    getLogArquivo()->Info(QStringLiteral("TesteGravacao"), QStringLiteral("linha de teste da pasta de gravação"));
    TLogArquivo::aguardaGravacao();

    PExtraiLogosBancos(recursos);
}

}  // namespace

TEST(GravacaoPastaPrograma, CadaArquivoNaPastaDoProgramaOuNaDoUsuario) {
    // The bank logos' resources, as a build that carries them has them.
    QTemporaryDir recursos;
    QDir().mkpath(recursos.filePath(QStringLiteral("RCDATA")));
    for (const char* nome : {"RCDATA/CREDISISBMP", "RCDATA/BBBMP"}) {
        QFile f(recursos.filePath(QLatin1String(nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BM");
    }
    for (const bool somenteLeitura : {false, true}) {
        SCOPED_TRACE(somenteLeitura ? "pasta do programa sem gravação" : "pasta do programa gravável");
        PastasDoUsuario pastas;
        // The suite's own connection settings stay in the program folder.
        {
            QFile veltrax(pastas.programa() + QStringLiteral("Veltrax.ini"));
            ASSERT_TRUE(veltrax.open(QIODevice::WriteOnly));
            veltrax.write("[Conexao]\r\nUsuario=\r\n");
        }
        std::unique_ptr<PastaSomenteLeitura> trava;
        if (somenteLeitura) {
            trava = std::make_unique<PastaSomenteLeitura>(pastas.programa());
            if (!trava->ok()) GTEST_SKIP() << "não foi possível tirar a permissão de gravação da pasta";
        }
        const QString configuracao = somenteLeitura ? pastas.configuracao() : pastas.programa();
        const QString dados = somenteLeitura ? pastas.dados() : pastas.programa();

        gravaTudo(recursos.path());

        EXPECT_EQ(TConfigMail::Arquivo(), configuracao + QStringLiteral("ConfigMail.ini"));
        ASSERT_TRUE(TConfigMail::Existe());
        EXPECT_EQ(TConfigMail::Le().NomeEmpresa, QStringLiteral("EMPRESA DEMO"));  // read where written
        EXPECT_TRUE(le(configuracao + QStringLiteral("Veltrax.ini")).contains(QStringLiteral("Servidor=servidor-demo")));
        EXPECT_EQ(TFGeraSintegra::ArquivoOpcoes(), configuracao + QStringLiteral("Brenomix.ini"));
        EXPECT_TRUE(le(configuracao + QStringLiteral("Brenomix.ini")).contains(QStringLiteral("ckECF=1")));
        EXPECT_EQ(TLogArquivo::pastaLog(), dados + QStringLiteral("log/"));
        const QStringList logs = QDir(dados + QStringLiteral("log")).entryList({QStringLiteral("*.txt")}, QDir::Files);
        ASSERT_EQ(logs.size(), 1);
        EXPECT_TRUE(le(dados + QStringLiteral("log/") + logs[0]).contains(QStringLiteral("linha de teste da pasta de gravação")));
        EXPECT_EQ(TEnvioEmailController(QSqlDatabase(), QStringLiteral("01"), QStringLiteral("DEMO")).pastaTrabalho(),
                  dados + QStringLiteral("tmp_xml_01/"));
        EXPECT_TRUE(QFileInfo(dados + QStringLiteral("Logos/097.bmp")).isFile());
        EXPECT_TRUE(QFileInfo(dados + QStringLiteral("Logos/001.bmp")).isFile());

        // The suite's file is as it was; the program folder holds nothing else
        // when it cannot be written.
        EXPECT_EQ(le(pastas.programa() + QStringLiteral("Veltrax.ini")).left(9), QStringLiteral("[Conexao]"));
        if (somenteLeitura) {
            EXPECT_EQ(QDir(pastas.programa()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{QStringLiteral("Veltrax.ini")});
            EXPECT_FALSE(le(pastas.programa() + QStringLiteral("Veltrax.ini")).contains(QStringLiteral("ATUALIZADOR")));
        } else {
            EXPECT_FALSE(QFileInfo::exists(pastas.configuracao()));
            EXPECT_FALSE(QFileInfo::exists(pastas.dados()));
        }
    }
}
