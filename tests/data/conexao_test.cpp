/*
 * Exercises how TConexao picks path, user and password from several sources, how it runs
 * transactions, and how driver errors become messages for the user. The fixture supplies an empty
 * program folder and unset variables; a test puts files or variables in place, and carrega then
 * reloads the shared TConexao and copies out its choice. VeltraxCheckout.ini and Caminho.ini each
 * win over Caminho.Dir, which wins over the environment, and the alias file serves when the
 * environment is incomplete. Sources must be written before the load, because TConexao is a single
 * instance that keeps what it last read.
 */
#include "base/configuracao.h"
#include "base/criptografia.h"
#include "base/erro.h"
#include "base/logarquivo.h"
#include "data/conexao.h"
#include "platform/pastaprograma.h"
#include "platform/win1252.h"
#include "support/bancoteste.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A program folder of its own and a clean environment for each test.
class ConexaoTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : kVariaveis) {
            // qgetenv returns an empty value both for an unset and for an empty variable, so the
            // third field records which of the two it was.
            m_antigas.push_back({v, qgetenv(v), qEnvironmentVariableIsSet(v)});
            qunsetenv(v);
        }
        // Configuration files are looked up in the program folder. Pointing it at the temporary
        // one keeps files of a real installation out of the results.
        platform::definePastaPrograma(m_pasta.path());
    }
    void TearDown() override {
        // The temporary folder is deleted with the fixture, so the global setting must stop naming
        // it.
        platform::definePastaPrograma(QString());
        // Variables that did not exist before are removed again rather than left behind empty.
        for (const auto& a : m_antigas)
            if (a.definida) qputenv(a.nome, a.valor); else qunsetenv(a.nome);
    }
    // Opening for writing truncates, so a second call with the same name replaces the file in
    // mid-test. The text goes out in Windows-1252, the encoding the accented cases depend on, and
    // the file is closed when f goes out of scope. A failed ASSERT leaves only this helper, not
    // the calling test.
    void escreve(const QString& nome, const QString& conteudo) {
        QFile f(QDir(m_pasta.path()).filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(platform::paraWin1252(conteudo));
    }
    void ambiente(const char* caminho, const char* usuario, const char* senha) {
        qputenv("CAMINHOBANCOVELTRAX", caminho);
        qputenv("USUARIOBANCOVELTRAX", usuario);
        qputenv("SENHABANCOVELTRAX", senha);
    }
    struct Resultado { QString caminho, usuario, senha; };
    Resultado carrega() {
        // The same instance serves all the tests, so values from an earlier load stay in it until
        // carregaConfiguracao runs again.
        TConexao& c = TConexao::getInstancia();
        c.carregaConfiguracao();
        // The strings are held by value, so a result stays valid after a later load changes the
        // instance.
        return {c.caminho(), c.usuario(), c.senha()};
    }

    // A variable that influences the configuration belongs in this list, otherwise its value on
    // the developer's machine leaks into the tests.
    static constexpr const char* kVariaveis[] = {"CAMINHOBANCOVELTRAX", "USUARIOBANCOVELTRAX", "SENHABANCOVELTRAX",
                                                 "PELVANTORI_SENHAPADRAOBANCO"};
    struct Antiga { const char* nome; QByteArray valor; bool definida; };
    std::vector<Antiga> m_antigas;
    QTemporaryDir m_pasta;
};

// Password expected with the alias file, with Caminho.Dir and with a blank Senha in Veltrax.ini.
// It applies only while PELVANTORI_SENHAPADRAOBANCO is unset, which SetUp ensures.
const QString kPadrao = QStringLiteral("plumtrove");

}  // namespace

TEST_F(ConexaoTest, AmbienteCompletoEUsadoSemEspacos) {
    ambiente("  /dados/v.fdb ", " joao ", " segredo ");
    const auto r = carrega();
    EXPECT_EQ(r.caminho, QStringLiteral("/dados/v.fdb"));
    EXPECT_EQ(r.usuario, QStringLiteral("joao"));
    EXPECT_EQ(r.senha, QStringLiteral("segredo"));
}

