/*
 * Checks that the address and token for data analytics are loaded from PARADIV rows into two
 * global settings, with blanks trimmed and missing rows giving empty values.
 */
#include "base/globais.h"
#include "data/dataanalytics.h"
#include "data/parametrosbo.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"

#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

class DataAnalyticsTest : public ::testing::Test {
protected:
    // The parameter object is shared, so it is dropped before the test to make it read this test's
    // database.
    void SetUp() override { TParametrosBO::DestroyInstancia(); }
    void TearDown() override {
        TParametrosBO::DestroyInstancia();
        LimpaGlobais();
    }
    BancoTeste banco;
    // Built from banco, so it must be declared after it and is destroyed before it.
    ConexaoPrograma conexao{banco};
};

}  // namespace

TEST_F(DataAnalyticsTest, EnderecoETokenDosParametros) {
    banco.executa(QStringLiteral(
        "INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('KESTROHUBAPIDATAANALYTICS_URL', 'S', ' https://uso.exemplo/api ');"
        "INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('KESTROHUBAPIDATAANALYTICS_TOKEN', 'S', 'tk-1')"));
    CarregaConfiguracaoDataAnalytics();
    EXPECT_EQ(UrlDataAnalytics.get(), "https://uso.exemplo/api");
    EXPECT_EQ(TokenDataAnalytics.get(), "tk-1");
}

TEST_F(DataAnalyticsTest, SemAsLinhasFicamVazios) {
    // Old values are planted first, so that empty results prove an overwrite.
    UrlDataAnalytics.set(QStringLiteral("http://anterior"));
    TokenDataAnalytics.set(QStringLiteral("anterior"));
    CarregaConfiguracaoDataAnalytics();
    EXPECT_EQ(UrlDataAnalytics.get(), QString());
    EXPECT_EQ(TokenDataAnalytics.get(), QString());
}
