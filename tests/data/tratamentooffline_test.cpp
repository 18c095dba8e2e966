/*
 * Checks how the offline handling is decided from the PARAWEB and IGFMAQUINA tables, including
 * databases where a column or table is missing. Each check prepares a database, builds a
 * TTratamentoOffline on its connection and asks its questions. What is known about the catalog is
 * cached beyond a single database, so tests that alter tables clear it when done.
 */
#include "data/funcoesbd.h"
#include "data/tratamentooffline.h"
#include "support/bancoteste.h"

#include <gtest/gtest.h>

TEST(TratamentoOffline, UtilizaTratamentoOffline) {
    // The table and its CLIENTESERVIDOR column must exist. After that only 'S' in
    // UTILIZAINTEGWEBSERVICE turns the answer to false; 'N', no value or no such column leaves it
    // true.
    struct Caso { const char* preparo; bool esperado; };
    const Caso casos[] = {
        {"INSERT INTO PARAWEB (CLIENTESERVIDOR) VALUES ('CLIENTE')", true},
        {"", true},  // the statement opens even without rows
        {"INSERT INTO PARAWEB (CLIENTESERVIDOR, UTILIZAINTEGWEBSERVICE) VALUES ('CLIENTE', 'S')", false},
        {"INSERT INTO PARAWEB (CLIENTESERVIDOR, UTILIZAINTEGWEBSERVICE) VALUES ('CLIENTE', 'N')", true},
        {"ALTER TABLE PARAWEB DROP UTILIZAINTEGWEBSERVICE", true},
        {"DROP TABLE PARAWEB", false},
        {"ALTER TABLE PARAWEB DROP CLIENTESERVIDOR", false},
    };
    for (const Caso& c : casos) {
        BancoTeste banco;
        if (*c.preparo) banco.executa(QString::fromUtf8(c.preparo));
        TTratamentoOffline t(banco.db());
        EXPECT_EQ(t.utilizaTratamentoOffline(), c.esperado) << c.preparo;
        // Without this the next case could be judged by the columns of the previous database.
        LimpaCacheCatalogo();
    }
    BancoTeste banco;
    // The same untouched database gives true without the second argument, as the empty case above
    // shows.
    EXPECT_FALSE(TTratamentoOffline(banco.db(), false).utilizaTratamentoOffline());
}

TEST(TratamentoOffline, ServidorMaquinaECentralizador) {
    BancoTeste banco;
    // The 2 is there to show that only 1 is taken as centralized.
    banco.executa(QStringLiteral("INSERT INTO PARAWEB (CLIENTESERVIDOR, CADASTROFILIAISCENTRALIZADOR) VALUES ('servidor', 2);"
                                 "INSERT INTO IGFMAQUINA VALUES ('01')"));
    TTratamentoOffline t(banco.db());
    EXPECT_FALSE(t.ehServidor());  // case counts
    EXPECT_FALSE(t.cadastroFiliaisCentralizado());
    EXPECT_TRUE(t.maquinaCadastrada(QStringLiteral("01")));
    EXPECT_FALSE(t.maquinaCadastrada(QStringLiteral("02")));
    EXPECT_FALSE(TTratamentoOffline::campoParaWebSim(banco.db(), QStringLiteral("NAO_EXISTE")));
    EXPECT_FALSE(TTratamentoOffline::campoParaWebSim(banco.db(), QStringLiteral("1 FROM RDB$DATABASE --")));

    // The same object t has to see the new values, so its answers may not be kept between calls.
    banco.executa(QStringLiteral("UPDATE PARAWEB SET CLIENTESERVIDOR = 'SERVIDOR', CADASTROFILIAISCENTRALIZADOR = 1,"
                                 " UTILIZAINTEGWEBSERVICE = 'S'"));
    EXPECT_TRUE(t.ehServidor());
    EXPECT_TRUE(t.cadastroFiliaisCentralizado());
    EXPECT_TRUE(TTratamentoOffline::campoParaWebSim(banco.db(), QStringLiteral("utilizaintegwebservice")));
    LimpaCacheCatalogo();
}

// A missing column counts as "no", while a missing table raises an error.
TEST(TratamentoOffline, SemColunaOuTabela) {
    BancoTeste banco;
    banco.executa(QStringLiteral("ALTER TABLE PARAWEB DROP CADASTROFILIAISCENTRALIZADOR; DROP TABLE IGFMAQUINA"));
    TTratamentoOffline t(banco.db());
    EXPECT_FALSE(t.cadastroFiliaisCentralizado());
    EXPECT_ANY_THROW(t.maquinaCadastrada(QStringLiteral("01")));  // errors reach the caller
    LimpaCacheCatalogo();
}

TEST(TratamentoOffline, Restricao) {
    TTratamentoOffline::setRestricaoOffline(true);
    EXPECT_TRUE(TTratamentoOffline::getRestricaoOffline());
    // The flag is static and would carry over to other tests, so it ends as false.
    TTratamentoOffline::setRestricaoOffline(false);
    EXPECT_FALSE(TTratamentoOffline::getRestricaoOffline());
}

