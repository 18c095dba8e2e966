/*
 * Checks the reads made around login: active branches, registration parameters, trigger state,
 * module access, client code, the database update lock and the usage service settings. Each test
 * fills tables, calls the free functions and compares what they return; missing rows and columns
 * are answered with an empty value, zero or false and not with an error. Most functions receive
 * the connection, while those for the lock and the service take none and rely on the program
 * connection set up by the fixture. Globals, the parameter instance and the catalogue cache
 * outlive a test, so the fixture resets them.
 */
#include "signon/core/consultaslogin.h"

#include "base/globais.h"
#include "data/funcoesbd.h"
#include "data/parametrosbo.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"

#include <gtest/gtest.h>

namespace {

class ConsultasLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Branch 02 goes in before 01, so a result ordered by code cannot come from insertion
        // order, and 03 is inactive. The PARACAD row fills in ANOBASE only, which leaves the login
        // parameters unset.
        banco.executa(QStringLiteral(
            "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO, CGC, ENDERECO, CODCIDADE, FILIALATIVA) "
            "VALUES ('02', 'Filial', 'RJ', '1', 'Rua', '9', 'S');"
            "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, FILIALATIVA) VALUES ('01', 'Matriz', 'S');"
            "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, FILIALATIVA) VALUES ('03', 'Fechada', 'N');"
            "INSERT INTO PARACAD (ANOBASE) VALUES (50)"));
        LimpaCacheCatalogo();
    }
    void TearDown() override {
        LimpaGlobais();
        TParametrosBO::DestroyInstancia();
    }
    BancoTeste banco;
    ConexaoPrograma programa{banco};
};

}  // namespace

TEST_F(ConsultasLoginTest, FiliaisAtivasPorCodigo) {
    const auto filiais = FiliaisAtivas(banco.db());
    ASSERT_EQ(filiais.size(), 2u);
    EXPECT_EQ(filiais[0].Codigo, QStringLiteral("01"));
    EXPECT_EQ(filiais[1].Codigo, QStringLiteral("02"));
    EXPECT_EQ(filiais[1].Estado, QStringLiteral("RJ"));
    EXPECT_TRUE(LocalizaFilial(filiais, QStringLiteral("02")));
    // 03 exists but is inactive, so it never reached the list. Codes are compared as text, which
    // is why 2 does not find 02 on the next line.
    EXPECT_FALSE(LocalizaFilial(filiais, QStringLiteral("03")));
    EXPECT_FALSE(LocalizaFilial(filiais, QStringLiteral("2")));
}

TEST_F(ConsultasLoginTest, ParametrosDeCadastro) {
    EXPECT_EQ(FilialLocal(banco.db()), QString());
    // The column exists without a value, so the result is an empty text. The question mark would
    // only appear if there were no result at all, the answer kept for a missing column further
    // down.
    EXPECT_EQ(AbrirComboFiliais(banco.db()).value_or(QStringLiteral("?")), QString());
    EXPECT_FALSE(BloqueiaDataAposServidor(banco.db()));

    banco.executa(QStringLiteral("UPDATE PARACAD SET ACESSOFILIALLOCAL = 1, FILIALLOCAL = '02', ABRIRCOMBOFILIAIS = 'S', "
                                 "BLOQLOGINDATASUPSERV = 'S'"));
    EXPECT_EQ(FilialLocal(banco.db()), QStringLiteral("02"));
    EXPECT_EQ(AbrirComboFiliais(banco.db()).value_or(QString()), QStringLiteral("S"));
    EXPECT_TRUE(BloqueiaDataAposServidor(banco.db()));

    // A local branch needs both the switch and a code that is not blank: with the switch at 0 the
    // stored 02 is ignored, and with it at 1 two blanks still give an empty text.
    banco.executa(QStringLiteral("UPDATE PARACAD SET ACESSOFILIALLOCAL = 0"));
    EXPECT_EQ(FilialLocal(banco.db()), QString());
    banco.executa(QStringLiteral("UPDATE PARACAD SET ACESSOFILIALLOCAL = 1, FILIALLOCAL = '  '"));
    EXPECT_EQ(FilialLocal(banco.db()), QString());

    // An older table without the columns.
    banco.executa(QStringLiteral("ALTER TABLE PARACAD DROP ACESSOFILIALLOCAL; ALTER TABLE PARACAD DROP ABRIRCOMBOFILIAIS;"
                                 "ALTER TABLE PARACAD DROP BLOQLOGINDATASUPSERV"));
    // Without this, the functions could go on using the columns known before the drop and query
    // ones that are gone.
    LimpaCacheCatalogo();
    EXPECT_EQ(FilialLocal(banco.db()), QString());
    EXPECT_FALSE(AbrirComboFiliais(banco.db()));
    EXPECT_FALSE(BloqueiaDataAposServidor(banco.db()));
    EXPECT_EQ(DataServidor(banco.db()), QDate::currentDate());
}