// A password of blanks counts as missing, and one missing value discards the whole environment
// set, path included. From the alias only SERVER NAME is used: OUTRO is ignored and the user is
// SYSDBA. The path itself contains an equals sign, so the line must be split at the first one
// only.
TEST_F(ConexaoTest, AmbienteIncompletoCaiNoAlias) {
    ambiente("/dados/v.fdb", "joao", "  ");
    escreve(QStringLiteral("veltrax.ALIAS"),
            QStringLiteral("[VELTRAX]\r\nSERVER NAME=srv:/x=y\r\nUSER NAME=OUTRO\r\n"));
    const auto r = carrega();
    EXPECT_EQ(r.caminho, QStringLiteral("srv:/x=y"));
    EXPECT_EQ(r.usuario, QStringLiteral("SYSDBA"));
    EXPECT_EQ(r.senha, kPadrao);
}

TEST_F(ConexaoTest, AliasLongoECortadoEm255) {
    // File name and section are written in another case than in the test above and the lines end
    // in a bare line feed; both forms must be found. Of the 300 characters, 255 remain.
    escreve(QStringLiteral("Veltrax.alias"), QStringLiteral("[veltrax]\nSERVER NAME=") + QString(300, QLatin1Char('a')) + QStringLiteral("\n"));
    EXPECT_EQ(carrega().caminho, QString(255, QLatin1Char('a')));
}

TEST_F(ConexaoTest, SemNenhumaFonteFalhaComAMensagemDeConexao) {
    try {
        carrega();
        FAIL() << "sem fonte de configuração deveria falhar";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Não foi possível conectar ao banco de dados. \r"))) << e.what();
    }
}

// Only the first line of the file is the path. User and password are not taken from the
// environment even though it is complete, so sources are not mixed.
TEST_F(ConexaoTest, CaminhoDirVenceOAmbiente) {
    ambiente("/env.fdb", "joao", "segredo");
    escreve(QStringLiteral("CAMINHO.DIR"), QStringLiteral("servidor:/dados/veltrax.fdb\r\noutra linha\r\n"));
    const auto r = carrega();
    EXPECT_EQ(r.caminho, QStringLiteral("servidor:/dados/veltrax.fdb"));
    EXPECT_EQ(r.usuario, QStringLiteral("SYSDBA"));
    EXPECT_EQ(r.senha, kPadrao);
}

// The variable replaces the built-in default password, not one that a source supplies.
TEST_F(ConexaoTest, SenhaPadraoVemDaConfiguracao) {
    qputenv("PELVANTORI_SENHAPADRAOBANCO", "outrasenha");
    escreve(QStringLiteral("Caminho.Dir"), QStringLiteral("/x.fdb"));
    EXPECT_EQ(carrega().senha, QStringLiteral("outrasenha"));
}

TEST_F(ConexaoTest, CaminhoIniSecoesEDecifra) {
    // DATABASENF empty: DATABASEESTOQUE is used, user and password deciphered.
    escreve(QStringLiteral("caminho.ini"),
            QStringLiteral("[DATABASENF]\r\n[DATABASEESTOQUE]\r\nCaminho=/estoque.fdb\r\nUsuario=%1\r\nSenha=%2\r\n")
                .arg(Cifra(QStringLiteral("ESTOQUE"), 20), Cifra(QStringLiteral("sênha"), 20)));
    // Both files are present, which proves that Caminho.ini is preferred.
    escreve(QStringLiteral("Caminho.Dir"), QStringLiteral("/perde.fdb"));
    auto r = carrega();
    EXPECT_EQ(r.caminho, QStringLiteral("/estoque.fdb"));
    EXPECT_EQ(r.usuario, QStringLiteral("ESTOQUE"));
    EXPECT_EQ(r.senha, QStringLiteral("sênha"));

    // DATABASENF with only a path: empty user and password.
    escreve(QStringLiteral("caminho.ini"), QStringLiteral("[DATABASENF]\r\nCaminho=/nf.fdb\r\n[DATABASEESTOQUE]\r\nCaminho=/e.fdb\r\n"));
    r = carrega();
    EXPECT_EQ(r.caminho, QStringLiteral("/nf.fdb"));
    EXPECT_TRUE(r.usuario.isEmpty());
    EXPECT_TRUE(r.senha.isEmpty());
}

