// The settings of the SINTEGRA settings window on a real database: the
// decree rule shared with the data module, reading, and saving in one
// transaction.

#include "base/erro.h"
#include "sintegra/core/configuracaosintegra.h"
#include "sintegra/core/dmsintegra.h"
#include "support/bancoteste.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

// Checks the settings functions against rows that the tests write and read back with plain SQL, so
// both sides of each save are visible. Reading has to agree with TDMSintegra on the decree rule,
// and saving has to change PARALIV and the decree row of PARADIVEMP together or not at all. Every
// scenario starts on its own BancoTeste, with a branch 01 in MG and a branch 02 in SP, because the
// decree depends on the state of the branch.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

const QString kFiliais = QStringLiteral(
    "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('01', 'Loja de Minas', 'MG');"
    "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('02', 'Loja de SP', 'SP')");

// Gives the first column of the first row as text. A failed query or an empty result becomes
// <nenhum> and an SQL null becomes <nulo>, so neither can pass for an empty string in a
// comparison.
QString valor(BancoTeste& banco, const QString& sql) {
    QSqlQuery q(banco.db());
    if (!q.exec(sql) || !q.next()) return QStringLiteral("<nenhum>");
    return q.value(0).isNull() ? QStringLiteral("<nulo>") : q.value(0).toString();
}

}  // namespace

// An absent row and 0 mean unmarked; any other content tried here, null and 2 included, means
// marked. A reader that compared with 1, or let null turn into 0, would fail.
TEST(ConfiguracaoSintegra, DecretoPeloValorDaLinhaComoOModuloDeDados) {
    const struct {
        const char* valor;   // nullptr: no row
        bool marcado;
    } casos[] = {{nullptr, false}, {"NULL", true}, {"0", false}, {"1", true}, {"2", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor ? c.valor : "sem linha");
        BancoTeste banco;
        banco.executa(kFiliais);
        // The value goes into the SQL without quotes, so the text NULL becomes a real null. Both
        // branches get the same row, which leaves the state as the reason why 02 answers false.
        if (c.valor)
            for (const char* filial : {"01", "02"})
                banco.executa(QStringLiteral("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, CAMPOINTEGER)"
                                             " VALUES ('%1', 'GERADECRETO47547', %2)")
                                  .arg(QLatin1String(filial), QLatin1String(c.valor)));
        EXPECT_EQ(DecretoMGMarcado(banco.db(), QStringLiteral("01")), c.marcado);
        // What the window shows is what the file applies.
        EXPECT_EQ(LeConfiguracaoSintegra(banco.db(), QStringLiteral("01")).GeraDecreto47547, c.marcado);
        EXPECT_EQ(TDMSintegra(banco.db(), banco.db(), QStringLiteral("01")).GeraDecretoMG(), c.marcado);
        // Outside Minas Gerais never.
        EXPECT_FALSE(LeConfiguracaoSintegra(banco.db(), QStringLiteral("02")).GeraDecreto47547);
        EXPECT_FALSE(TDMSintegra(banco.db(), banco.db(), QStringLiteral("02")).GeraDecretoMG());
    }
}

TEST(ConfiguracaoSintegra, LeOsTresIndicadoresDoParaliv) {
    BancoTeste banco;
    banco.executa(kFiliais);
    // With PARALIV still empty, reading yields false for the three indicators instead of failing;
    // ExisteParaliv is what tells a missing row from one full of N.
    TConfiguracaoSintegra c = LeConfiguracaoSintegra(banco.db(), QStringLiteral("01"));
    EXPECT_FALSE(c.FreteCIFnoSintegra || c.VlrContabilNfImportadaEcf || c.EmiteMapaResumo);
    EXPECT_FALSE(ExisteParaliv(banco.db()));
    banco.executa(QStringLiteral("INSERT INTO PARALIV (FRETECIFNOSINTEGRA, VLRCONTABILNFIMPORTADAECF, EMITEMAPARESUMO)"
                                 " VALUES ('S', 'N', 'S')"));
    EXPECT_TRUE(ExisteParaliv(banco.db()));
    c = LeConfiguracaoSintegra(banco.db(), QStringLiteral("01"));
    EXPECT_TRUE(c.FreteCIFnoSintegra);
    EXPECT_FALSE(c.VlrContabilNfImportadaEcf);
    EXPECT_TRUE(c.EmiteMapaResumo);
}

