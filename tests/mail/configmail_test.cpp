/*
 * Tests TConfigMail against a real ConfigMail.ini in a temporary program folder: the bytes and
 * permissions Grava leaves, the defaults Le fills in, and the coding of the login and password.
 * The fixture sets the program folder before a test and clears it afterwards, so the static calls
 * find the file that test has written. Raw bytes go in through escreve and come out through
 * conteudo, which keeps line ends and the character set visible.
 */
#include "base/datas.h"
#include "mail/configmail.h"
#include "platform/pastaprograma.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// GoogleTest looks this up beside QString, so it must stay in the global namespace; without it a
// failed comparison would not show the text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

class ConfigMailTest : public ::testing::Test {
protected:
    void SetUp() override { platform::definePastaPrograma(dir.path()); }
    // Runs before the dir member is destroyed and removes its folder, so a later test does not
    // inherit a path that is gone.
    void TearDown() override { platform::definePastaPrograma(QString()); }
    QByteArray conteudo() const {
        QFile f(dir.filePath(QStringLiteral("ConfigMail.ini")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    void escreve(const QByteArray& bytes, const QString& nome = QStringLiteral("ConfigMail.ini")) {
        QFile f(dir.filePath(nome));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    QTemporaryDir dir;
};

TEST_F(ConfigMailTest, GravaAsChavesNaOrdemDaSuiteEmWindows1252SoParaODono) {
    TConfigMail c;
    c.OpcaoEnvio = 0;
    c.NomeEmpresa = QStringLiteral("Padaria São João");
    c.De = QStringLiteral("padaria@exemplo.com.br");
    c.Servidor_smtp = QStringLiteral("smtp.exemplo.com.br");
    c.Autenticado = c.Criptografia = c.SSL = QStringLiteral("S");
    c.AUTENTICASERVIDORHH = QStringLiteral("N");
    // The code is three decimal digits per character, last character first: "abc" is 97, 98, 99
    // and becomes 099098097, "xy" becomes 121120.
    c.Usuario = TConfigMail::Codifica(QStringLiteral("abc"));
    c.Senha = TConfigMail::Codifica(QStringLiteral("xy"));
    c.Grava();
    EXPECT_EQ(conteudo(), QByteArray("[Email]\r\nOpcaoEnvio=0\r\nNomeEmpresa=Padaria S\xe3o Jo\xe3o\r\n"
                                     "De=padaria@exemplo.com.br\r\nServidor_smtp=smtp.exemplo.com.br\r\n"
                                     "Autenticado=S\r\nCriptografia=S\r\nUsuario=099098097\r\nSenha=121120\r\n"
                                     "SSL=S\r\nAUTENTICASERVIDORHH=N\r\n\r\n"));
    const QFileInfo info(dir.filePath(QStringLiteral("ConfigMail.ini")));
    const QFileDevice::Permissions outros = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(info.permissions() & outros);
    EXPECT_TRUE(info.permissions() & QFileDevice::ReadOwner);
    EXPECT_TRUE(info.permissions() & QFileDevice::WriteOwner);

    const TConfigMail lido = TConfigMail::Le();
    EXPECT_EQ(lido.NomeEmpresa, c.NomeEmpresa);
    EXPECT_EQ(TConfigMail::Decodifica(lido.Usuario), QStringLiteral("abc"));
    EXPECT_EQ(TConfigMail::Decodifica(lido.Senha), QStringLiteral("xy"));
}

TEST_F(ConfigMailTest, ArquivoExistenteAbertoATodosFicaSoDoDonoEGuardaOutrasChaves) {
    // The name differs in case from ConfigMail.ini, so on a case-sensitive file system Existe, Le
    // and Grava must still settle on this one file. A second file made by Grava would leave the
    // permissions checked below unchanged.
    escreve("[Email]\r\nDe=a@b.com\r\n[Outro]\r\nChave=1\r\n", QStringLiteral("configmail.INI"));
    QFile::setPermissions(dir.filePath(QStringLiteral("configmail.INI")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ASSERT_TRUE(TConfigMail::Existe());
    TConfigMail c = TConfigMail::Le();
    EXPECT_EQ(c.De, QStringLiteral("a@b.com"));
    c.Grava();
    const QFileInfo info(dir.filePath(QStringLiteral("configmail.INI")));
    EXPECT_FALSE(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QFile f(info.filePath());
    f.open(QIODevice::ReadOnly);
    EXPECT_TRUE(f.readAll().contains("[Outro]\r\nChave=1\r\n"));
}

TEST_F(ConfigMailTest, PadroesDeUmArquivoSemAsChaves) {
    escreve("[Email]\r\n");
    const TConfigMail c = TConfigMail::Le();
    EXPECT_EQ(c.NomeEmpresa, QStringLiteral("NOME DA EMPRESA"));
    EXPECT_EQ(c.Autenticado, QStringLiteral("S"));
    EXPECT_EQ(c.SSL, QStringLiteral("S"));
    EXPECT_EQ(c.AUTENTICASERVIDORHH, QStringLiteral("S"));
    // N goes with the default login and password, which are plain text and not digit codes.
    EXPECT_EQ(c.Criptografia, QStringLiteral("N"));
    EXPECT_EQ(c.Usuario, QStringLiteral("SEU LOGIN"));
    EXPECT_EQ(c.Senha, QStringLiteral("SUA SENHA"));
    EXPECT_EQ(c.OpcaoEnvio, 0);
}

TEST_F(ConfigMailTest, OpcaoDeEnvioQueNaoEInteiroFalhaNaLeitura) {
    // A missing key gives 0, as the test above shows, but text that is no integer must raise an
    // error and not fall back to it.
    escreve("[Email]\r\nOpcaoEnvio=um\r\n");
    EXPECT_THROW(TConfigMail::Le(), ErroConversao);
    EXPECT_THROW(TConfigMail::LeOpcaoEnvio(), ErroConversao);
}

TEST_F(ConfigMailTest, CredencialDanificadaNaoApareceNaMensagem) {
    // The first code has 7 digits, not a multiple of three; the second has 9 characters but a
    // letter in its first group. Since the coding can be undone, the message may not repeat even
    // the leading "09".
    for (const QString& codigo : {QStringLiteral("0990980"), QStringLiteral("09x098097")}) {
        try {
            TConfigMail::Decodifica(codigo);
            ADD_FAILURE() << "aceitou " << codigo.toStdString();
        } catch (const ErroConversao& e) {
            EXPECT_FALSE(e.mensagem().contains(codigo));
            EXPECT_FALSE(e.mensagem().contains(QStringLiteral("09")));
        }
    }
    // Text shorter than one three-digit group comes back unchanged instead of raising an error.
    EXPECT_EQ(TConfigMail::Decodifica(QStringLiteral("ab")), QStringLiteral("ab"));
}

TEST_F(ConfigMailTest, ApagaOArquivo) {
    escreve("[Email]\r\n");
    TConfigMail::Apaga();
    EXPECT_FALSE(TConfigMail::Existe());
    TConfigMail::Apaga();  // nothing to delete
}

}  // namespace