// Veltrax.ini overrides user and password but leaves the path from Caminho.ini. Its blank Senha
// gives the default password and does not let the one from Caminho.ini through.
TEST_F(ConexaoTest, VeltraxIniTrocaUsuarioESenha) {
    escreve(QStringLiteral("Caminho.ini"), QStringLiteral("[DATABASENF]\r\nCaminho=/nf.fdb\r\nUsuario=%1\r\nSenha=%2\r\n")
                                               .arg(Cifra(QStringLiteral("NF"), 10), Cifra(QStringLiteral("senhanf"), 10)));
    escreve(QStringLiteral("Veltrax.ini"), QStringLiteral("[Conexao]\r\nUsuario=%1\r\nSenha=\r\n").arg(Cifra(QStringLiteral("GERENTE"), 10)));
    const auto r = carrega();
    EXPECT_EQ(r.caminho, QStringLiteral("/nf.fdb"));
    EXPECT_EQ(r.usuario, QStringLiteral("GERENTE"));
    EXPECT_EQ(r.senha, kPadrao);
}

TEST_F(ConexaoTest, CheckoutVenceTudoESenhaDeDezCaracteresDecodificaTresGrupos) {
    escreve(QStringLiteral("Caminho.Dir"), QStringLiteral("/perde.fdb"));
    escreve(QStringLiteral("Veltrax.ini"), QStringLiteral("[Conexao]\r\nUsuario=%1\r\n").arg(Cifra(QStringLiteral("PERDE"), 10)));
    // "abc" as three-digit codes, plus a tenth character that is ignored.
    escreve(QStringLiteral("VeltraxCheckout.ini"), QStringLiteral("[CONEXAO]\r\nCaminho=caixa:/pdv.fdb\r\nUsuario=CAIXA\r\nSenha=0990980979\r\n"));
    auto r = carrega();
    EXPECT_EQ(r.caminho, QStringLiteral("caixa:/pdv.fdb"));
    EXPECT_EQ(r.usuario, QStringLiteral("CAIXA"));
    EXPECT_EQ(r.senha, QStringLiteral("abc"));

    // Letters can't be read as three-digit codes. The failure must surface as the usual connection
    // message, not as a wrong password passed on.
    escreve(QStringLiteral("VeltraxCheckout.ini"), QStringLiteral("[CONEXAO]\r\nCaminho=/pdv.fdb\r\nUsuario= \r\nSenha=abc\r\n"));
    try {
        carrega();
        FAIL() << "senha que não é código de três dígitos deveria falhar";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Não foi possível conectar ao banco de dados. \r"))) << e.what();
    }
}

// criaConexao is called without a previous carrega, so it has to pick up the variables itself. The
// first transaction is confirmed and the second cancelled, and the final count tells whether both
// took effect.
TEST_F(ConexaoTest, AbreOBancoEmbutidoETransacaoCompartilhada) {
    BancoTeste banco;
    qputenv("CAMINHOBANCOVELTRAX", banco.caminho().toUtf8());
    qputenv("USUARIOBANCOVELTRAX", "SYSDBA");
    qputenv("SENHABANCOVELTRAX", "qualquer");
    TConexao& c = TConexao::getInstancia();
    QSqlDatabase db = c.criaConexao();
    ASSERT_TRUE(db.isOpen());
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE T (ID INTEGER)")));
    }
    c.iniciaTransacao(1, &db);
    c.iniciaTransacao(1, &db);  // joins: no error, no nesting
    EXPECT_TRUE(c.emTransacao(&db));
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO T VALUES (1)")));
    }
    // One confirmation ends the transaction although it was started twice. Joining keeps no count,
    // so whoever confirms first confirms for all who joined.
    c.confirmaTransacao(1, &db);
    EXPECT_FALSE(c.emTransacao(&db));
    EXPECT_NO_THROW(c.confirmaTransacao(1, &db));  // nothing running: nothing happens
    EXPECT_NO_THROW(c.cancelaTransacao(1, &db));

    c.iniciaTransacao(1, &db);
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO T VALUES (2)")));
    }
    c.cancelaTransacao(1, &db);
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM T")));
    ASSERT_TRUE(q.next());
    // Row 1 was confirmed and row 2 cancelled, which leaves one.
    EXPECT_EQ(q.value(0).toInt(), 1);
    // The query must let go of its result before the connection is given back.
    q.finish();
    TConexao::liberaConexao(db);
}