TEST(ConfiguracaoSintegra, GravaInsereOuAtualizaEODecretoDaFilial) {
    BancoTeste banco;
    banco.executa(kFiliais);
    // The decree row has to be there beforehand, since saving updates it but does not create it.
    banco.executa(QStringLiteral("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, CAMPOINTEGER)"
                                 " VALUES ('01', 'GERADECRETO47547', 0)"));
    TConfiguracaoSintegra c;
    c.FreteCIFnoSintegra = true;
    c.EmiteMapaResumo = true;
    c.GeraDecreto47547 = true;
    GravaConfiguracaoSintegra(banco.db(), QStringLiteral("01"), c);
    EXPECT_EQ(valor(banco, "SELECT COUNT(*) FROM PARALIV"), "1");
    // The three flags joined in column order: true, false, true must be stored as S, N, S.
    EXPECT_EQ(valor(banco, "SELECT FRETECIFNOSINTEGRA || VLRCONTABILNFIMPORTADAECF || EMITEMAPARESUMO FROM PARALIV"),
              "SNS");
    EXPECT_EQ(valor(banco, "SELECT CAMPOINTEGER FROM PARADIVEMP WHERE ID_CODEMPRESA = '01'"), "1");

    // Every row of PARALIV is updated; the decree row goes back to 0.
    banco.executa(QStringLiteral("INSERT INTO PARALIV (FRETECIFNOSINTEGRA) VALUES ('S')"));
    // Back to the defaults, so the indicators set by the first save must now be written as N and
    // the decree as 0.
    c = TConfiguracaoSintegra{};
    c.VlrContabilNfImportadaEcf = true;
    GravaConfiguracaoSintegra(banco.db(), QStringLiteral("01"), c);
    // Two rows match: the one the first save inserted and the one added by hand with a single
    // column filled.
    EXPECT_EQ(valor(banco, "SELECT COUNT(*) FROM PARALIV WHERE FRETECIFNOSINTEGRA = 'N' AND "
                           "VLRCONTABILNFIMPORTADAECF = 'S' AND EMITEMAPARESUMO = 'N'"),
              "2");
    EXPECT_EQ(valor(banco, "SELECT CAMPOINTEGER FROM PARADIVEMP WHERE ID_CODEMPRESA = '01'"), "0");

    // A branch without a decree row gets none.
    c.GeraDecreto47547 = true;
    GravaConfiguracaoSintegra(banco.db(), QStringLiteral("02"), c);
    EXPECT_EQ(valor(banco, "SELECT COUNT(*) FROM PARADIVEMP WHERE ID_CODEMPRESA = '02'"), "0");
}

TEST(ConfiguracaoSintegra, FalhaNoDecretoDesfazOParaliv) {
    BancoTeste banco;
    banco.executa(kFiliais);
    // The 7 satisfies the check being added, so the constraint can be created over the existing
    // row.
    banco.executa(QStringLiteral(
        "INSERT INTO PARALIV (FRETECIFNOSINTEGRA, VLRCONTABILNFIMPORTADAECF, EMITEMAPARESUMO) VALUES ('N', 'N', 'N');"
        "INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, CAMPOINTEGER) VALUES ('01', 'GERADECRETO47547', 7);"
        // From now on the decree row refuses 0 and 1.
        "ALTER TABLE PARADIVEMP ADD CONSTRAINT CK_TESTE_DECRETO CHECK (CAMPOINTEGER > 5)"));
    TConfiguracaoSintegra c;
    // The decree stays false, so the save tries to write 0, and 0 > 5 is refused.
    c.FreteCIFnoSintegra = c.VlrContabilNfImportadaEcf = c.EmiteMapaResumo = true;
    // Copies of a QSqlDatabase share one connection, so the failed save and the later one run on
    // the same session.
    QSqlDatabase db = banco.db();
    EXPECT_THROW(GravaConfiguracaoSintegra(db, QStringLiteral("01"), c), std::exception);
    // Still NNN although the save asked for S in all three.
    EXPECT_EQ(valor(banco, "SELECT FRETECIFNOSINTEGRA || VLRCONTABILNFIMPORTADAECF || EMITEMAPARESUMO FROM PARALIV"),
              "NNN");
    EXPECT_EQ(valor(banco, "SELECT CAMPOINTEGER FROM PARADIVEMP WHERE ID_CODEMPRESA = '01'"), "7");
    // The connection is free for the next save.
    banco.executa(QStringLiteral("ALTER TABLE PARADIVEMP DROP CONSTRAINT CK_TESTE_DECRETO"));
    c.GeraDecreto47547 = true;
    // A transaction left open by the failed call would show here.
    GravaConfiguracaoSintegra(db, QStringLiteral("01"), c);
    EXPECT_EQ(valor(banco, "SELECT FRETECIFNOSINTEGRA || VLRCONTABILNFIMPORTADAECF || EMITEMAPARESUMO FROM PARALIV"),
              "SSS");
    EXPECT_EQ(valor(banco, "SELECT CAMPOINTEGER FROM PARADIVEMP WHERE ID_CODEMPRESA = '01'"), "1");
}