TEST_F(ConsultasLoginTest, TriggersDaMvGeral) {
    EXPECT_FALSE(TriggersMvGeralDesativados(banco.db()));  // none exists: none counted
    banco.executa(QStringLiteral(
        "CREATE TRIGGER MVGERAL_BI0 FOR MVGERAL ACTIVE BEFORE INSERT POSITION 0 AS BEGIN END;"
        "CREATE TRIGGER MVGERAL_AI0 FOR MVGERAL ACTIVE AFTER INSERT POSITION 0 AS BEGIN END"));
    EXPECT_FALSE(TriggersMvGeralDesativados(banco.db()));
    // One inactive trigger is enough: MVGERAL_BI0 stays active and the answer still turns true.
    banco.executa(QStringLiteral("ALTER TRIGGER MVGERAL_AI0 INACTIVE"));
    EXPECT_TRUE(TriggersMvGeralDesativados(banco.db()));
}

TEST_F(ConsultasLoginTest, AcessoAoModuloECodigoDoCliente) {
    banco.executa(QStringLiteral("INSERT INTO ACESSOMODULO (USUARIO, SISTEMAC, TIPOACESSO) VALUES ('ANA', 'STG', 1);"
                                 "INSERT INTO ACESSOMODULO (USUARIO, SISTEMAC, TIPOACESSO) VALUES ('BIA', 'STG', NULL);"
                                 "INSERT INTO SENHAINSTALACAO (CODEMPRESA, CODCLIENTE) VALUES ('01', '12345678')"));
    EXPECT_EQ(TipoAcessoModulo(banco.db(), QStringLiteral("STG"), QStringLiteral("ANA")), 1);
    // Zero stands for three cases a caller cannot tell apart: a row for another module only, a row
    // with a null type (BIA) and no row (CIDA).
    EXPECT_EQ(TipoAcessoModulo(banco.db(), QStringLiteral("FAT"), QStringLiteral("ANA")), 0);
    EXPECT_EQ(TipoAcessoModulo(banco.db(), QStringLiteral("STG"), QStringLiteral("BIA")), 0);
    EXPECT_EQ(TipoAcessoModulo(banco.db(), QStringLiteral("STG"), QStringLiteral("CIDA")), 0);
    EXPECT_EQ(CodigoClienteDaFilial(banco.db(), QStringLiteral("01")), QStringLiteral("12345678"));
    // Branch 02 exists in FILIAIS but has no SENHAINSTALACAO row, so its code is empty.
    EXPECT_EQ(CodigoClienteDaFilial(banco.db(), QStringLiteral("02")), QString());
}

TEST_F(ConsultasLoginTest, BloqueioDeAtualizacaoEServicoDeUso) {
    // A missing ATUALIZANDO_BD row means that no update is running.
    EXPECT_FALSE(LeBloqueioAtualizacao().Ativo);
    banco.executa(QStringLiteral(
        "INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('ATUALIZANDO_BD', 'I', 1);"
        "INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('MAQUINA_ATLZ_BD', 'S', 'SERVIDOR01');"
        "INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('KESTROHUBAPIDATAANALYTICS_URL', 'S', 'https://uso.example/api');"
        "INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('KESTROHUBAPIDATAANALYTICS_TOKEN', 'S', 'T0K3N')"));
    // The lock is made of two PARADIV rows: an integer 1 that makes it active and the name of the
    // machine that holds it.
    const TBloqueioAtualizacao b = LeBloqueioAtualizacao();
    EXPECT_TRUE(b.Ativo);
    EXPECT_EQ(b.Maquina, QStringLiteral("SERVIDOR01"));
    // Lines in the message are parted by a lone carriage return, and the machine name stands
    // between double quotes.
    EXPECT_EQ(MensagemBloqueioAtualizacao(b.Maquina),
              QStringLiteral("Existe um processo de atualização de base de dados em andamento sendo realizado pela máquina "
                             "\"SERVIDOR01\".\rPor segurança, o acesso ao sistema não é permitido durante o processo.\r"
                             "Aguarde um momento e tente novamente."));
    // The read that follows already sees the release, so the lock is read from the database on
    // each call and not remembered.
    LiberaBloqueioAtualizacao();
    EXPECT_FALSE(LeBloqueioAtualizacao().Ativo);

    // Copies the two service rows into globals, so it has to run before anything reads the address
    // or the token.
    CarregaServicoUso();
    EXPECT_EQ(UrlDataAnalytics.get(), QStringLiteral("https://uso.example/api"));
    EXPECT_EQ(TokenDataAnalytics.get(), QStringLiteral("T0K3N"));
}
