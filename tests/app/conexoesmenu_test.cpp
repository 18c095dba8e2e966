/*
 * Covers values shared by the whole process: the menu's database connections and the global
 * settings. They outlive a test, so each test clears them before use and again at the end.
 */
#include "data/conexoesmenu.h"
#include "base/globais.h"
#include "support/bancoteste.h"

#include <gtest/gtest.h>

TEST(ConexoesMenu, LocalEhAPrincipalQuandoNaoDefinida) {
    TMenuPrinConexoes::limpa();
    EXPECT_FALSE(TMenuPrinConexoes::CnVeltrax().isValid());
    BancoTeste principal;
    BancoTeste local;
    TMenuPrinConexoes::setCnVeltrax(principal.db());
    // Connections are compared by name; with no local one set, the local getter answers with the
    // main one.
    EXPECT_EQ(TMenuPrinConexoes::CnVeltraxLocal().connectionName(), principal.db().connectionName());
    EXPECT_EQ(TMenuPrinConexoes::DbVeltrax().connectionName(), principal.db().connectionName());
    TMenuPrinConexoes::setCnVeltraxLocal(local.db());
    EXPECT_EQ(TMenuPrinConexoes::CnVeltraxLocal().connectionName(), local.db().connectionName());
    // Cleared while both databases still exist, so no stored connection outlives them.
    TMenuPrinConexoes::limpa();
}

TEST(Globais, ValoresComecamVaziosELimpam) {
    LimpaGlobais();
    EXPECT_TRUE(CodigoSistemaAtual.get().isEmpty());
    EXPECT_EQ(AnoBaseGlobal.get(), 0);
    CodigoSistemaAtual.set(QStringLiteral("STG"));
    AnoBaseGlobal.set(50);
    EXPECT_EQ(CodigoSistemaAtual.get(), QStringLiteral("STG"));
    LimpaGlobais();
    EXPECT_TRUE(CodigoSistemaAtual.get().isEmpty());
    EXPECT_EQ(AnoBaseGlobal.get(), 0);
}
