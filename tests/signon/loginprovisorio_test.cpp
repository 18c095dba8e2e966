/*
 * Checks the provisional login by its two effects: the logged-in globals or the refusal raised,
 * and what became of the oversized log. SetUp points the program's connection at the test database
 * and writes the log into the program's own log folder; each test calls efetuaLogin, waits for
 * pending log work and lists that folder. The connection and the globals outlive a test, so
 * TearDown clears them.
 */
#include "signon/loginprovisorio.h"

#include "base/criptografia.h"
#include "base/erro.h"
#include "base/globais.h"
#include "base/logarquivo.h"
#include "data/conexoesmenu.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A database with one branch, an active and an inactive user, the program
// pointed at it, and in its log folder a file big enough to be archived.
class LoginProvisorioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both users store the same encoded password, so BIA differs from ANA in ATIVO alone and
        // her refusal can only come from that.
        banco.executa(QStringLiteral(
                          "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('001', 'Matriz');"
                          "INSERT INTO CADUSUA (USUARIO, SENHA, NOME, CODEMPRESA, ATIVO) VALUES ('ANA', '%1', 'Ana', '001', 'S');"
                          "INSERT INTO CADUSUA (USUARIO, SENHA, NOME, CODEMPRESA, ATIVO) VALUES ('BIA', '%1', 'Bia', '001', 'N')")
                          .arg(CodificaSenha(QStringLiteral("s3nha"), 8)));
        TMenuPrinConexoes::setCnVeltrax(banco.db());
        pastaLog = TLogArquivo::pastaLog();
        ASSERT_TRUE(QDir().mkpath(pastaLog));
        grande = pastaLog + QStringLiteral("LogGrande.txt");
        QFile f(grande);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte past TamanhoMaximo puts the file just over the limit. Comparing the count makes
        // a short write fail here, not later as a missing archive.
        ASSERT_EQ(f.write(QByteArray(TValidaLogThread::TamanhoMaximo + 1, 'a')), TValidaLogThread::TamanhoMaximo + 1);
    }
    void TearDown() override {
        TLogArquivo::aguardaGravacao();
        TMenuPrinConexoes::limpa();
        LimpaGlobais();
    }
    QStringList arquivos() const {
        return QDir(pastaLog).entryList({QStringLiteral("LogGrande*")}, QDir::Files, QDir::Name);
    }

    BancoTeste banco;
    ConexaoPrograma programa{banco};
    QString pastaLog, grande;
};

TEST_F(LoginProvisorioTest, LoginAceitoTerminaArquivandoOsLogs) {
    // The login is typed in lower case with spaces around it, yet the global must hold "ANA".
    TLoginProvisorio::efetuaLogin(QStringLiteral(" ana "), QStringLiteral("s3nha"), QStringLiteral("001"),
                                  QDate(2026, 12, 16));
    EXPECT_EQ(UsuarioLogadoLogin.get(), QStringLiteral("ANA"));
    EXPECT_EQ(CodEmpresaLogada.get(), QStringLiteral("001"));

    TLogArquivo::aguardaGravacao();
    // The pattern matches both the text file and its archive, so a single name ending in .zip also
    // proves that LogGrande.txt is gone.
    const QStringList depois = arquivos();
    ASSERT_EQ(depois.size(), 1) << depois.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(depois[0].startsWith(QStringLiteral("LogGrande-")) && depois[0].endsWith(QStringLiteral(".zip")))
        << depois[0].toStdString();
}

// A refused login raises its reason and leaves the logs as they were.
TEST_F(LoginProvisorioTest, LoginRecusadoNaoArquiva) {
    // Each case spoils one input of a login that would pass: unknown user, inactive user with the
    // right password, wrong password, unknown branch, null date.
    const struct {
        const char* usuario;
        const char* senha;
        const char* filial;
        QDate data;
        const char* motivo;
    } casos[] = {
        {"ZECA", "s3nha", "001", QDate(2026, 12, 16), "Usuário não cadastrado."},
        {"BIA", "s3nha", "001", QDate(2026, 12, 16), "Usuário inativo."},
        {"ANA", "errada", "001", QDate(2026, 12, 16), "Senha inválida."},
        {"ANA", "s3nha", "999", QDate(2026, 12, 16), "Empresa não cadastrada."},
        {"ANA", "s3nha", "001", QDate(), "Data de movimento inválida."},
    };
    for (const auto& c : casos) {
        try {
            TLoginProvisorio::efetuaLogin(QString::fromUtf8(c.usuario), QString::fromUtf8(c.senha),
                                          QString::fromUtf8(c.filial), c.data);
            ADD_FAILURE() << c.usuario << " " << c.senha;
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.motivo));
        }
        // The wait comes first so that archiving still under way could not be missed. All five
        // cases share the one file, so it must survive every refusal.
        TLogArquivo::aguardaGravacao();
        EXPECT_EQ(arquivos(), QStringList{QStringLiteral("LogGrande.txt")}) << c.motivo;
    }
}

}  // namespace
