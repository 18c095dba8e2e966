/*
 * Checks how the use of a routine is reported over HTTP: the JSON body by itself, the POST sent in
 * the background, the cases where nothing is sent, and a service that does not answer. The fixture
 * stores two branches and a version text; a test then picks a branch with loga, sets the address
 * global and calls RegistraRotina. That call returns before the report ends, so tests that expect
 * a request line up with it through aguardaRequisicoes and AguardaTermino. Session and globals are
 * shared between tests, hence the reset in TearDown.
 */
#include "base/erro.h"
#include "base/globais.h"
#include "data/sessao.h"
#include "services/threaddataanalyticsrest.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"
#include "support/servidorhttpteste.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in QString's
// namespace and not in the anonymous one below.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

class RelatorioUsoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The quotes in the first name test the JSON escaping. The second number has 11 digits and
        // a trailing blank, against 14 digits in the first.
        banco.executa(QStringLiteral(
            "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC) VALUES ('01', 'Loja \"Central\"', '12345678000195');"
            "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC) VALUES ('02', 'Produtor', '12345678901 ')"));
        TextoVersao.set(QStringLiteral("v.9"));
    }
    void TearDown() override {
        // Waiting comes first, so no report outlives its test while session and globals change. ZZ
        // is not among the stored branches, which leaves the next test without a valid one.
        EXPECT_TRUE(TThreadDataAnalyticsRest::AguardaTermino(30000));
        TSessao::get().setFilialLogada(QStringLiteral("ZZ"));
        LimpaGlobais();
    }
    void loga(const char* filial) { TSessao::get().setFilialLogada(QString::fromLatin1(filial)); }

    // Declared before conexao, which is built from it and so must be destroyed first.
    BancoTeste banco;
    ConexaoPrograma conexao{banco};
};

}  // namespace

TEST_F(RelatorioUsoTest, CorpoComSeisMembrosEmOrdemEJSONValido) {
    loga("01");
    // Quote, backslash, tab, line break and non-ASCII letters must all survive the trip through
    // the parser.
    const QString rotina = QStringLiteral("Gerador \"Sintegra\" \\ de\tteste\nção");
    const QString corpo = TThreadDataAnalyticsRest::MontaJSON(rotina);

    QJsonParseError erro{};
    const QJsonObject o = QJsonDocument::fromJson(corpo.toUtf8(), &erro).object();
    ASSERT_EQ(erro.error, QJsonParseError::NoError) << corpo.toStdString();
    EXPECT_EQ(o.size(), 6);
    EXPECT_EQ(o.value("rotina").toString(), rotina);
    EXPECT_EQ(o.value("nomeUsuario").toString(), TSessao::get().getNomeComputador());
    EXPECT_EQ(o.value("unit").toString(), TThreadDataAnalyticsRest::TextoUnit());
    EXPECT_EQ(o.value("nomeCnpj").toString(), "Loja \"Central\"");
    EXPECT_EQ(o.value("versao").toString(), "v.9");

    // Member order is checked on the raw text, because QJsonObject does not keep it. The 8 lines
    // are two braces and six members, so member i sits on line i + 1.
    const QStringList linhas = corpo.split(QStringLiteral("\r\n"));
    ASSERT_EQ(linhas.size(), 8);
    EXPECT_EQ(linhas.first(), "{");
    EXPECT_EQ(linhas.last(), "}");
    const char* chaves[] = {"nomeUsuario", "unit", "rotina", "cnpj", "nomeCnpj", "versao"};
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(linhas[i + 1].trimmed().startsWith(QLatin1Char('"') + QLatin1String(chaves[i]) + QLatin1Char('"')))
            << linhas[i + 1].toStdString();
    EXPECT_FALSE(corpo.contains(QLatin1Char('\n') + QStringLiteral("ção")));  // the line break inside is escaped
}

TEST_F(RelatorioUsoTest, CnpjECpfPelaMascara) {
    // The trailing blank of branch 02 must not reach the mask: "12345678901 " gives
    // 123.456.789-01.
    const struct {
        const char* filial;
        const char* cnpj;
    } casos[] = {{"01", "12.345.678/0001-95"}, {"02", "123.456.789-01"}};
    for (const auto& c : casos) {
        loga(c.filial);
        const QJsonObject o = QJsonDocument::fromJson(TThreadDataAnalyticsRest::MontaJSON(QStringLiteral("x")).toUtf8()).object();
        EXPECT_EQ(o.value("cnpj").toString(), QString::fromLatin1(c.cnpj)) << c.filial;
    }
}

