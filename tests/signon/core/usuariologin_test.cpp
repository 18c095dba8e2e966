#include "signon/core/usuariologin.h"

#include "base/criptografia.h"
#include "support/bancoteste.h"

#include <gtest/gtest.h>

TEST(UsuarioLogin, SenhaConfere) {
    const QString guardada = CodificaSenha(QStringLiteral("S3NHA"), 8);
    struct Caso {
        QString guardada;
        const char* digitada;
        bool apara;
        bool esperado;
    };
    const Caso casos[] = {
        {guardada, "S3NHA", true, true},
        {guardada, " S3NHA ", true, true},
        {guardada, " S3NHA ", false, false},  // the password change compares as typed
        {guardada, "S3NHB", true, false},
        {guardada, "s3nha", true, false},
        {QStringLiteral("0ab051"), "", true, false},    // does not decode: matches nothing
        {QStringLiteral("xyz"), "xyz", true, false},
        {QString(), "", true, false},                   // nothing stored: nothing matches
    };
    for (const Caso& c : casos)
        EXPECT_EQ(SenhaConfere(c.guardada, QString::fromLatin1(c.digitada), c.apara), c.esperado)
            << c.guardada.toStdString() << " / " << c.digitada;
}

TEST(UsuarioLogin, LeALinhaEAsColunasOpcionais) {
    BancoTeste banco;
    banco.executa(QStringLiteral(
        "INSERT INTO CADUSUA (USUARIO, SENHA, CODEMPRESA, ALFA, ATIVO, PODEMEXERDATA, TEMPOOCIOSO) "
        "VALUES ('ANA', 'x', ' 02 ', '86413 ', 'S', 'Sim', 5)"));
    auto u = LeUsuarioLogin(banco.db(), QStringLiteral("ANA"));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->CodEmpresa, QStringLiteral("02"));
    EXPECT_EQ(u->Alfa, QString::fromLatin1(MarcadorAcessoTotal));
    EXPECT_EQ(u->Ativo.value_or(QString()), QStringLiteral("S"));
    EXPECT_EQ(u->PodeMexerData.value_or(QString()), QStringLiteral("Sim"));
    EXPECT_EQ(u->TempoOcioso.value_or(-1), 5);
    EXPECT_FALSE(LeUsuarioLogin(banco.db(), QStringLiteral("ZECA")));

    banco.executa(QStringLiteral("ALTER TABLE CADUSUA DROP ATIVO; ALTER TABLE CADUSUA DROP TEMPOOCIOSO"));
    u = LeUsuarioLogin(banco.db(), QStringLiteral("ANA"));
    ASSERT_TRUE(u);
    EXPECT_FALSE(u->Ativo);
    EXPECT_FALSE(u->TempoOcioso);
    EXPECT_TRUE(u->PodeMexerData);

    EXPECT_TRUE(LoginMestre(QStringLiteral("ADMIN")));
    EXPECT_TRUE(LoginMestre(QStringLiteral("MESTRE")));
    EXPECT_FALSE(LoginMestre(QStringLiteral("admin")));
}

TEST(UsuarioLogin, TempoOciosoEmMilissegundosNaoDaAVolta) {
    struct Caso {
        int minutos;
        quint32 ms;
    } casos[] = {
        {0, 0u},
        {-5, 0u},
        {1, 60000u},
        {71582, 4294920000u},                   // the last whole minute a quint32 holds
        {71583, 4294967295u},                   // one more: the most, not 13 seconds
        {2147483647, 4294967295u},
    };
    for (const Caso& c : casos) EXPECT_EQ(TempoOciosoMs(c.minutos), c.ms) << c.minutos;
}