TEST_F(ConexaoTest, FalhaAoAbrirTraduzERegistraNoLog) {
    // The folder exists but the file does not, so opening fails. qPrintable points into a
    // temporary that lives until the end of this statement, and ambiente has copied the text into
    // the environment by then.
    ambiente(qPrintable(m_pasta.filePath(QStringLiteral("naoexiste.fdb"))), "SYSDBA", "x");
    try {
        QSqlDatabase db = TConexao::getInstancia().criaConexao();
        FAIL() << "banco inexistente deveria falhar";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Ocorreu um erro ao tentar comunicar com o banco de dados.\rMotivo: ")))
            << e.what();
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("inacessível"))) << e.what();
    }
    // The log is written in the background, so reading it without this wait could miss the entry.
    getLogArquivo()->aguardaGravacao();
    QFile log(getLogArquivo()->getArquivo());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString texto = platform::deWin1252(log.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral(" ERRO : [TConexao")));
}

// Only the start of each translation is compared. A null in a required column is translated with
// the column name cut out at the comma: without a comma the name is empty, and with a value other
// than null the text stays as it came. Order matters where patterns overlap: an unknown table wins
// over an unknown column in the same message, and a file already opened elsewhere wins over the
// general I/O error. Unknown messages are returned as they are.
TEST(TraduzErroBanco, TabelaDeTraducoes) {
    struct Caso { QString mensagem; QString comeca; };
    const Caso casos[] = {
        {QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint \"PK_X\" on table \"X\""),
         QStringLiteral("O registro não pode ser gravado, os dados informados estão duplicados.")},
        {QStringLiteral("validation error for column NOME, value \"*** null ***\""),
         QStringLiteral("O registro não pode ser gravado, o campo 'NOME' possui um valor inválido.")},
        {QStringLiteral("validation error for column NOME value \"*** null ***\""),
         QStringLiteral("O registro não pode ser gravado, o campo '' possui um valor inválido.")},
        {QStringLiteral("validation error for column NOME, value \"abc\""), QStringLiteral("validation error for column NOME")},
        {QStringLiteral("internal gds software consistency check"), QStringLiteral("O arquivo Banco de Dados está inacessível no momento.\rAcione")},
        {QStringLiteral("database file appears corrupt ()"), QStringLiteral("O arquivo Banco de Dados está inacessível no momento.\rAcione")},
        {QStringLiteral("I/O error for file \"/x.fdb\""), QStringLiteral("O arquivo Banco de Dados está inacessível no momento.\rCertifique-se")},
        {QStringLiteral("Table unknown X; Column unknown Y"), QStringLiteral("O Banco de Dados está com a estrutura incorreta")},
        {QStringLiteral("Column unknown Y"), QStringLiteral("Campo não existe.")},
        {QStringLiteral("violation of FOREIGN KEY constraint"), QStringLiteral("O Banco de Dados está com a estrutura incorreta")},
        {QStringLiteral("arithmetic exception, numeric overflow, or string truncation"), QStringLiteral("A informação preenchida está ultrapassando")},
        {QStringLiteral("lock conflict on no wait transaction"), QStringLiteral("Interrompa o processo")},
        {QStringLiteral("conversion error from string \"a\""), QStringLiteral("Possivelmente existe uma divergência")},
        {QStringLiteral("The operation timed out"), QStringLiteral("Durante a integração dos dados")},
        {QStringLiteral("unavailable database"), QStringLiteral("Banco de Dados inacessível.\rCaso")},
        {QStringLiteral("Error while trying to open file"), QStringLiteral("Banco de dados inacessível. \rA situação")},
        {QStringLiteral("Unable to complete network request to host \"srv\""), QStringLiteral("Banco de dados inacessível.\rCaso este alerta esteja ocorrendo apenas neste computador, recomendo verificar")},
        // The embedded engine when another process holds the file (as Qt's driver gives it).
        {QStringLiteral("I/O error during \"lock\" operation for file \"/dados/veltrax.fdb\" - Database already opened "
                        "with engine instance, incompatible with current Error opening database"),
         QStringLiteral("O banco de dados está aberto por outro programa.\rUm banco de dados usado sem servidor")},
        {QStringLiteral("outra coisa"), QStringLiteral("outra coisa")},
    };
    for (const Caso& c : casos)
        EXPECT_TRUE(TraduzErroBanco(c.mensagem).startsWith(c.comeca)) << c.mensagem.toStdString() << " -> "
                                                                        << TraduzErroBanco(c.mensagem).toStdString();
}