TEST_F(RelatorioUsoTest, RelatorioPostadoComTokenEmRotina) {
    ServidorHttpTeste servidor;
    loga("01");
    UrlDataAnalytics.set(servidor.url(QStringLiteral("/api")));
    TokenDataAnalytics.set(QStringLiteral("tk-9"));
    TThreadDataAnalyticsRest::RegistraRotina(QStringLiteral("Gerador Sintegra"));
    // The address is copied when the report starts: a later login does not redirect it.
    UrlDataAnalytics.set(QStringLiteral("http://127.0.0.1:1"));
    ASSERT_TRUE(servidor.aguardaRequisicoes(1));
    ASSERT_TRUE(TThreadDataAnalyticsRest::AguardaTermino(30000));
    const auto r = servidor.requisicoes()[0];
    EXPECT_EQ(r.metodo, "POST");
    // The route is appended to the configured base: "/api" plus "/rotina".
    EXPECT_EQ(QString::fromLatin1(r.alvo), "/api/rotina");
    EXPECT_EQ(QString::fromLatin1(r.cabecalho("Authorization")), "Bearer tk-9");
    // Rebuilding the body gives the same text only because branch and version are unchanged since
    // the report.
    EXPECT_EQ(QString::fromUtf8(r.corpo), TThreadDataAnalyticsRest::MontaJSON(QStringLiteral("Gerador Sintegra")));
    EXPECT_EQ(TThreadDataAnalyticsRest::EmAndamento(), 0);
}

TEST_F(RelatorioUsoTest, NadaEnviadoSemFilialOuSemEndereco) {
    ServidorHttpTeste servidor;
    UrlDataAnalytics.set(servidor.url());
    // The address is already set, so only the missing branch can stop this report. RegistraRotina
    // returns normally in the very state where MontaJSON throws.
    TThreadDataAnalyticsRest::RegistraRotina(QStringLiteral("Senha Inicial"));  // before the sign-on
    EXPECT_EQ(TThreadDataAnalyticsRest::EmAndamento(), 0);
    EXPECT_THROW(TThreadDataAnalyticsRest::MontaJSON(QStringLiteral("x")), Erro);

    loga("01");
    // With a valid branch, an address of blanks alone counts as none.
    UrlDataAnalytics.set(QStringLiteral("   "));
    TThreadDataAnalyticsRest::RegistraRotina(QStringLiteral("Gerador Sintegra"));
    EXPECT_EQ(TThreadDataAnalyticsRest::EmAndamento(), 0);
    EXPECT_TRUE(servidor.requisicoes().empty());
}

TEST_F(RelatorioUsoTest, ServicoQueNaoRespondeNaoPrendeQuemRelatou) {
    qputenv("PELVANTORI_TEMPOLIMITEREST", "1");
    {
        // The server lives until the wait below is over, so the report ends by time-out and not by
        // a closed connection.
        ServidorHttpTeste servidor;
        servidor.responde({200, "", "", true});
        loga("01");
        UrlDataAnalytics.set(servidor.url());
        TThreadDataAnalyticsRest::RegistraRotina(QStringLiteral("Gerador Sintegra"));
        // Back already while the service keeps the report waiting.
        ASSERT_TRUE(servidor.aguardaRequisicoes(1));
        EXPECT_EQ(TThreadDataAnalyticsRest::EmAndamento(), 1);
        // It ends by the client's time-out, silently.
        EXPECT_TRUE(TThreadDataAnalyticsRest::AguardaTermino(30000));
    }
    qunsetenv("PELVANTORI_TEMPOLIMITEREST");
}

TEST(RelatorioUso, RotaPeloTipo) {
    EXPECT_EQ(TThreadDataAnalyticsRest(TThreadDataAnalyticsRest::Rotina, {}, {}, {}).getRota(), "/rotina");
    // A type value without a route gives an empty string, not the route of another type.
    EXPECT_EQ(TThreadDataAnalyticsRest(static_cast<TThreadDataAnalyticsRest::TipoRelatorio>(1), {}, {}, {}).getRota(),
              QString());
}
